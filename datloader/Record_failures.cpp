/*
 * Deals with a record that has failed: whether a load may go on, where the record and its reason
 * are written, and how a check reports its findings. Rejectable decides from the error, and the
 * two rejects classes write the record and flush at once. Their Write throws when no path was
 * given, so ask Active first. TCheckProblems instead gathers lines through Add until
 * RaiseIfFailing turns them into one exception or hands back the skips.
 */
#include "Record_failures.h"

#include "Basic_Firebird_DataModule.h"
#include "DBErrors.h"
#include "IBTransaction.h"

namespace datloader {

// Runs in TRollbackAtEnd's destructor, where an escaping exception would end the program.
void RollbackQuietly(TIBTransaction& transaction)
{
    try {
        if (transaction.InTransaction())
            transaction.Rollback();
    } catch (const std::exception&) {
        // Nothing it held is kept; the transaction ends with the connection.
    }
}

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
    // Further lines would spoil the comparison below; a message without a line break is taken
    // whole.
    const std::string firstLine = message.substr(0, message.find("\r\n"));
    return !IsReconnectMessage(firstLine) && firstLine != "operation was cancelled";
}

namespace {

void OpenForWriting(std::ofstream& file, const std::string& path)
{
    file.open(path, std::ios::binary | std::ios::trunc);
    if (!file)
        throw EDataFileError("The rejects file " + path + " cannot be written. Nothing was loaded.");
}

void Flush(std::ofstream& file, const std::string& path)
{
    // Flushed per write, so a full disk shows up at the record it hits and not later, when a
    // buffer empties.
    if (!file.flush())
        throw EDataFileError("The rejects file " + path + " could not be written to");
}

int LineBreaks(const std::string& text)
{
    int breaks = 0;
    // A pair \r\n counts once, at its \n: a\r\nb\rc gives 2.
    for (size_t i = 0; i < text.size(); ++i)
        breaks += text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
    return breaks;
}

std::string FileName(const std::string& path) { return path.substr(path.find_last_of('/') + 1); }

} // namespace

TRejectsFile::TRejectsFile(const std::string& path)
{
    if (path.empty())
        return;
    OpenForWriting(File_, path);
    Path_ = path;
}

void TRejectsFile::Write(const std::string& record, const std::string& comment)
{
    File_ << record << "\r\n" << comment << "\r\n";
    Flush(File_, Path_);
}

TCsvRejectsFile::TCsvRejectsFile(const std::string& path, const std::string& header, std::string loadedFile)
    : LoadedFile_(FileName(loadedFile))
{
    if (path.empty())
        return;
    OpenForWriting(Records_, path);
    OpenForWriting(Reasons_, ReasonsPath(path));
    Path_ = path;
    if (header.empty())
        return;
    Records_ << header << "\r\n";
    // A header "A,B" moves NextLine_ from 1 to 2; one with a line break inside a quoted name moves
    // it to 3.
    NextLine_ += 1 + LineBreaks(header);
    Flush(Records_, Path_);
}

void TCsvRejectsFile::Write(const std::string& record, int line, const std::string& reason)
{
    Records_ << record << "\r\n";
    Flush(Records_, Path_);
    Reasons_ << "line " << line << " of " << LoadedFile_ << " (line " << NextLine_ << " of " << FileName(Path_)
             << "): " << OneLine(reason) << "\r\n";
    Flush(Reasons_, ReasonsPath(Path_));
    NextLine_ += 1 + LineBreaks(record);
}

void TCheckProblems::Add(const std::string& where, const std::string& what, bool record, bool skipped)
{
    Lines_.push_back(where + ": " + OneLine(what));
    if (skipped)
        return;
    ++Failing_;
    // Once set it stays set: a single problem that is no record's means that rejecting records
    // would not get the load through.
    SectionFailing_ = SectionFailing_ || !record;
}

std::vector<std::string> TCheckProblems::RaiseIfFailing(const std::string& heading) const
{
    if (Failing_ == 0)
        return Lines_;
    // Counts the skipped lines too: 1 failing and 2 skipped give "3 problems".
    std::string message = "The check found " + std::to_string(Lines_.size()) + " problem" +
                          (Lines_.size() == 1 ? "" : "s") + heading + " and loaded nothing:";
    for (const std::string& line : Lines_)
        message += "\r\n" + line;
    throw ECheckFailed(message, !SectionFailing_);
}

} // namespace datloader
