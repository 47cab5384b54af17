/*
 * Keeps INI settings in memory as sections sorted by upper-cased name, each holding its records,
 * and moves them between callers, the command line, default lines and the file. A record holds its
 * current value apart from the texts that the file, the default and the command line supplied, so
 * a later step can tell where a value came from. Loading takes the command line first, then the
 * default lines, then the file. Lookups also move a shared current section and record, which later
 * calls build on. Saving rereads the old file, builds the whole new text in one of three modes and
 * swaps it in through a temporary file.
 */
#include "ktINI_File.h"

#include <algorithm>
#include <istream>
#include <iterator>
#include <optional>
#include <ostream>
#include <sstream>
#include <unistd.h>

#include "ktDialogs.h"
#include "ktErrors.h"
#include "ktFileUtils.h"
#include "ktIniLines.h"
#include "ktNumbers.h"
#include "ktProcess.h"
#include "ktTextEncoding.h"

namespace {

const char* const CRLF = "\r\n";

// Punctuation (and other bytes below "0") before digits before letters,
// then bytes above 127.
int CharClass(unsigned char c)
{
    if (c >= '0' && c <= '9')
        return 1;
    if (c >= 'A' && c <= 'Z')
        return 2;
    if (c >= 128)
        return 3;
    // Bytes between the digits and the letters or after "Z", such as ":" and "_", land here too,
    // so "_" sorts before "1" although its byte value is higher.
    return 0;
}

// Orders upper-cased section names.
bool SectionNameLess(const std::string& a, const std::string& b)
{
    // The class decides first and the byte value only within a class: "A_" comes before "A1"
    // because "_" is class 0 and "1" is class 1. FindSection searches by halves and relies on the
    // insertion in FindOrAddRecord using this same order.
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        const auto ux = static_cast<unsigned char>(x);
        const auto uy = static_cast<unsigned char>(y);
        const int cx = CharClass(ux);
        const int cy = CharClass(uy);
        return cx != cy ? cx < cy : ux < uy;
    });
}

// Text that does not parse as a number counts as 0, so a damaged value never raises an error in
// the numeric readers.
long double TextToFloatOrZero(const std::string& text)
{
    long double value = 0;
    return ktTryTextToFloat(text, value) ? value : 0.0L;
}

std::string ProgramIniName()
{
    const std::string path = ktProgramPath();
    const size_t slash = path.rfind('/');
    // Only the name after the last "/" is used, so a program at "/opt/app/tool" gives "tool.ini"
    // without a folder.
    return ktChangeFileExt(slash == std::string::npos ? path : path.substr(slash + 1), ".ini");
}

// An argument is a parameter when its text up to the first "=", blank or TAB
// starts with "/", "-" or "--" and holds no further "/". Returns its text
// without that prefix, or nothing for a value word.
std::optional<std::string> ParameterText(const std::string& argument)
{
    // Cutting at the first "=" keeps slashes in a value from counting: "/ini=/etc/a.ini" has the
    // head "/ini" and is a parameter, while "/etc/a.ini" has a further "/" in its head and is a
    // value word.
    const std::string head = argument.substr(0, argument.find_first_of("= \t"));
    size_t prefix = 0;
    // The longer prefix is tested first, or "--ini" would come out as "-ini".
    if (head.starts_with("--"))
        prefix = 2;
    else if (head.starts_with("-") || head.starts_with("/"))
        prefix = 1;
    const std::string name = head.substr(prefix);
    if (prefix == 0 || name.empty() || name.find('/') != std::string::npos)
        return std::nullopt;
    return argument.substr(prefix);
}

} // namespace

T_kt_ini_Record* T_kt_ini_Section::Find(const std::string& key) const
{
    const auto found = ByUpperKey_.find(UpperCase_kt(key));
    return found == ByUpperKey_.end() ? nullptr : found->second;
}

// Does not look for an existing key; callers do that first. For a repeated key emplace keeps the
// earlier entry, so Find would go on returning the first record. Records are held by pointer, so
// the addresses in the lookup table stay valid as the list grows.
T_kt_ini_Record& T_kt_ini_Section::Add(const std::string& key)
{
    Records.push_back(std::make_unique<T_kt_ini_Record>());
    T_kt_ini_Record& record = *Records.back();
    record.Key = key;
    ByUpperKey_.emplace(UpperCase_kt(key), &record);
    return record;
}

