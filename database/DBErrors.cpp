/*
 * Joins the reported lines into the one message that the base class stores, and keeps the error
 * code beside it.
 */
#include "DBErrors.h"

EIBInterBaseError::EIBInterBaseError(const std::vector<std::string>& lines, long errorCode)
    : EDatabaseError(JoinMessageLines(lines)), FErrorCode(errorCode)
{
}

std::string EIBInterBaseError::JoinMessageLines(const std::vector<std::string>& lines)
{
    std::string message;
    for (const std::string& line : lines) {
        if (!message.empty())
            message += "\r\n";
        message += line;
    }
    // Only the end of the whole message is trimmed: "A." and "B." become "A.", CR LF, "B".
    if (!message.empty() && message.back() == '.')
        message.pop_back();
    return message;
}
