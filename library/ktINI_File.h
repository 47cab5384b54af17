#pragma once
// The INI component: an in-memory model of an INI file (sections of keys),
// read when its owner has loaded, with command-line options mapped onto
// keys, defaults, and three ways of writing the model back.

#include <functional>
#include <iosfwd>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "TStringList.h"
#include "ktFile_IO.h"

// One key.
struct T_kt_ini_Record {
    std::string Key;            // letter case of its first occurrence
    std::string Value;          // what reads return
    std::string Default;        // last default given by a reader, or from INI_Default
    std::string FileValue;      // as last read from the file (or INI_Default)
    std::string CmdLineValue;   // mapped from the command line; empty when none
};

// One section; owns its records, kept in order of creation.
class T_kt_ini_Section {
public:
    std::string Name;           // letter case of its first occurrence
    std::vector<std::unique_ptr<T_kt_ini_Record>> Records;

    T_kt_ini_Record* Find(const std::string& key) const;
    T_kt_ini_Record& Add(const std::string& key);

private:
    std::unordered_map<std::string, T_kt_ini_Record*> ByUpperKey_;
};

enum TktINI_File_WriteMode { ktWM_Update, ktWM_Generate, ktWM_AddSection };

// The help text's argument is passed by reference; emptying it shows no help.
using TStringEvent = std::function<void(std::string& String1)>;

class TktINI_File : public TktCustomFile_IO {
public:
    static constexpr const char* StartOfFile = "__StartOfFile";
    static constexpr const char* NullValue = "NullValue_xx";

    TktINI_File();
    ~TktINI_File() override;

    // --- properties set by forms (then call Loaded()) ---
    TStringEvent OnCmdLnHelp;
    TNotifyEvent OnMapCmdLine;
    const std::string& CmdLineParms() const { return CmdLineParms_; }
    void SetCmdLineParms(const std::string& value) { CmdLineParms_ = value; }
    // The parameters that take a value, written as CmdLineParms is: the word
    // after such a parameter is its value, whatever it starts with ("/in
    // /data.csv"). "/ini" always takes one.
    const std::string& CmdLineValueParms() const { return CmdLineValueParms_; }
    void SetCmdLineValueParms(const std::string& value) { CmdLineValueParms_ = value; }
    const TStringList& CmdLineHelp() const { return CmdLineHelp_; }
    void SetCmdLineHelp(const TStringList& value) { CmdLineHelp_ = value; }
    bool WindowsCompatible() const { return WindowsCompatible_; }
    void SetWindowsCompatible(bool value) { WindowsCompatible_ = value; }
    TktINI_File_WriteMode WriteMode() const { return WriteMode_; }
    void SetWriteMode(TktINI_File_WriteMode value) { WriteMode_ = value; }
    const TStringList& INI_Default() const { return INI_Default_; }
    void SetINI_Default(const TStringList& value) { INI_Default_ = value; }
    const TStringList& CmdLineMap() const { return CmdLineMap_; }
    void SetCmdLineMap(const TStringList& value) { CmdLineMap_ = value; }
    bool IgnoreNotFound() const { return IgnoreNotFound_; }
    void SetIgnoreNotFound(bool value) { IgnoreNotFound_ = value; }
    bool Ignore_CmdLine() const { return Ignore_CmdLine_; }
    void SetIgnore_CmdLine(bool value) { Ignore_CmdLine_ = value; }

    // Command line, then INI_Default, then the file.
    void Loaded() override;

    // --- reading ---
    virtual void ReadFromText(std::istream& F);
    virtual void ReadFromStrings(const TStringList& lines);
    virtual std::string ReadString(const std::string& Section, const std::string& Key);
    virtual std::string ReadString(const std::string& Section, const std::string& Key,
                                   const std::string& Default);
    virtual std::string ReadStringAt(int SectionIndex, int KeyIndex);
    virtual int ReadInteger(const std::string& Section, const std::string& Key);
    virtual int ReadInteger(const std::string& Section, const std::string& Key, int Default);
    virtual long double ReadFloat(const std::string& Section, const std::string& Key);
    virtual long double ReadFloat(const std::string& Section, const std::string& Key, long double Default);
    virtual void ReadSections(TStringList& Strings);
    virtual void ReadSection(const std::string& Section, TStringList& Strings);
    void Clear();

