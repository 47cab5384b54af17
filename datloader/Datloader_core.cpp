/*
 * Turns the command line into a run of the loader. Loaded parses the options, CommandLineFile
 * finds the file of /in, and ktFile_IO1 reads it into the memo; the completion handler then passes
 * the memo's lines to ktINI_File_dat, so that a pump or a check takes the keys from that component
 * and the records from the text. A CSV file goes past the memo: TCsvLoad reads it from its path.
 * Either way the events come back through Count into Summary_, which is cleared as a run starts.
 * Loaded has to come before the options are asked for, and reading before PumpTables.
 */
#include "Datloader_core.h"

#include <charconv>
#include <filesystem>

#include "Child_Datamodule.h"
#include "Data_file_check.h"
#include "LoginFile.h"
#include "Record_failures.h"
#include "ktErrors.h"

namespace datloader {

TStringList CommandLineHelp()
{
    return TStringList{
        "Command line options:",
        "   /in filename\t- Specifies the data file to process",
        "   /show    \t- Show Application",
        "   /commit N\t- Commits after every N records (without it, after every record of a data file, "
        "after every 10000 of a CSV file)",
        "   /table T\t- Loads the CSV file named by /in into table T",
        "   /alias A\t- The database of the CSV file, an alias of the alias file",
        "   /fields A,B\t- The CSV file's columns, when it has no header row",
        "   /delimiter D\t- The CSV file's delimiter: ; or tab (without it, a comma)",
        "   /clear   \t- Empties the table before the CSV file is loaded",
        "   /modify  \t- Updates the rows whose primary key is in the CSV file, inserts the others",
        "   /check   \t- Checks every record of the file against the database; loads nothing. It cannot know "
        "what only the insert meets: the table's CHECK constraints, foreign keys and triggers",
        "   /rejects F\t- Writes each failing record to F and goes on",
        "   /login F \t- Connects with the login in file F (user=, password=, role=; readable by its owner only)",
        "   /?           \t- Gets this help",
    };
}

TLoaderCore::TLoaderCore(TktTextControl& memo, TChildDataModule& session) : Session_(session), Memo_(memo)
{
    ktINI_File1.SetAutoOpenDialog(false);
    ktINI_File1.SetMakeBackup(false);
    // An option that takes a value stands in both lists, a plain switch such as /show in this one
    // alone. CommandLineHelp is written separately and has to be kept in step.
    ktINI_File1.SetCmdLineParms(
        "/in;/show;/commit;/table;/alias;/fields;/delimiter;/clear;/modify;/check;/rejects;/login");
    ktINI_File1.SetCmdLineValueParms("/in;/commit;/table;/alias;/fields;/delimiter;/rejects;/login");
    ktINI_File1.SetCmdLineHelp(CommandLineHelp());

    ktFile_IO1.SetControl(&memo);
    ktFile_IO1.SetOpenOnLoad(false);
    ktFile_IO1.SetAutoOpenDialog(false);
    ktFile_IO1.SetMakeBackup(false);
    // The window puts its own handler here, which calls ktFile_IO1ReadComplete first. A handler
    // that left that call out would let PumpTables run with the keys read before.
    ktFile_IO1.OnReadComplete = [this](TktCustomFile_IO& sender) { ktFile_IO1ReadComplete(sender); };

    ktINI_File_dat.SetOpenOnLoad(false);
    ktINI_File_dat.SetAutoOpenDialog(false);
    ktINI_File_dat.SetMakeBackup(false);
    ktINI_File_dat.SetIgnoreNotFound(false);
    ktINI_File_dat.SetIgnore_CmdLine(true);
}

void TLoaderCore::Loaded()
{
    ktINI_File1.Loaded();
    ktFile_IO1.Loaded();
    ktINI_File_dat.Loaded();
}

std::string TLoaderCore::CommandLineFile()
{
    std::string name = ktINI_File1.CmdLineParm("in");
    // "/in" without a name (a menu entry started without a file) reads none.
    if (name.empty() || name == TktINI_File::NullValue)
        return {};
    std::error_code error;
    // Worked out even when no such file exists, because the error below names it:
    // data/../stock.dat given in /home/u becomes /home/u/stock.dat.
    const std::string inCurrentFolder = std::filesystem::absolute(name, error).lexically_normal().string();
    // A folder of that name does not count as the file.
    if (std::filesystem::is_regular_file(name, error))
        name = inCurrentFolder;
    ktFile_IO1.SetFilename(name);
    // Named as the user gave it, not as last looked for in the program's folder.
    if (!std::filesystem::exists(ktFile_IO1.FullPath(), error))
        throw EFOpenError("File not found\n\n        " + inCurrentFolder);
    return ktFile_IO1.FullPath();
}

void TLoaderCore::OpenCommandLineFile()
{
    // CommandLineFile has also set the file name in ktFile_IO1, and Read works on that name.
    if (!CommandLineFile().empty())
        ktFile_IO1.Read();
}

bool TLoaderCore::ShowRequested()
{
    // An option given without a value reads as TktINI_File::NullValue, an absent one as an empty
    // string, so a non-empty result means that the option was given.
    return !ktINI_File1.CmdLineParm("show").empty();
}

bool TLoaderCore::CsvRequested()
{
    return !ktINI_File1.CmdLineParm("table").empty();
}

TCsvOptions TLoaderCore::CsvOptionsRequested()
{
    const auto flag = [this](const char* name) { return !ktINI_File1.CmdLineParm(name).empty(); };
    // Makes an option without its value equal to a missing one: a bare /table still counts for
    // CsvRequested, but leaves Table empty here and ends in the error below.
    const auto value = [this](const char* name) {
        const std::string given = ktINI_File1.CmdLineParm(name);
        return given == TktINI_File::NullValue ? std::string() : given;
    };
    TCsvOptions options;
    options.Alias = value("alias");
    options.Table = value("table");
    options.Fields = CsvFields(value("fields"));
    options.Delimiter = CsvDelimiter(value("delimiter"));
    options.Clear = flag("clear");
    options.Modify = flag("modify");
    options.Check = CheckRequested();
    options.Rejects = RejectsRequested();
    options.CommitEvery = CommitEveryRequested(CsvCommitEvery);
    options.LockTimeout = LockTimeout;
    if (options.Table.empty() || options.Alias.empty())
        throw EDataFileError("A CSV file needs /table with the table's name and /alias with its database. "
                             "Nothing was loaded.");
    return options;
}

bool TLoaderCore::CheckRequested()
{
    return !ktINI_File1.CmdLineParm("check").empty();
}

std::string TLoaderCore::RejectsRequested()
{
    const std::string given = ktINI_File1.CmdLineParm("rejects");
    if (given.empty() || given == TktINI_File::NullValue)
        return {};
    return std::filesystem::absolute(given).lexically_normal().string();
}

// The caller owns the watch and keeps it for the length of the run; the load or pump gets a plain
// pointer, null when nobody listens.
std::unique_ptr<TLockWaitWatch> TLoaderCore::LockWaitWatch() const
{
    return OnLockWait ? std::make_unique<TLockWaitWatch>(OnLockWait, LockTimeout) : nullptr;
}

void TLoaderCore::LoadCsv()
{
    // The options come first, so a wrong one is reported before the file is looked for.
    TCsvOptions options = CsvOptionsRequested();
    const std::string path = CommandLineFile();
    if (path.empty())
        throw EDataFileError("/table needs /in with the CSV file to load. Nothing was loaded.");
    LoadCsv(path, std::move(options));
}

void TLoaderCore::LoadCsv(const std::string& path, TCsvOptions options)
{
    Summary_.Clear();
    TCsvLoad load(Session_, std::move(options));
    load.OnPumpEvent = [this](const TPumpEvent& event) { Count(event); };
    load.OnProgress = OnProgress;
    const auto watch = LockWaitWatch();
    load.Watch = watch.get();
    load.Run(path);
}

void TLoaderCore::UseLoginRequested()
{
    const std::string file = ktINI_File1.CmdLineParm("login");
    if (file.empty())
        return;
    // Unlike /in and /rejects, where a missing name means none, a bare /login is an error: the run
    // would otherwise go on with a login the user did not mean.
    if (file == TktINI_File::NullValue)
        throw ELoginFileError("/login needs the name of a login file.");
    Session_.SetLogin(ReadLoginFile(file));
}

long TLoaderCore::CommitEveryRequested(long fallback)
{
    const std::string value = Trim_kt(ktINI_File1.CmdLineParm("commit"));
    if (value.empty())
        return fallback;
    long records = 0;
    // Reading stops at the first character that is no digit, so the end has to be checked too: 1e4
    // gives 1 with the end at the e and is refused. A number too large for a long comes back as an
    // error, and 0 or -5 fails the test for less than 1.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), records);
    if (error != std::errc() || end != value.data() + value.size() || records < 1)
        throw EDataFileError("/commit needs the number of records per commit, a whole number from 1 up, not \"" +
                             value + "\". Nothing was loaded.");
    return records;
}

void TLoaderCore::ktFile_IO1ReadComplete(TktCustomFile_IO& Sender)
{
    // The keys come from the text just read, not from a second read of the
    // file, which may have been replaced meanwhile.
    ktINI_File_dat.Clear();
    ktINI_File_dat.SetFilename(Sender.FullPath());
    ktINI_File_dat.ReadFromStrings(Memo_.Lines());
    // Besides naming the file in messages, this path switches on the pump's check of the database
    // alias, which is passed over while DataFile is empty.
    DataFile_ = Sender.FullPath();
    RegisterSectionsWithoutKeys();
}

void TLoaderCore::RegisterSectionsWithoutKeys()
{
    // The INI component enters a section when it meets the section's first
    // key; a table section that relies on the defaults of both keys has
    // none. Reading DataType with its default enters it, exactly as the
    // pump will read it.
    for (const std::string& line : Memo_.Lines()) {
        const std::string trimmed = Trim_kt(line);
        // Cuts off the first and the last character: [COLOURS] has 9, so 7 are taken from the
        // second on. For a lone [ the length wraps round to a huge number and substr gives an
        // empty name.
        if (!trimmed.empty() && trimmed[0] == '[')
            ktINI_File_dat.ReadString(trimmed.substr(1, trimmed.size() - 2), "DataType", DefaultDataType);
    }
}

void TLoaderCore::Count(const TPumpEvent& event)
{
    Summary_.Add(event);
    if (OnPumpEvent)
        OnPumpEvent(event);
}

void TLoaderCore::PumpTables()
{
    PumpTables(Memo_);
}

void TLoaderCore::PumpTables(const TktTextControl& text)
{
    Summary_.Clear();
    if (CheckRequested()) {
        TDataFileCheck check(ktINI_File_dat, text, Session_);
        check.DataFile = DataFile_;
        check.OnPumpEvent = [this](const TPumpEvent& event) { Count(event); };
        check.Run();
        return;
    }
    // Without /rejects the name is empty and the file is not active, so the pump gets a null
    // pointer and stops at the first failing record.
    TRejectsFile rejects(RejectsRequested());
    const auto watch = LockWaitWatch();
    TDataPump pump(ktINI_File_dat, text, Session_);
    pump.DataFile = DataFile_;
    // Taken from the member, which the caller sets before the run; /commit is not looked at here.
    pump.CommitEvery = CommitEvery;
    pump.LockTimeout = LockTimeout;
    pump.Rejects = rejects.Active() ? &rejects : nullptr;
    pump.Watch = watch.get();
    pump.OnPumpEvent = [this](const TPumpEvent& event) { Count(event); };
    pump.PumpTables();
}

} // namespace datloader