TktINI_File::TktINI_File()
{
    // A default that the "ini" parameter can replace in ParseCmdLine, before Loaded reads
    // anything.
    SetFilename(ProgramIniName());
    SetOpenOnLoad(true);
    SetFilter("*.ini|*.ini");
    CmdLineHelp_ = {"Command line options:", "   /ini filename\t- Specifies the ini file to use",
                    "   /?           \t- Gets this help"};
}

TktINI_File::~TktINI_File() = default;

// ---------------------------------------------------------------- model

void TktINI_File::MakeCurrent(T_kt_ini_Section* section, const std::string& name)
{
    CurrentSection_ = name;
    CurrentRecords_ = section;
}

T_kt_ini_Section* TktINI_File::FindSection(const std::string& Section)
{
    const std::string upper = UpperCase_kt(Section);
    // Needs Sections_ in SectionNameLess order. The search gives the first name not below the
    // wanted one, so equality is still checked afterwards.
    const auto it = std::lower_bound(Sections_.begin(), Sections_.end(), upper,
                                     [](const std::unique_ptr<T_kt_ini_Section>& s, const std::string& name) {
                                         return SectionNameLess(UpperCase_kt(s->Name), name);
                                     });
    if (it == Sections_.end() || UpperCase_kt((*it)->Name) != upper)
        return nullptr;
    // Only a hit moves the current section; a miss leaves the previous one in place.
    MakeCurrent(it->get(), Section);
    return it->get();
}

T_kt_ini_Record* TktINI_File::FindRecord(const std::string& Section, const std::string& Key)
{
    T_kt_ini_Section* section = FindSection(Section);
    if (!section)
        return nullptr;
    T_kt_ini_Record* record = section->Find(Key);
    if (record)
        CurrentRecord_ = record;
    return record;
}

T_kt_ini_Record& TktINI_File::FindOrAddRecord(const std::string& Section, const std::string& Key)
{
    if (T_kt_ini_Record* record = FindRecord(Section, Key))
        return *record;
    // FindRecord returns null both for a missing section and for a missing key, so the section is
    // looked up again to see which one has to be created.
    T_kt_ini_Section* section = FindSection(Section);
    if (!section) {
        auto created = std::make_unique<T_kt_ini_Section>();
        created->Name = Section;
        const std::string upper = UpperCase_kt(Section);
        // Inserting at the upper bound keeps the list sorted, which the search in FindSection
        // depends on.
        const auto it = std::upper_bound(Sections_.begin(), Sections_.end(), upper,
                                         [](const std::string& name, const std::unique_ptr<T_kt_ini_Section>& s) {
                                             return SectionNameLess(name, UpperCase_kt(s->Name));
                                         });
        section = Sections_.insert(it, std::move(created))->get();
        MakeCurrent(section, Section);
    }
    CurrentRecord_ = &section->Add(Key);
    return *CurrentRecord_;
}

// Takes one value from the file or the default lines. A later line for the same key replaces an
// earlier one, so the file overrides the defaults, and the last of several equal keys wins.
void TktINI_File::StoreFileValue(const std::string& Section, const std::string& Key, const std::string& Text)
{
    T_kt_ini_Record* record = FindRecord(Section, Key);
    if (!record) {
        record = &FindOrAddRecord(Section, Key);
        // Only a record created by the default lines takes its Default from them; one that already
        // exists keeps the Default it has.
        if (LoadingDefaults_)
            record->Default = Text;
    }
    record->FileValue = Text;
    // A value from the command line stays in force over the file, yet FileValue still records what
    // the file says, so that WriteUpdate can put it back.
    if (record->CmdLineValue.empty())
        record->Value = Text;
    CurrentSection_ = Section;
}

