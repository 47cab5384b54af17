#pragma once
// The plan the engine makes for a statement, without running it.

#include <string>

class TIBDatabase;

// Prepares `sql` in a read-only transaction of its own, on the connected
// database, and returns its plan (one PLAN a line); empty for a statement
// that reads no table. EIBInterBaseError when the statement does not prepare.
std::string PreparedPlan(TIBDatabase& database, const std::string& sql);
