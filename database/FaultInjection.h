#pragma once
// A seam for fault tests: makes one chosen call of the layer fail the way a
// lost connection does, at a moment a real fault only hits by chance.
//
// The layer calls Check around each operation; in the programs it does
// nothing. Only test builds link the seam itself (the fault_seam library,
// FaultInjection.cpp), which defines Arm and Disarm. A test arms it in its
// own process with Arm(), or, for a test build of a program it starts, with
// the environment variable SUITE_FAULT="operation:n:when:message", for
// example "commit:3:after:Error reading data from the connection". The
// operations are attach, start, prepare, open, fetch, execute and commit
// (a transaction's commit, or the execution of a "commit" statement);
// "before" fails the n-th call without making it, "after" makes the n-th
// call and then fails as if its answer was lost. It fires once.

#include <string>

namespace fbfault {

enum class TWhen { Before, After };

// Raises EIBInterBaseError with the armed message when the seam is linked in
// and this is the armed call and moment.
void Check(const char* operation, TWhen when);

// What Check calls; the seam installs it.
using TChecker = void (*)(const char* operation, TWhen when);
void InstallChecker(TChecker checker);

// Defined by the seam only.
void Arm(const std::string& operation, int nth, const std::string& message, TWhen when = TWhen::Before);
void Disarm();

} // namespace fbfault
