#include "Record_failures.h"

#include "Basic_Firebird_DataModule.h"
#include "DBErrors.h"

namespace datloader {

std::string OneLine(std::string message)
{
    for (size_t at = message.find("\r\n"); at != std::string::npos; at = message.find("\r\n", at))
        message.replace(at, 2, "; ");
    return message;
}

bool Rejectable(const std::exception& error)
{
    if (dynamic_cast<const EDataFileError*>(&error))
        return true;
    if (!dynamic_cast<const EIBInterBaseError*>(&error))
        return false;
    const std::string message = error.what();
    const std::string firstLine = message.substr(0, message.find("\r\n"));
    return !IsReconnectMessage(firstLine) && firstLine != "operation was cancelled";
}

TRejectsFile::TRejectsFile(const std::string& path)
{
    if (path.empty())
        return;
    File_.open(path, std::ios::binary | std::ios::trunc);
    if (!File_)
        throw EDataFileError("The rejects file " + path + " cannot be written. Nothing was loaded.");
    Path_ = path;
}

void TRejectsFile::Write(const std::string& record, const std::string& comment)
{
    File_ << record << "\r\n" << comment << "\r\n";
    if (!File_.flush())
        throw EDataFileError("The rejects file " + Path_ + " could not be written to");
}

void TCheckProblems::Add(const std::string& where, const std::string& what, bool record, bool skipped)
{
    Lines_.push_back(where + ": " + OneLine(what));
    if (skipped)
        return;
    ++Failing_;
    SectionFailing_ = SectionFailing_ || !record;
}

std::vector<std::string> TCheckProblems::RaiseIfFailing(const std::string& heading) const
{
    if (Failing_ == 0)
        return Lines_;
    std::string message = "The check found " + std::to_string(Lines_.size()) + " problem" +
                          (Lines_.size() == 1 ? "" : "s") + heading + " and loaded nothing:";
    for (const std::string& line : Lines_)
        message += "\r\n" + line;
    throw ECheckFailed(message, !SectionFailing_);
}

} // namespace datloader