void TktINI_File::ParseLine(const std::string& Line)
{
    if (auto name = ktIniHeaderName(Line)) {
        CurrentSection_ = std::move(*name);
        return;
    }
    const std::string line = Trim_kt(Line);
    if (line.empty() || ktIniIsCommentStart(line.front()))
        return;
    // The first "=" splits the line, so "a = b = c" gives the key "a" and the value "b = c". A
    // line without "=" is skipped.
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
        return;
    StoreFileValue(CurrentSection_, Trim_kt(line.substr(0, equals)), Trim_kt(line.substr(equals + 1)));
}

void TktINI_File::ReadFromText(std::istream& F)
{
    std::string text{std::istreambuf_iterator<char>(F), std::istreambuf_iterator<char>()};
    // Checked before any line is parsed, so a failed read leaves the records as they were.
    if (F.bad())
        throw EInOutError("Cannot read file \"" + FullPath() + "\"", 0);
    // Left in place, the mark would become part of the first line and spoil its header or key.
    ktStripByteOrderMark(text);
    TStringList lines;
    lines.SetText(text);
    ReadFromStrings(lines);
}

void TktINI_File::ReadFromStrings(const TStringList& lines)
{
    // Keys ahead of the first header are filed under this section. Existing records are not
    // cleared, so the lines are merged into what is already there.
    CurrentSection_ = StartOfFile;
    for (const std::string& line : lines)
        ParseLine(line);
}

bool TktINI_File::ReadFromStream(std::istream& F)
{
    ReadFromText(F);
    return true;
}

void TktINI_File::Clear()
{
    Sections_.clear();
    // Both pointers refer into the sections just destroyed and must not outlive them.
    CurrentRecords_ = nullptr;
    CurrentRecord_ = nullptr;
}

// ---------------------------------------------------------------- reading

std::string TktINI_File::ReadString(const std::string& Section, const std::string& Key)
{
    // A missing key is created with an empty value, so after this call the record exists and
    // WriteGenerate writes a line for it.
    return FindOrAddRecord(Section, Key).Value;
}

std::string TktINI_File::ReadString(const std::string& Section, const std::string& Key, const std::string& Default)
{
    if (T_kt_ini_Record* record = FindRecord(Section, Key)) {
        // An existing record only notes the new default; its value is returned even when it is
        // empty.
        record->Default = Default;
        return record->Value;
    }
    T_kt_ini_Record& created = FindOrAddRecord(Section, Key);
    created.Default = Default;
    // The default becomes the current value of the new record, while FileValue stays unset because
    // the file did not supply it. The modified flag is not touched.
    created.Value = Default;
    return Default;
}

std::string TktINI_File::ReadStringAt(int SectionIndex, int KeyIndex)
{
    // A section index out of range keeps the section last used, so -1 picks the key from that one.
    // A key index out of range gives an empty string.
    if (SectionIndex >= 0 && SectionIndex < SectionCount())
        CurrentRecords_ = Sections_[static_cast<size_t>(SectionIndex)].get();
    if (!CurrentRecords_ || KeyIndex < 0 || KeyIndex >= static_cast<int>(CurrentRecords_->Records.size()))
        return std::string();
    CurrentRecord_ = CurrentRecords_->Records[static_cast<size_t>(KeyIndex)].get();
    return CurrentRecord_->Value;
}

int TktINI_File::ReadInteger(const std::string& Section, const std::string& Key)
{
    return ktTruncToInt(TextToFloatOrZero(ReadString(Section, Key)));
}

int TktINI_File::ReadInteger(const std::string& Section, const std::string& Key, int Default)
{
    // The default applies only when the key is missing. An existing value that is not a number
    // gives 0, not the default.
    return ktTruncToInt(TextToFloatOrZero(ReadString(Section, Key, std::to_string(Default))));
}

long double TktINI_File::ReadFloat(const std::string& Section, const std::string& Key)
{
    return TextToFloatOrZero(ReadString(Section, Key));
}

long double TktINI_File::ReadFloat(const std::string& Section, const std::string& Key, long double Default)
{
    // The default passes through its text form, so the result is the number parsed back from that
    // text.
    return TextToFloatOrZero(ReadString(Section, Key, ktFloatToStrGeneral(Default)));
}

void TktINI_File::ReadSections(TStringList& Strings)
{
    Strings.Clear();
    // Names come in the sort order of Sections_, and StartOfFile is among them when it holds keys.
    for (const auto& section : Sections_)
        Strings.Add(section->Name);
}

