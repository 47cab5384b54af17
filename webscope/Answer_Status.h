#pragma once
// The HTTP status of a page: what happened to the request, whatever the
// page's text says. Monitors and caches read the status, not the page.

#include <string>

namespace webscope {

class TWebResponse;

enum class TOutcome {
    Shown,       // 200: the page asked for
    Malformed,   // 400: a field that is not a value of its kind
    Unknown,     // 404: an alias or table that is not there
    Unreachable, // 503: the server cannot be reached for now
    Failed,      // 500: anything else
};

// A database error's outcome, by its message: Unreachable when the server
// refused the connection, lost it or is shutting down; Failed otherwise.
TOutcome OutcomeOfDatabaseError(const std::string& Message);
// Whether the message says a value given for a column is not of its type.
bool IsValueError(const std::string& Message);

// The request's outcome: the first thing that went wrong.
class TAnswerStatus {
public:
    void Note(TOutcome Outcome);
    TOutcome Outcome() const { return FOutcome; }
    // Sets the response's status line (and Retry-After for Unreachable).
    void ApplyTo(TWebResponse& Response) const;

private:
    TOutcome FOutcome = TOutcome::Shown;
};

} // namespace webscope
