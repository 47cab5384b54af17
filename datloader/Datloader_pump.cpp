/*
 * Loads the sections of a data file into the tables they name. PumpTables connects through the
 * file's alias and calls PumpTable per section; the keys come from the INI component, the records
 * from the raw text. A record passes from RunLocated through InsertTabsRecord or
 * InsertExplicitRecord to RunRecordStatement, RunDataStatement and RunByKeyRules, and a failure
 * comes back to RunLocated, which rejects it or ends the run with the line named. Table_, Prefix_,
 * Insert_ and Batch_ belong to the section under way. The text in the shared query also tells
 * whether a commit was running, so statements go through QueryWith or ExecuteSQL.
 */
#include "Datloader_pump.h"

#include "Child_Datamodule.h"
#include "ConversionSelect.h"
#include "DBErrors.h"
#include "FbClient.h"
#include "Firebird_Location_DM.h"
#include "IBPreparedStatement.h"
#include "IBQuery.h"
#include "Lock_wait_watch.h"
#include "Record_failures.h"
#include "Sql_values.h"
#include "ktCommon.h"
#include "ktINI_File.h"
#include "ktTextControl.h"
#include "SelectBuilder.h"

namespace datloader {

using fbclient::QuoteName;

namespace {

const char* const DuplicateKeyMessage = "violation of PRIMARY or UNIQUE KEY constraint";
const char* const NoPrimaryKeyMessage = "Primary key required on table";
// How the engine says that a row another transaction holds stopped a statement.
const char* const LockConflictMessages[] = {"deadlock", "update conflicts with concurrent update",
                                            "lock time-out on wait transaction", "lock conflict on no wait transaction"};
// The engine reports a key that another transaction inserted and holds,
// when waiting for it would deadlock, as a duplicate.
const char* const ModifyDuplicateMessage =
    "\r\nIn a Modify section this key is either held by another transaction that has not committed it "
    "(a row locked by another transaction) or taken by a unique key other than the primary key";
// Characters of a record shown where a run stopped.
constexpr size_t ShownRecordLength = 200;

bool IsLockConflict(const std::string& message)
{
    for (const char* text : LockConflictMessages)
        if (PosFrom_kt(message, text, 1, false) > 0)
            return true;
    return false;
}

// Characters (not bytes) of a UTF-8 text.
size_t CharacterCount(const std::string& text)
{
    size_t count = 0;
    // Bytes of the form 10xxxxxx continue a character and are not counted: an é, stored as C3 A9,
    // adds 1 for the C3 and 0 for the A9.
    for (const char c : text)
        count += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return count;
}

std::string ReplaceAllNoCase(std::string text, const std::string& mark, const std::string& by)
{
    int pos = PosFrom_kt(text, mark, 1, false);
    while (pos > 0) {
        text.replace(static_cast<size_t>(pos - 1), mark.size(), by);
        // The search goes on behind the inserted text, which is not searched again. Four single
        // quotes thus become two, one per pair, and a replacement holding the mark cannot loop.
        pos = PosFrom_kt(text, mark, pos + static_cast<int>(by.size()), false);
    }
    return text;
}

// The items, each trimmed and enclosed by before and after, separated by separator.
std::string JoinTrimmed(const TStringList& items, const std::string& separator, const std::string& before,
                 const std::string& after)
{
    std::string joined;
    for (int i = 0; i < items.Count(); ++i) {
        if (i > 0)
            joined += separator;
        joined += before + Trim_kt(items[i]) + after;
    }
    return joined;
}

} // namespace

std::string ParameterMarkers(size_t count)
{
    std::string markers;
    for (size_t i = 0; i < count; ++i)
        markers += i == 0 ? "?" : ", ?";
    return markers;
}

std::vector<std::string> TabsFieldNames(const std::string& fieldLine)
{
    std::vector<std::string> names;
    // Marks such as #tab# stay in the names here; FieldList replaces them for FieldNames_,
    // RunDataStatement for the whole statement.
    const auto parsed = Parse_kt(Trim_kt(fieldLine), "\t");
    for (int i = 0; i < parsed->Count(); ++i)
        names.push_back(Trim_kt((*parsed)[i]));
    return names;
}

std::string ShownRecord(const std::string& written)
{
    const size_t characters = CharacterCount(written);
    if (characters <= ShownRecordLength)
        return written;
    size_t end = 0;
    // Runs until the first byte of character 201 has been counted, with end one past it, so the
    // cut at end - 1 falls between two characters. 250 plain letters keep 200 bytes and get the
    // note of 250 characters. The test above ensures that there is a character 201.
    for (size_t shown = 0; shown <= ShownRecordLength; ++end)
        shown += (static_cast<unsigned char>(written[end]) & 0xC0) != 0x80;
    return written.substr(0, end - 1) + "\u2026 (" + std::to_string(characters) + " characters)";
}

// Returns true when run went through and false when a row was skipped because its key exists;
// other failures are thrown. A lock conflict is tested first, so it does not pass for a duplicate.
bool RunByKeyRules(bool modify, int lockTimeout, const std::function<void()>& run)
{
    // Modify gets two tries: a duplicate at attempt 2 goes round again, so that the statement can
    // find the row and update it, and a duplicate at attempt 1 is thrown with an explanation.
    // Without Modify the count starts at 1, and a duplicate returns false at once.
    for (int attempt = modify ? 2 : 1;; --attempt) {
        try {
            run();
            return true;
        } catch (const EIBInterBaseError& e) {
            const std::string message = e.what();
            if (IsLockConflict(message))
                throw EIBInterBaseError({message + "\r\nThe row is locked by another transaction; the load waited " +
                                         std::to_string(lockTimeout) + " seconds at most for it."},
                                        e.IBErrorCode());
            // The text has to stand at the very start of the message, so nothing may be put in
            // front of the engine's message before it gets here.
            const bool duplicate = PosFrom_kt(message, DuplicateKeyMessage, 1, false) == 1;
            if (duplicate && attempt > 1)
                continue;
            if (duplicate && modify)
                throw EIBInterBaseError({message + ModifyDuplicateMessage}, e.IBErrorCode());
            if (duplicate)
                return false;
            throw;
        }
    }
}

// To be called while an exception is being handled, since the bare throw has nothing to throw
// otherwise. The listed database and data file errors keep their type, and an engine error its
// code; other standard exceptions become runtime_error, and anything else passes through without
// the added text.
void RethrowWith(const std::string& added)
{
    try {
        throw;
    } catch (const EIBInterBaseError& error) {
        // The error drops one final period, which belongs to the text added.
        const std::string message = error.what() + added;
        // A message ending in a period gets a second one, of which the error drops one.
        throw EIBInterBaseError({message.ends_with('.') ? message + "." : message}, error.IBErrorCode());
    } catch (const EDataFileError& error) {
        throw EDataFileError(error.what() + added);
    } catch (const EDatabaseError& error) {
        throw EDatabaseError(error.what() + added);
    } catch (const std::exception& error) {
        throw std::runtime_error(error.what() + added);
    }
}

// The value is bound as a parameter, not written into SQL, so the doubled quote of the file has to
// be undone here: O''Brien is stored as O'Brien.
std::string TabsValue(const std::string& written)
{
    return ReplaceEscapes(ReplaceAllNoCase(Trim_kt(written), "''", "'"));
}

std::string ReplaceEscapes(std::string text)
{
    return ReplaceAllNoCase(ReplaceAllNoCase(std::move(text), "#tab#", "\t"), "#crlf#", "\r\n");
}

TDataPump::TDataPump(TktINI_File& ktINI_File_dat, const TktTextControl& Text, TChildDataModule& Session)
    : ktINI_File_dat_(ktINI_File_dat), Text_(Text), Session_(Session)
{
}

void TDataPump::Connect()
{
    const std::string alias = ktINI_File_dat_.ReadString("Database", "alias");
    CheckDatabaseNamed(alias);
    // Set before the session turns to the database, so that the limit is there ahead of the run's
    // first statement.
    Session_.IBQuery_Basic->Transaction()->SetLockTimeout(LockTimeout);
    Session_.SetIniDatabase(alias);
}

void TDataPump::PumpTables()
{
    Connect();
    TStringList sections;
    ktINI_File_dat_.ReadSections(sections);
    // Tables are filled in the order in which the INI component lists the sections, which matters
    // where one table refers to rows of another.
    for (const std::string& section : sections) {
        const std::string name = UpperCase_kt(section);
        if (name != "DATABASE")
            PumpTable(name);
    }
}

void TDataPump::PumpTable(const std::string& Name)
{
    if (SameText_kt(Name, "notes"))
        return;
    const std::vector<std::string> lines = Text_.Lines().Lines();
    const int header = FindHeader(lines, Name);
    if (header < 0)
        return;

    // Keeps the spelling of the header line: a section [Colours] is looked up as COLOURS, but the
    // statements and messages say Colours.
    Table_ = Between_kt(Trim_kt(lines[header]), "[", "]", false);
    const std::string dataType = ktINI_File_dat_.ReadString(Name, "DataType", DefaultDataType);
    DataType_ = UpperCase_kt(dataType);
    const std::string action = ktINI_File_dat_.ReadString(Name, "Action", "append");
    Modify_ = SameText_kt(action, "Modify");
    if (SameText_kt(action, "notes"))
        return;
    Notify(TPumpEvent::TableStarted, {});
    WarnAboutKeys(dataType, action);
    WarnAboutLaterHeaders(lines, header);
    // Runs before InRecords_ is set, so a failing delete ends the run even with /rejects. It is
    // reported at the header's line.
    if (SameText_kt(action, "Clear"))
        RunLocated(header, lines[header], [this] {
            Notify(TPumpEvent::TableCleared, RunDataStatement("Delete From " + QuoteName(Table_) + " ").Statement);
        });

    const int fieldLine = FindFieldLine(lines, header);
    if (fieldLine < 0)
        return;
    Prefix_ = InsertPrefix(Table_, FieldList(Name, Trim_kt(lines[fieldLine])), Modify_);

    // ExecutePrepared prepares only when this is empty; a statement left from the section before
    // would put the records into that section's table.
    Insert_.reset();
    Records_ = 0;
    WrongValueCounts_ = 0;
    Batch_ = {};
    InRecords_ = true;
    // Resets the flag on every way out, exceptions included, so that a failure outside the records
    // is not written to the rejects file.
    struct TRecordsEnd {
        bool& inRecords;
        ~TRecordsEnd() { inRecords = false; }
    } recordsEnd{InRecords_};
    for (size_t i = static_cast<size_t>(fieldLine) + 1; i < lines.size(); ++i) {
        const std::string line = Trim_kt(lines[i]);
        if (IsSkippedLine(line))
            continue;
        // A line starting with [ ends the section. Reading the first character is possible because
        // IsSkippedLine has already sorted out empty lines.
        if (line[0] == '[')
            break;
        if (DataType_ == "TABS")
            RunLocated(static_cast<int>(i), lines[i], [this, &line] { InsertTabsRecord(line); });
        else if (DataType_ == "EXPLICIT")
            RunLocated(static_cast<int>(i), lines[i], [this, &line] { InsertExplicitRecord(line); });
    }
    // Commits what is left over: with CommitEvery 1000 and 2500 records, the loop commits at 1000
    // and 2000, and this the last 500.
    if (Batch_.Records > 0)
        RunLocated(Batch_.LastLine, lines[Batch_.LastLine], [this] { CommitBatch(true); });
    // Typical of a key placed above the column names. With Action = Clear first, then CODE and
    // NAME, then two rows, that key line is taken as a field line of 1 name; the names and the
    // rows count as 3 records of 2 values, all 3 wrong, and the warning shows the line to blame.
    if (Records_ > 0 && WrongValueCounts_ == Records_)
        Warn("every record (" + std::to_string(Records_) + ") was skipped for a wrong number of values: line " +
             std::to_string(fieldLine + 1) + ", taken as the field line, has " + std::to_string(FieldNames_.size()) +
             (FieldNames_.size() == 1 ? " name: " : " names: ") + Trim_kt(lines[fieldLine]));
}

// Takes both values as written, because the messages quote them. It only warns; PumpTable goes on
// afterwards.
void TDataPump::WarnAboutKeys(const std::string& dataType, const std::string& action) const
{
    if (DataType_ != "TABS" && DataType_ != "EXPLICIT")
        Warn("DataType \"" + dataType + "\" is neither Tabs nor Explicit, so no records are loaded");
    if (!SameText_kt(action, "Clear") && !SameText_kt(action, "Append") && !Modify_)
        Warn("Action \"" + action + "\" is none of Clear, Append, Modify and notes, so the section is loaded as Append");
}

void TDataPump::WarnAboutLaterHeaders(const std::vector<std::string>& lines, int header) const
{
    const std::string trimmed = Trim_kt(lines[header]);
    // FindHeader returns the first match, so a repeated header is not reached. Each repetition
    // gets its own warning, with the index turned into a line number counted from 1.
    for (size_t i = static_cast<size_t>(header) + 1; i < lines.size(); ++i)
        if (SameText_kt(Trim_kt(lines[i]), trimmed))
            Warn("a second section for this table, line " + std::to_string(i + 1) + ", is not loaded");
}

void TDataPump::RunLocated(int line, const std::string& written, const std::function<void()>& run)
{
    // RunRecordStatement reads this to note the first and last line of a batch.
    Line_ = line;
    try {
        // The scope ends before the handlers below begin, so the time spent on rejecting or
        // committing after an error is not watched.
        const TLockWaitWatch::TScope watched(Watch, Table_, line + 1);
        run();
    } catch (const std::exception& error) {
        if (Rejected(line, written, error))
            return;
        RunLocatedFailed(line, written);
    } catch (...) {
        // An exception outside std::exception cannot be rejected, but the records before it are
        // still committed and the event is still sent.
        RunLocatedFailed(line, written);
    }
}

void TDataPump::RunLocatedFailed(int line, const std::string& written)
{
    const std::string location = "line " + std::to_string(line + 1) + ": " + ShownRecord(written);
    std::string unknown;
    // Has to be asked before CommitBatchAfterError, which itself puts commit into the query. If
    // the statement failed, this record is not loaded and the earlier ones of the batch are saved;
    // if a commit failed, the outcome of the batch or of the single record is open.
    if (!CommitWasRunning()) {
        Notify(TPumpEvent::RecordNotLoaded, location);
        unknown = CommitBatchAfterError();
    } else if (Batching()) {
        Notify(TPumpEvent::BatchOutcomeUnknown, Batch_.Lines());
        unknown = "Whether the records of " + Batch_.Lines() +
                  " were loaded is unknown: the error came while their commit ran.";
    } else {
        Notify(TPumpEvent::RecordOutcomeUnknown, location);
        unknown = "Whether this record was loaded is unknown: the error came while its commit ran.";
    }
    RethrowWith("\r\n" + Table_ + ", " + location + (unknown.empty() ? "" : "\r\n" + unknown));
}

bool TDataPump::Rejected(int line, const std::string& written, const std::exception& error)
{
    // A record whose commit failed may be in the table after all, so it is not written out as
    // rejected, and the run ends instead.
    if (!Rejects || !InRecords_ || CommitWasRunning() || !Rejectable(error))
        return false;
    const std::string location = "line " + std::to_string(line + 1);
    // The record goes out as it stood in the data file. The reason starts with // and is kept to
    // one line, so that a data file made from the rejects skips it as a comment.
    Rejects->Write(written, "// " + Table_ + ", " + location + ": " + OneLine(error.what()));
    Notify(TPumpEvent::RecordRejected, location + ": " + ShownRecord(written));
    return true;
}

bool TDataPump::CommitWasRunning() const
{
    // ExecuteSQL and the batch put "commit" in the query once the statements have run.
    return SameText_kt(Session_.IBQuery_Basic->SQL(), "commit");
}

std::string TDataPump::TBatch::Lines() const
{
    const std::string count = std::to_string(Records) + (Records == 1 ? " record)" : " records)");
    if (FirstLine == LastLine)
        return "line " + std::to_string(FirstLine + 1) + " (" + count;
    return "lines " + std::to_string(FirstLine + 1) + " to " + std::to_string(LastLine + 1) + " (" + count;
}

// Replaces the text left by the step before, so a commit of the previous record is not taken for
// one of this record.
TIBQuery& TDataPump::QueryWith(const std::string& statement)
{
    TIBQuery& query = *Session_.IBQuery_Basic;
    query.Close();
    query.SetSQL(statement);
    return query;
}

void TDataPump::ExecuteUncommitted(const std::string& statement)
{
    QueryWith(statement).ExecSQLImmediate();
}

void TDataPump::ExecutePrepared(const std::string& statement, const TRow& values)
{
    QueryWith(statement); // what a failure is located by; the query is not run
    // Prepared at the first record of a section and used again for the rest. For two columns the
    // prefix is followed by (?, ?).
    if (!Insert_)
        Insert_.emplace(*Session_.IBDatabase_Basic, *Session_.IBQuery_Basic->Transaction(),
                        ReplaceEscapes(Prefix_ + "(" + ParameterMarkers(FieldNames_.size()) + ")"));
    Insert_->Execute(values);
    // Reached only when Execute succeeded, so a failing insert still finds its own statement in
    // the query and counts as not loaded.
    if (!Batching())
        QueryWith("commit").ExecSQL();
}

void TDataPump::CommitBatch(bool force)
{
    // An empty batch needs no commit even when forced; force is for the end of a section and for
    // the records before an error.
    if (Batch_.Records == 0 || (!force && Batch_.Records < CommitEvery))
        return;
    QueryWith("commit").ExecSQL();
    // Cleared only after the commit went through: if it throws, the batch still holds the lines
    // that the error message names.
    Batch_ = {};
}

std::string TDataPump::CommitBatchAfterError()
{
    if (!Batching() || Batch_.Records == 0)
        return {};
    try {
        // A second error is caught here and returned as text, so that the first one is again the
        // current exception when RethrowWith throws it on.
        CommitBatch(true);
        return {};
    } catch (const std::exception& error) {
        Notify(TPumpEvent::BatchOutcomeUnknown, Batch_.Lines());
        const std::string why = error.what();
        // Only the first line of the message is used; without a carriage return, find gives npos
        // and the whole message is taken.
        return "The commit of the records before it failed (" + why.substr(0, why.find('\r')) +
               "), so whether the records of " + Batch_.Lines() + " were loaded is unknown.";
    }
}

int TDataPump::FindHeader(const std::vector<std::string>& lines, const std::string& name)
{
    const std::string header = "[" + name + "]";
    for (size_t i = 0; i < lines.size(); ++i)
        if (SameText_kt(Trim_kt(lines[i]), header))
            return static_cast<int>(i);
    return -1;
}

// Takes the first line that is not blank, a key line included, which is the usual case in an
// Explicit section. A header there, or the end of the text, gives -1: the section has no content.
int TDataPump::FindFieldLine(const std::vector<std::string>& lines, int header)
{
    for (size_t i = static_cast<size_t>(header) + 1; i < lines.size(); ++i) {
        const std::string line = Trim_kt(lines[i]);
        if (line.empty())
            continue;
        return line[0] == '[' ? -1 : static_cast<int>(i);
    }
    return -1;
}

bool TDataPump::IsSkippedLine(const std::string& trimmedLine)
{
    // Applies to records too: one whose first character is ; or : is not loaded, nor one that
    // reads like a DataType, Fields or Action key. The test for emptiness stands before the look
    // at the first character.
    return IsKeyLine(trimmedLine) || trimmedLine.starts_with("//") || trimmedLine.empty() || trimmedLine[0] == ';' ||
           trimmedLine[0] == ':';
}

std::string TDataPump::InsertPrefix(const std::string& table, const std::string& fieldList, bool modify)
{
    // Without a MATCHING clause, Firebird matches the rows of UPDATE OR INSERT by primary key;
    // RunDataStatement explains the error for a table that has none.
    return (modify ? "UPDATE OR INSERT INTO " : "insert into ") + QuoteName(table) + " (" + fieldList +
           (modify ? ") VALUES " : ") values ");
}

bool TDataPump::IsKeyLine(const std::string& trimmedLine)
{
    const std::string key = Trim_kt(Before_kt(trimmedLine, "=", false));
    return SameText_kt(key, "DataType") || SameText_kt(key, "Fields") || SameText_kt(key, "Action");
}

// Returns the columns as they go into the statement and sets FieldNames_ on the side. Tabs records
// are counted against those names; for Explicit records they serve to name a refused column.
std::string TDataPump::FieldList(const std::string& name, const std::string& fieldLine)
{
    if (DataType_ == "TABS") {
        const std::vector<std::string> names = TabsFieldNames(fieldLine);
        FieldNames_.clear();
        for (const std::string& written : names)
            FieldNames_.push_back(ReplaceEscapes(written));
        return QuotedNameList(names);
    }
    if (DataType_ != "EXPLICIT")
        return {};
    const std::string fields = ktINI_File_dat_.ReadString(name, "Fields");
    FieldNames_ = FieldListNames(ReplaceEscapes(fields));
    return fields;
}

void TDataPump::InsertTabsRecord(const std::string& Record)
{
    const auto values = Parse_kt(Record, "\t");
    ++Records_;
    // A wrong number of values is no error: the record is reported and skipped, and neither ends
    // the run nor reaches the rejects file.
    if (values->Count() != static_cast<int>(FieldNames_.size())) {
        ++WrongValueCounts_;
        Notify(TPumpEvent::WrongValueCount, Record);
        return;
    }
    TRow row(values->Count());
    for (int i = 0; i < values->Count(); ++i)
        row[i] = TFieldValue{false, TabsValue((*values)[i])};
    // The record goes along in two forms: the row is what gets bound, the text is what events and
    // errors show. In the text a doubled quote stays doubled, as SQL needs it; in the row
    // TabsValue has undone it.
    RunRecordStatement(Prefix_ + " (" + JoinTrimmed(*values, ", ", "'", "'") + ") ", &row);
}

void TDataPump::InsertExplicitRecord(const std::string& Record)
{
    // Kept for RefusedColumn, which takes the record apart if the engine refuses a value without
    // naming its column.
    ExplicitRecord_ = Record;
    RunRecordStatement(Prefix_ + " (" + Record + ") ");
}

void TDataPump::RunRecordStatement(const std::string& statement, const TRow* values)
{
    TStatementResult result = RunDataStatement(statement, values);
    Notify(result.Executed ? TPumpEvent::RowLoaded : TPumpEvent::DuplicateKeySkipped,
           std::move(result.Statement));
    if (!Batching())
        return;
    // A skipped duplicate counts towards the batch like a loaded row, while a record that threw
    // does not get here. With CommitEvery 3, the first record sets FirstLine and the third brings
    // the count to 3, which commits and empties the batch.
    if (Batch_.Records++ == 0)
        Batch_.FirstLine = Line_;
    Batch_.LastLine = Line_;
    CommitBatch(false);
}

TDataPump::TStatementResult TDataPump::RunDataStatement(const std::string& Text, const TRow* values)
{
    std::string statement = ReplaceEscapes(Text);
    try {
        // Tabs rows are run as a prepared statement; other statements stay uncommitted in a batch,
        // or go through ExecuteSQL, which commits by itself. RunByKeyRules may call this twice, so
        // the statement is moved from only afterwards.
        const bool executed = RunByKeyRules(Modify_, LockTimeout, [&] {
            if (values)
                ExecutePrepared(statement, *values);
            else if (Batching())
                ExecuteUncommitted(statement);
            else
                Session_.ExecuteSQL(statement);
        });
        return {std::move(statement), executed};
    } catch (const EIBInterBaseError& e) {
        if (Modify_ && PosFrom_kt(e.what(), NoPrimaryKeyMessage, 1, false) > 0)
            throw EDataFileError("Table \"" + Table_ +
                                 "\" has no primary key. The Modify action needs one to match the rows "
                                 "of the data file with the rows of the table.");
        // The engine's message does not say which column refused the value, so it is looked up and
        // added.
        if (IsUnnamedValueFault(e.what()))
            throw NamedValueError(e, Table_, RefusedColumn(values));
        throw;
    }
}

std::string TDataPump::RefusedColumn(const TRow* values)
{
    TRow written;
    if (!values) {
        // An Explicit record: its constants stand for its values.
        for (const std::string& item : SqlListItems(ReplaceEscapes(ExplicitRecord_))) {
            // An item that is no plain constant, such as an expression, has no value to test here,
            // so the column stays unnamed.
            if (!IsSqlConstant(item))
                return {};
            written.push_back(ConstantValue(item));
        }
        // Points at the local row, which lives until the call below has returned.
        values = &written;
    }
    // The leading :: picks the free function; without it the name would mean this method.
    return ::RefusedColumn(*Session_.IBDatabase_Basic, *Session_.IBQuery_Basic->Transaction(), Table_,
                           OwnTypes(FieldNames_), *values);
}

void TDataPump::CheckDatabaseNamed(const std::string& alias) const
{
    // Without a location the session would stay with the database it had.
    if (DataFile.empty() || !Firebird_Location().GetDatabasePath(alias).empty())
        return;
    // Tells a file with no alias from one whose alias the alias file does not know, as the user
    // has to mend a different file in each case.
    if (alias.empty())
        throw EDataFileError("The data file " + DataFile +
                             " names no database: it needs a [Database] section with an alias key. "
                             "Nothing was loaded.");
    throw EDataFileError("Unknown database alias \"" + alias + "\" in the data file " + DataFile +
                         ": the alias file gives no location for it. Nothing was loaded.");
}

void TDataPump::Notify(TPumpEvent::TKind kind, std::string text) const
{
    // The handler runs on the thread of the load, so it has to guard what it shares with other
    // threads.
    if (OnPumpEvent)
        OnPumpEvent(TPumpEvent{kind, Table_, std::move(text)});
}

void TDataPump::Warn(const std::string& text) const
{
    Notify(TPumpEvent::Warning, Table_ + ": " + text);
}

} // namespace datloader