void TktINI_File::ReadSection(const std::string& Section, TStringList& Strings)
{
    Strings.Clear();
    // Keys come in the order they were added. An unknown section leaves Strings empty.
    if (const T_kt_ini_Section* section = FindSection(Section))
        for (const auto& record : section->Records)
            Strings.Add(record->Key);
}

// ---------------------------------------------------------------- loading

void TktINI_File::Loaded()
{
    // Has to come first: it may change the file name, and the values it sets must exist before
    // StoreFileValue decides whether file text may replace them.
    if (!Ignore_CmdLine_)
        ParseCmdLine();
    const bool hasDefaults = !INI_Default_.Empty();
    if (hasDefaults) {
        LoadingDefaults_ = true;
        try {
            ReadFromStrings(INI_Default_);
        } catch (...) {
            // Reset on an error as well, or a later read of the file would store its values as
            // defaults.
            LoadingDefaults_ = false;
            throw;
        }
        LoadingDefaults_ = false;
    }
    // With OpenOnLoad off, the inherited step does not try to read the missing file.
    if (IgnoreNotFound_ && !ktFileExists(FullPath()))
        SetOpenOnLoad(false);
    TktCustomFile_IO::Loaded();
    // Default lines count as a read of their own, so this runs whether or not a file was read.
    if (hasDefaults)
        DoReadComplete();
}

// ---------------------------------------------------------------- command line

void TktINI_File::ParseCmdLine()
{
    // Gathers each parameter with the words that follow it. The arguments "/ini", "my", "file.ini"
    // become the text "ini my file.ini", which is stored as "INI=my file.ini".
    CmdLineValues_.Clear();
    const std::vector<std::string> args = ktCommandLine();
    std::vector<std::string> parameters;
    bool valueNext = false;
    // Starts at 1 because the first argument is the program itself.
    for (size_t i = 1; i < args.size(); ++i) {
        // After a parameter that awaits a value, the next argument is taken as that value even
        // when it begins with "/" or "-". Value words ahead of the first parameter are dropped.
        std::optional<std::string> parameter = valueNext ? std::nullopt : ParameterText(args[i]);
        valueNext = parameter && AwaitsValue(*parameter);
        if (parameter)
            parameters.push_back(std::move(*parameter));
        else if (!parameters.empty())
            parameters.back() += " " + args[i];
    }
    for (const std::string& text : parameters) {
        const std::string parameter = Trim_kt(text);
        const size_t split = parameter.find_first_of(" =\t");
        std::string name = parameter;
        std::string value = NullValue;
        if (split != std::string::npos) {
            name = Trim_kt(parameter.substr(0, split));
            value = Trim_kt(After_kt(parameter, name, false));
            if (value.starts_with("="))
                value = Trim_kt(value.substr(1));
            value = Unquote_kt(value);
        }
        CmdLineValues_.Add(UpperCase_kt(name) + "=" + value);
    }

    // The name must change here, while Loaded has not yet read the file.
    const std::string ini = CmdLineParm("INI");
    if (!ini.empty())
        SetFilename(ini);
    if (CmdLineValues_.IndexOfName("?") >= 0 || !CmdLineKnown())
        ShowCmdLineHelp();
    ApplyCmdLineMap();
    if (OnMapCmdLine)
        OnMapCmdLine(*this);
}

bool TktINI_File::AwaitsValue(const std::string& parameter) const
{
    // The argument already carries a value of its own, as in "ini=a.ini", so the next one is not
    // claimed.
    if (parameter.find_first_of(" =\t") != std::string::npos)
        return false;
    // The "/" and ";" around the name make only whole entries match: "in" does not match "/ini;".
    // The added ";" closes the last entry of the list.
    return SameText_kt(parameter, "ini") ||
           PosFrom_kt(CmdLineValueParms_ + ";", "/" + parameter + ";", 1, false) > 0;
}

void TktINI_File::ShowCmdLineHelp()
{
    std::string text = CmdLineHelp_.Text(CRLF);
    if (OnCmdLnHelp)
        OnCmdLnHelp(text);
    // Text still empty after the handler has run means no message, and the program carries on
    // loading.
    if (text.empty())
        return;
    ktDialogs().ShowMessage(text);
    // Termination is only requested, and control returns to Loaded, so the file read is switched
    // off here.
    SetOpenOnLoad(false);
    ktRequestTerminate();
}

