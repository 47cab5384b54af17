#pragma once
// The file component: one file's name and folder, reading it into a text
// control or through an event, writing it safely through a temporary file
// that leaves the old file as a backup, and the dialogs around that.

#include <exception>
#include <functional>
#include <iosfwd>
#include <string>

#include "ktComponent.h"
#include "ktCommon.h"
#include "ktErrors.h"
#include "ktTextControl.h"

class TktCustomFile_IO;

using TNotifyEvent = std::function<void(TktCustomFile_IO& Sender)>;
using Tkt_FileEvent = std::function<void(TktCustomFile_IO& Sender, const std::string& AFilename)>;
using Tkt_FileReadEvent = std::function<void(TktCustomFile_IO& Sender, std::istream& F)>;
using Tkt_FileWriteEvent = std::function<void(TktCustomFile_IO& Sender, std::ostream& F)>;
// Returns true when the error has been dealt with and is to be dropped.
using Tkt_FileErrorEvent =
    std::function<bool(TktCustomFile_IO& Sender, const std::string& AFilename, const std::exception& E)>;

// The filter of a component with a text control and an empty Filter.
extern const char* const ktTextFilesFilter;
extern const char* const ktAllFilesFilter;

class TktCustomFile_IO : public TktComponent {
public:
    TktCustomFile_IO();
    ~TktCustomFile_IO() override;

    // Name without folder. Assigning a value with a folder part sets Directory too.
    const std::string& Filename() const { return Filename_; }
    virtual void SetFilename(const std::string& value);
    // Folder ending with "/"; assigning keeps the value up to its last "/".
    const std::string& Directory() const { return Directory_; }
    virtual void SetDirectory(const std::string& value);
    // Directory (with "/" added when missing) followed by Filename.
    std::string FullPath() const;

    // As read: "pas" and "c" expand to their source filters; empty gives the
    // filter of the control.
    virtual std::string Filter() const;
    void SetFilter(const std::string& value) { Filter_ = value; }

    bool OpenOnLoad() const { return OpenOnLoad_; }
    void SetOpenOnLoad(bool value) { OpenOnLoad_ = value; }
    bool AutoOpenDialog() const { return AutoOpenDialog_; }
    virtual void SetAutoOpenDialog(bool value) { AutoOpenDialog_ = value; }
    virtual std::string OpenDialogTitle() const { return OpenDialogTitle_; }
    virtual void SetOpenDialogTitle(const std::string& value) { OpenDialogTitle_ = value; }
    virtual std::string SaveDialogTitle() const { return SaveDialogTitle_; }
    virtual void SetSaveDialogTitle(const std::string& value) { SaveDialogTitle_ = value; }
    // Without its dot; reads "bak" when empty.
    virtual std::string BackupExtention() const;
    void SetBackupExtention(const std::string& value) { BackupExtention_ = value; }
    bool MakeBackup() const { return MakeBackup_; }
    // false also empties BackupExtention.
    virtual void SetMakeBackup(bool value);
    // With a control: the control's flag.
    virtual bool Modified() const;
    virtual void SetModified(bool value);

    // Temporary file of a backed-up save. Empty (the default): a fresh
    // unique name in the target's own folder for every save.
    const std::string& TempFileName() const { return TempFileName_; }
    virtual void SetTempFileName(const std::string& name) { TempFileName_ = name; }

    // The after-load step, called once all properties are set: reads the
    // file when OpenOnLoad is true (and clears OpenOnLoad).
    virtual void Loaded();

    // Assign Filename, then Read.
    void OpenFile(const std::string& AFilename);
    // Reads FullPath (missing-file handling by CheckNotFound).
    virtual void Read();
    // Assigns Filename, then writes (through the temporary file with MakeBackup).
    virtual void WriteTo(const std::string& AFilename);
    virtual void Save();
    virtual void SaveAs();
    virtual void OpenWithDialog();
    virtual void NewFile();
    // false when the user cancels.
    virtual bool QuerySaveChanges();

