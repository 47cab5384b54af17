#pragma once
// Where in a statement an error message points: the server names "line L,
// column C" of the statement's text for many errors.

#include <QString>

#include <optional>

// The offset in `statement` of the line and column that `message` names;
// none when it names none, or a position outside the statement (the engine
// names garbage positions for some errors).
std::optional<int> ErrorOffset(const QString& statement, const QString& message);