bool TktINI_File::CmdLineKnown()
{
    // One parameter outside the list is enough to bring up the help; a command line without
    // parameters passes.
    const std::string listed = CmdLineParms_ + ";";
    for (int i = 0; i < CmdLineValues_.Count(); ++i)
        if (PosFrom_kt(listed, "/" + CmdLineValues_.Names(i) + ";", 1, false) == 0)
            return false;
    return true;
}

std::string TktINI_File::CmdLineParm(const std::string& Name)
{
    // Names are stored without their prefix, so "/ini" and "ini" ask for the same parameter.
    const std::string name = Name.starts_with("/") ? Name.substr(1) : Name;
    if (name.empty())
        return std::string();
    return CmdLineValues_.Values(name);
}

void TktINI_File::SetCmdLineValue(const std::string& Section, const std::string& Key, const std::string& Value)
{
    T_kt_ini_Record& record = FindOrAddRecord(Section, Key);
    record.Value = Value;
    // Storing the text a second time marks the value as the command line's, which StoreFileValue
    // and WriteString check.
    record.CmdLineValue = Value;
}

void TktINI_File::ApplyCmdLineMap()
{
    if (Trim_kt(CmdLineMap_.Text()).empty())
        return;
    // A map line reads parameter=section;key. With "/port=Net;Port" in the map, "/port 80" on the
    // command line sets Port in section Net to 80. A faulty line is reported and the remaining
    // lines are still applied.
    for (const std::string& written : CmdLineMap_) {
        const std::string line = Trim_kt(written);
        if (line.empty())
            continue;
        const std::string parameter = Trim_kt(Before_kt(line, "=", false));
        const std::string target = Trim_kt(After_kt(line, "=", false));
        const std::string section = Trim_kt(Before_kt(target, ";", false));
        const std::string key = Trim_kt(After_kt(target, ";", false));
        if (parameter.empty() || section.empty() || key.empty()) {
            ktDialogs().MessageBox("The following is not a valid CmdLineMap string\r\n\r\n" + written,
                                   "Command Line Map Error", TktMsgButtons::OK, TktMsgIcon::Error);
            continue;
        }
        const std::string value = CmdLineParm(parameter);
        if (!value.empty())
            SetCmdLineValue(section, key, value);
    }
}

// ---------------------------------------------------------------- writing

void TktINI_File::WriteString(const std::string& Section, const std::string& Key, const std::string& Value)
{
    T_kt_ini_Record* record = FindRecord(Section, Key);
    if (!record) {
        FindOrAddRecord(Section, Key).Value = Value;
        SetModified(true);
        return;
    }
    if (record->Value == Value)
        return;
    record->Value = Value;

    // From here the flag can only be raised, never cleared: with 5 in the file, writing 6 raises
    // it, and writing 5 again leaves it raised. A key that has a command line value does not raise
    // it.
    const bool fileEmpty = record->FileValue.empty();
    bool setModified = true;
    if (!record->CmdLineValue.empty())
        setModified = false;
    else if (fileEmpty && !Value.empty())
        setModified = false;
    else if (!Value.empty() && Value == record->FileValue)
        setModified = false;
    else if (fileEmpty && Value.empty() && record->Default.empty())
        setModified = false;
    if (setModified)
        SetModified(true);
}

void TktINI_File::WriteInteger(const std::string& Section, const std::string& Key, int Value)
{
    WriteString(Section, Key, std::to_string(Value));
}

void TktINI_File::WriteFloat(const std::string& Section, const std::string& Key, long double Value)
{
    WriteString(Section, Key, ktFloatToStrGeneral(Value));
}

void TktINI_File::WriteFloat(const std::string& Section, const std::string& Key, long double Value, int Digits)
{
    WriteString(Section, Key, ktFloatToStrFixed(Value, Digits));
}

void TktINI_File::WriteFloat(const std::string& Section, const std::string& Key, float Value, int Digits)
{
    // The cast picks the long double overload; without it the call would go to this same function
    // without end.
    WriteFloat(Section, Key, static_cast<long double>(Value), Digits);
}

