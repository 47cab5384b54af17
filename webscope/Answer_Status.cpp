/*
 * Turns what happened to a request into the HTTP status of its response. Database errors are
 * sorted by searching their message text for known lines, and the status object keeps the first
 * problem noted until it is written to the response.
 */
#include "Answer_Status.h"

#include "CGI_Gateway.h"

#include <array>
#include <string_view>

namespace webscope {
namespace {

// The lines of a server that cannot be reached: refused, gone, stopping.
constexpr std::array<std::string_view, 9> kUnreachableLines{
    "Unable to complete network request",
    "Failed to establish a connection",
    "Error reading data from the connection",
    "Error writing data to the connection",
    "connection shutdown",
    "connection lost to database",
    "invalid database handle (no active connection)",
    "connection rejected by remote interface",
    "shutdown",
};

constexpr std::array<std::string_view, 3> kValueLines{
    "conversion error from string",
    "arithmetic exception, numeric overflow, or string truncation",
    "Malformed string",
};

// A case-sensitive search for any of the lines anywhere in the message. An empty message matches
// none, so it counts as Failed.
template <size_t N> bool Mentions(const std::string& message, const std::array<std::string_view, N>& lines)
{
    for (std::string_view line : lines)
        if (message.find(line) != std::string::npos)
            return true;
    return false;
}

} // namespace

TOutcome OutcomeOfDatabaseError(const std::string& Message)
{
    return Mentions(Message, kUnreachableLines) ? TOutcome::Unreachable : TOutcome::Failed;
}

bool IsValueError(const std::string& Message)
{
    return Mentions(Message, kValueLines);
}

// Once a problem is recorded, later ones are ignored: Unknown followed by Failed stays 404.
void TAnswerStatus::Note(TOutcome Outcome)
{
    if (FOutcome == TOutcome::Shown)
        FOutcome = Outcome;
}

void TAnswerStatus::ApplyTo(TWebResponse& Response) const
{
    struct TStatus {
        int Code;
        const char* Reason;
    };
    // Indexed by the value of TOutcome, so the order must follow the enum: Unreachable is 3 and
    // gives 503, Failed is 4 and gives 500.
    static constexpr TStatus kStatuses[] = {
        {200, "OK"}, {400, "Bad Request"}, {404, "Not Found"}, {503, "Service Unavailable"},
        {500, "Internal Server Error"},
    };
    const TStatus& status = kStatuses[static_cast<int>(FOutcome)];
    Response.StatusCode = status.Code;
    Response.ReasonString = status.Reason;
    if (FOutcome == TOutcome::Unreachable)
        Response.CustomHeaders.push_back("Retry-After: 5");
}

} // namespace webscope