    TNotifyEvent OnReadComplete;
    TNotifyEvent OnWriteComplete;
    Tkt_FileErrorEvent OnReadError;
    Tkt_FileErrorEvent OnWriteError;
    Tkt_FileEvent OnNotFound;

protected:
    TktTextControl* Control() const { return Control_; }
    virtual void SetControl(TktTextControl* value);

    virtual void DoReadComplete();
    virtual void DoWriteComplete();
    virtual bool DoReadError(const std::string& AFilename, const std::exception& E);
    virtual bool DoWriteError(const std::string& AFilename, const std::exception& E);
    // True when the file is missing and is not to be read.
    virtual bool CheckNotFound();
    // The file to write: a fresh temporary file with MakeBackup, else FullPath.
    virtual std::string GetWriteName();
    // Puts the temporary file in place of FullPath, keeping the old file as backup.
    virtual void CommitTempFile();
    // Writes to F; false when there is nothing to write with (no OnWrite).
    virtual bool WriteToStream(std::ostream& F);
    // Reads from F; false when there is nothing to read with (no OnRead).
    virtual bool ReadFromStream(std::istream& F);
    // The save of SaveAs and Save: OnSave when assigned, else WriteTo.
    virtual void SaveNamed(const std::string& AFilename);

    // FullPath with its extension replaced by the backup extension: "." and
    // BackupExtention; "~" gives ".~" and the file's own extension; "." gives ".bak".
    std::string BackupName() const;

    // Called inside a catch block: offers the error being handled to
    // OnWriteError (with the hint of a read-only or missing medium) and
    // propagates it unless dropped.
    void OfferWriteError(const std::string& AFilename);

    // The file last read began with a UTF-8 byte-order mark; a save writes it back.
    bool ByteOrderMark() const { return ByteOrderMark_; }
    void SetByteOrderMark(bool value) { ByteOrderMark_ = value; }

    // The three file steps of CommitTempFile; each answers whether it succeeded.
    virtual bool DeleteBackupFile(const std::string& backup);
    // Keeps the old file where it is and makes backup the same content.
    virtual bool CreateBackupFile(const std::string& file, const std::string& backup);
    // Replaces target by temp in one atomic step.
    virtual bool ReplaceFile(const std::string& temp, const std::string& target);

    Tkt_FileEvent OnOpen;
    Tkt_FileEvent OnSave;
    Tkt_FileReadEvent OnRead;
    Tkt_FileWriteEvent OnWrite;

private:
    std::string Filename_;
    std::string Directory_;
    std::string Filter_;
    TktTextControl* Control_ = nullptr;
    bool OpenOnLoad_ = false;
    bool AutoOpenDialog_ = false;
    std::string OpenDialogTitle_;
    std::string SaveDialogTitle_;
    std::string BackupExtention_;
    bool MakeBackup_ = false;
    bool Modified_ = false;
    std::string TempFileName_;
    std::string PendingTempFile_;   // the unique temporary file of a save in progress
    bool ByteOrderMark_ = false;
    bool Windows1252_ = false;      // the control's file was not UTF-8 and is written back as read

    std::string ControlText();

    void WriteTarget(const std::string& target);
    void DiscardPendingTempFile();
};

// The component forms place to load and save a text control's lines.
class TktFile_IO : public TktCustomFile_IO {
public:
    using TktCustomFile_IO::Control;
    using TktCustomFile_IO::SetControl;
    using TktCustomFile_IO::OnOpen;
    using TktCustomFile_IO::OnSave;
    using TktCustomFile_IO::OnRead;
    using TktCustomFile_IO::OnWrite;
};

// An action linked to a file component; offered only while linked.
class TAction_ktFile_IO : public TktAction {
public:
    ~TAction_ktFile_IO() override;
    TktCustomFile_IO* ktFile_IO() const { return Link_; }
    void SetktFile_IO(TktCustomFile_IO* value);
    bool Enabled() const override { return Link_ != nullptr; }

private:
    TktCustomFile_IO* Link_ = nullptr;
};

// "&Open...": OpenWithDialog of the linked component.
class TAction_ktFileOpen : public TAction_ktFile_IO {
public:
    TAction_ktFileOpen();

protected:
    void DoExecute() override;
};