void TktINI_File::WriteRecords(std::ostream& F, const T_kt_ini_Section& section) const
{
    size_t width = 0;
    // Finds the longest key so the "=" signs line up. For the keys "a" and "port" the width is 4,
    // and "a" gets three blanks of padding. Lengths are counted in bytes.
    for (const auto& record : section.Records)
        width = std::max(width, record->Key.size());
    for (const auto& record : section.Records) {
        if (WindowsCompatible_)
            F << record->Key << "=" << record->Value << CRLF;
        else
            F << record->Key << std::string(width - record->Key.size(), ' ') << " = " << record->Value << CRLF;
    }
}

// Follows the same steps as ParseLine, header tracking included, but looks the key up instead of
// storing it. Null means the line is to be copied unchanged.
T_kt_ini_Record* TktINI_File::MatchLine(const std::string& Line)
{
    if (auto name = ktIniHeaderName(Line)) {
        CurrentSection_ = std::move(*name);
        return nullptr;
    }
    const std::string line = Trim_kt(Line);
    if (line.empty() || ktIniIsCommentStart(line.front()))
        return nullptr;
    const size_t equals = line.find('=');
    if (equals == std::string::npos)
        return nullptr;
    return FindRecord(CurrentSection_, Trim_kt(line.substr(0, equals)));
}

void TktINI_File::WriteUpdate(std::ostream& F)
{
    // Walks the old lines and replaces only the values, so comments, blank lines and order
    // survive. A record without a line in the old file is not added.
    CurrentSection_ = StartOfFile;
    for (const std::string& line : OldLines_) {
        const T_kt_ini_Record* record = MatchLine(line);
        if (!record) {
            F << line << CRLF;
            continue;
        }
        // Everything up to the first non-blank after "=" is kept: "Port =  80" with the new value
        // 81 becomes "Port =  81". When nothing follows the "=", the whole line is kept and the
        // value appended.
        const size_t cut = line.find_first_not_of(" \t", line.find('=') + 1);
        const std::string& value = record->Value == record->CmdLineValue ? record->FileValue : record->Value;
        F << line.substr(0, cut == std::string::npos ? line.size() : cut) << value << CRLF;
    }
}

void TktINI_File::WriteGenerate(std::ostream& F)
{
    // Keys before the first header belong to the start of the file, so they
    // come first whatever names sort before theirs.
    const auto isStart = [](const auto& section) { return SameText_kt(section->Name, StartOfFile); };
    const auto start = std::find_if(Sections_.begin(), Sections_.end(), isStart);
    if (start != Sections_.end())
        WriteRecords(F, **start);
    // A blank line goes before each header except at the very top of the file, so none is needed
    // first only when no leading keys were written.
    bool first = start == Sections_.end();
    for (const auto& section : Sections_) {
        if (isStart(section))
            continue;
        if (!first)
            F << CRLF;
        first = false;
        F << "[" << section->Name << "]" << CRLF;
        WriteRecords(F, *section);
    }
}

void TktINI_File::WriteAddSection(std::ostream& F, const std::string& Section)
{
    const std::string upper = UpperCase_kt(Section);
    // Three answers: true for a header of the wanted section, false for another header, and
    // nothing for a line that is no header.
    const auto headerOf = [&upper](const std::string& line) -> std::optional<bool> {
        const auto name = ktIniHeaderName(line);
        return name ? std::optional<bool>(UpperCase_kt(*name) == upper) : std::nullopt;
    };
    const std::vector<std::string>& old = OldLines_.Lines();
    size_t next = 0;
    // A line that is no header also compares unequal to true, so the copying runs on to the
    // matching header or to the end.
    for (; next < old.size() && headerOf(old[next]) != true; ++next)
        F << old[next] << CRLF;
    const bool matched = next < old.size();
    if (matched)
        F << old[next++] << CRLF;
    else
        F << CRLF << "[" << Section << "]" << CRLF;
    if (const T_kt_ini_Section* section = FindSection(Section))
        WriteRecords(F, *section);
    // The old lines of the section, and of any later copy of it, are dropped.
    bool inSection = true;
    // Ensures a single blank line between the new section and the kept lines. Blank lines at the
    // end of the old section are dropped with it, so repeated saves do not pile them up.
    bool separated = false;
    for (; next < old.size(); ++next) {
        if (const auto ours = headerOf(old[next]))
            inSection = *ours;
        if (inSection)
            continue;
        if (!separated)
            F << CRLF;
        separated = true;
        F << old[next] << CRLF;
    }
}