    // --- writing ---
    virtual void WriteString(const std::string& Section, const std::string& Key, const std::string& Value);
    virtual void WriteInteger(const std::string& Section, const std::string& Key, int Value);
    virtual void WriteFloat(const std::string& Section, const std::string& Key, long double Value);
    virtual void WriteFloat(const std::string& Section, const std::string& Key, long double Value, int Digits);
    virtual void WriteFloat(const std::string& Section, const std::string& Key, float Value, int Digits);
    // Lets a double pick the extended form.
    void WriteFloat(const std::string& Section, const std::string& Key, double Value, int Digits)
    {
        WriteFloat(Section, Key, static_cast<long double>(Value), Digits);
    }
    // Writes the model by WriteMode and makes AFilename the file.
    virtual void SaveToFile(const std::string& AFilename);

    // --- command line ---
    virtual void ParseCmdLine();
    // Every parameter given is listed in CmdLineParms.
    virtual bool CmdLineKnown();
    virtual void ApplyCmdLineMap();
    // Value of a parameter ("NullValue_xx" when given without one), empty when not given.
    virtual std::string CmdLineParm(const std::string& Name);
    // The parameters found: "NAME=value", in command-line order.
    const TStringList& CmdLineValues() const { return CmdLineValues_; }

    // --- model state ---
    const std::string& CurrentSection() const { return CurrentSection_; }
    const TStringList& OldLines() const { return OldLines_; }
    int SectionCount() const { return static_cast<int>(Sections_.size()); }

protected:
    virtual void WriteUpdate(std::ostream& F);
    virtual void WriteAddSection(std::ostream& F, const std::string& Section);
    virtual void WriteGenerate(std::ostream& F);
    void SaveNamed(const std::string& AFilename) override;
    bool ReadFromStream(std::istream& F) override;

    T_kt_ini_Section* FindSection(const std::string& Section);
    T_kt_ini_Record* FindRecord(const std::string& Section, const std::string& Key);
    T_kt_ini_Record& FindOrAddRecord(const std::string& Section, const std::string& Key);
    void StoreFileValue(const std::string& Section, const std::string& Key, const std::string& Text);
    void ParseLine(const std::string& Line);
    void SetCmdLineValue(const std::string& Section, const std::string& Key, const std::string& Value);

private:
    void MakeCurrent(T_kt_ini_Section* section, const std::string& name);
    void WriteRecords(std::ostream& F, const T_kt_ini_Section& section) const;
    T_kt_ini_Record* MatchLine(const std::string& Line);
    void ShowCmdLineHelp();
    // The parameter (its text after the prefix) is one that takes a value
    // and was given without one.
    bool AwaitsValue(const std::string& parameter) const;
    // The file's text by WriteMode, from OldLines and the model.
    std::string BuildText();
    // FullPath with ".ktb", or a unique name when that is the file or its backup.
    std::string NewTempFileName() const;

    std::vector<std::unique_ptr<T_kt_ini_Section>> Sections_;   // sorted by upper-cased name
    std::string CurrentSection_ = StartOfFile;
    T_kt_ini_Section* CurrentRecords_ = nullptr;
    T_kt_ini_Record* CurrentRecord_ = nullptr;
    bool LoadingDefaults_ = false;

    std::string CmdLineParms_ = "/ini";
    std::string CmdLineValueParms_;
    TStringList CmdLineHelp_;
    TStringList CmdLineValues_;
    TStringList CmdLineMap_;
    TStringList INI_Default_;
    TStringList OldLines_;
    bool WindowsCompatible_ = false;
    TktINI_File_WriteMode WriteMode_ = ktWM_Update;
    bool IgnoreNotFound_ = true;
    bool Ignore_CmdLine_ = false;
};