namespace {

// Puts the component's file name back unless the save completed.
class NameRestore {
public:
    explicit NameRestore(TktCustomFile_IO& file) : File_(file), Directory_(file.Directory()), Filename_(file.Filename())
    {
    }
    ~NameRestore()
    {
        if (Restore_) {
            // The folder is restored first; the saved file name has no folder part and so leaves
            // it alone.
            File_.SetDirectory(Directory_);
            File_.SetFilename(Filename_);
        }
    }
    NameRestore(const NameRestore&) = delete;
    NameRestore& operator=(const NameRestore&) = delete;
    void Keep() { Restore_ = false; }

private:
    TktCustomFile_IO& File_;
    std::string Directory_;
    std::string Filename_;
    bool Restore_ = true;
};

} // namespace

std::string TktINI_File::NewTempFileName() const
{
    const std::string target = FullPath();
    const std::string temp = ktChangeFileExt(target, ".ktb");
    // For "app.ini" this gives "app.ktb". If the target or its backup already has that name, the
    // temporary file would collide with it, so a unique file in the same folder is used.
    if (temp != target && temp != BackupName())
        return temp;
    return ktCreateUniqueFile(Directory(), "." + Filename() + ".ktb");
}

std::string TktINI_File::BuildText()
{
    std::ostringstream text;
    // The update and add-section modes work from OldLines_, so SaveToFile has to fill that first.
    switch (WriteMode_) {
    case ktWM_Update:
        WriteUpdate(text);
        break;
    case ktWM_Generate:
        WriteGenerate(text);
        break;
    case ktWM_AddSection:
        // Writes the section last used: after a read from section Net, a save in this mode
        // rewrites Net.
        WriteAddSection(text, CurrentSection_);
        break;
    }
    // Text that itself begins with the mark's bytes gets a mark of its own,
    // or reading it back would take them for one.
    const bool mark = ByteOrderMark() || text.str().starts_with(ktUtf8ByteOrderMark);
    return (mark ? ktUtf8ByteOrderMark : "") + text.str();
}

void TktINI_File::SaveToFile(const std::string& AFilename)
{
    // The old text comes from the current file, before the name changes, so saving under another
    // name carries its comments and layout over.
    const std::string oldFile = FullPath();
    std::string oldText = ktFileExists(oldFile) ? ktReadFile(oldFile) : std::string();
    SetByteOrderMark(ktStripByteOrderMark(oldText));
    OldLines_.SetText(oldText);
    // Built before the name changes or anything is written, so an error here leaves both files and
    // the name untouched.
    const std::string text = BuildText();

    // The temporary file lies beside the file it is to become.
    NameRestore name(*this);
    SetFilename(AFilename);
    const std::string target = FullPath();
    // Emptied first so that, if choosing a name fails, the clean-up below does not delete a file
    // under the name of an earlier save.
    SetTempFileName(std::string());
    try {
        SetTempFileName(NewTempFileName());
        ktWriteFileDurably(TempFileName(), text);
    } catch (const std::exception&) {
        ::unlink(TempFileName().c_str());
        // Raises the error again unless a handler drops it. Even when dropped, the save did not
        // happen, so the old name comes back and the modified flag stays.
        OfferWriteError(target);
        return;
    }
    try {
        CommitTempFile();
    } catch (...) {
        ::unlink(TempFileName().c_str());
        throw;
    }
    // Reached only once the new file is in place; each earlier exit lets the destructor restore
    // the name.
    name.Keep();
    SetModified(false);
}

void TktINI_File::SaveNamed(const std::string& AFilename)
{
    // Save and SaveAs arrive here, so both use the INI writer instead of the inherited OnSave or
    // WriteTo.
    SaveToFile(AFilename);
}
