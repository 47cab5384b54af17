/*
 * Loads and saves one file for either a linked text control or the OnRead and OnWrite handlers,
 * and asks the user through ktDialogs. Read remembers the byte order mark and the Windows-1252
 * state, and WriteTarget uses both to save in the same form. With MakeBackup_ set, a save goes to
 * a temporary file first, and CommitTempFile then makes the backup and renames the new file into
 * place. Errors are offered to the handlers before they reach the caller. The control and the
 * action's link are not owned; destruction notices clear those pointers.
 */
#include "ktFile_IO.h"

#include <cerrno>
#include <cstdio>
#include <sstream>
#include <typeinfo>
#include <unistd.h>

#include "ktDialogs.h"
#include "ktFileUtils.h"
#include "ktProcess.h"
#include "ktTextEncoding.h"

const char* const ktTextFilesFilter =
    "Text Files|*.ini;*.txt;*.log;*.dat;*.cfg|Text Files (*.txt)|*.txt|Ini Files (*.ini)|*.ini|"
    "Log Files (*.log)|*.log|Data Files (*.dat)|*.dat|Config Files (*.cfg)|*.cfg|All Files (*.*)|*.*";
const char* const ktAllFilesFilter = "All Files (*.*)|*.*";

namespace {

const char* const PasFilter =
    "Text Files|*.ini;*.txt;*.log;*.dat;*.cfg;*.pas;*.dfm;*.dpr|Text Files (*.txt)|*.txt|Ini Files (*.ini)|*.ini|"
    "Delphi Source (*.pas)|*.pas|Delphi text (pas dfm dpr)|*.pas;*.dfm;*.dpr|Log Files (*.log)|*.log|"
    "Data Files (*.dat)|*.dat|Config Files (*.cfg)|*.cfg|All Files (*.*)|*.*";
const char* const CFilter =
    "Text Files|*.ini;*.txt;*.log;*.dat;*.cfg;*.c;*.cpp;*.cxx;*.h;*.hpp;makefile|Text Files (*.txt)|*.txt|"
    "Ini Files (*.ini)|*.ini|C++ Source (*.c *.cpp *.h *.hpp)|*.c;*.cpp;*.cxx;*.h;*.hpp;makefile|"
    "Log Files (*.log)|*.log|Data Files (*.dat)|*.dat|Config Files (*.cfg)|*.cfg|All Files (*.*)|*.*";

// Write errors of a read-only or missing medium carry a hint for the user.
std::string WriteErrorHint(int errorCode)
{
    switch (errorCode) {
    case EROFS:
        return " - Floppy is write protected";
    case ENOMEDIUM:
        return " - No disk in floppy drive";
    default:
        return std::string();
    }
}

bool CopyFile(const std::string& from, const std::string& to)
{
    try {
        ktWriteFileDurably(to, ktReadFile(from));
        ktMatchPermissions(to, from);
        return true;
    } catch (const std::exception&) {
        // Removes a partial copy, so that a failed backup is not mistaken for a good one.
        std::remove(to.c_str());
        return false;
    }
}

} // namespace

TktCustomFile_IO::TktCustomFile_IO()
{
    Directory_ = ktProgramFolder();
}

TktCustomFile_IO::~TktCustomFile_IO()
{
    if (Control_)
        Control_->RemoveFreeNotification(this);
}

void TktCustomFile_IO::SetFilename(const std::string& value)
{
    // A bare name keeps the current folder: after "/home/a/x.txt", setting "y.txt" refers to
    // "/home/a/y.txt".
    const size_t slash = value.rfind('/');
    if (slash != std::string::npos)
        SetDirectory(value.substr(0, slash + 1));
    Filename_ = slash == std::string::npos ? value : value.substr(slash + 1);
}

void TktCustomFile_IO::SetDirectory(const std::string& value)
{
    // A folder has to be given with its final "/", since whatever follows the last slash is
    // dropped as a file name.
    Directory_ = ktExtractFilePath(value);
}

std::string TktCustomFile_IO::FullPath() const
{
    if (!Directory_.empty() && Directory_.back() == '/')
        return Directory_ + Filename_;
    return Directory_ + "/" + Filename_;
}

std::string TktCustomFile_IO::Filter() const
{
    if (Filter_ == "pas")
        return PasFilter;
    if (Filter_ == "c")
        return CFilter;
    if (Filter_.empty())
        return Control_ ? ktTextFilesFilter : ktAllFilesFilter;
    return Filter_;
}

std::string TktCustomFile_IO::BackupExtention() const
{
    return BackupExtention_.empty() ? "bak" : BackupExtention_;
}

void TktCustomFile_IO::SetMakeBackup(bool value)
{
    MakeBackup_ = value;
    if (!value)
        BackupExtention_.clear();
}

bool TktCustomFile_IO::Modified() const
{
    // The control's flag wins while one is linked; the own copy serves handler-based files.
    return Control_ ? Control_->Modified() : Modified_;
}

void TktCustomFile_IO::SetModified(bool value)
{
    Modified_ = value;
    if (Control_)
        Control_->SetModified(value);
}

void TktCustomFile_IO::SetControl(TktTextControl* value)
{
    // The filter survives the first link and a change to a control of the same dynamic type;
    // unlinking or another type resets it to the default.
    if (!value || (Control_ && typeid(*Control_) != typeid(*value)))
        Filter_.clear();
    // The old control must forget this object first, or its later destruction would clear the link
    // to the new one.
    if (Control_)
        Control_->RemoveFreeNotification(this);
    Control_ = value;
    if (Control_)
        Control_->FreeNotification(this, [this] { Control_ = nullptr; });
}

void TktCustomFile_IO::Loaded()
{
    if (OpenOnLoad_) {
        // Cleared before reading, so a second Loaded does not read again even if this read throws.
        OpenOnLoad_ = false;
        Read();
    }
}

void TktCustomFile_IO::DoReadComplete()
{
    SetModified(false);
    if (OnReadComplete)
        OnReadComplete(*this);
}

void TktCustomFile_IO::DoWriteComplete()
{
    // A save is complete only once the new file is in place.
    if (MakeBackup_)
        CommitTempFile();
    // Not reached when the commit throws, so a failed save leaves the text marked as modified.
    SetModified(false);
    if (OnWriteComplete)
        OnWriteComplete(*this);
}

bool TktCustomFile_IO::DoReadError(const std::string& AFilename, const std::exception& E)
{
    // True means the handler dealt with the error; without a handler the result is false and the
    // exception goes on to the caller.
    return OnReadError ? OnReadError(*this, AFilename, E) : false;
}

bool TktCustomFile_IO::DoWriteError(const std::string& AFilename, const std::exception& E)
{
    return OnWriteError ? OnWriteError(*this, AFilename, E) : false;
}

// Returns true when Read must stop because a handler took care of the missing file. The order is
// the open dialog, then OnNotFound, then OnReadError, and only then the exception.
bool TktCustomFile_IO::CheckNotFound()
{
    if (ktFileExists(FullPath()))
        return false;
    if (AutoOpenDialog_) {
        const auto chosen = ktDialogs().OpenFileDialog({OpenDialogTitle(), Filter(), Directory_, Filename_});
        if (chosen) {
            SetFilename(*chosen);
            // The chosen file is not checked again here; if it cannot be opened, ktReadFile raises
            // the error inside Read.
            return false;
        }
    }
    if (OnNotFound) {
        OnNotFound(*this, FullPath());
        return true;
    }
    const EFOpenError error("File not found\n\n        " + FullPath());
    if (DoReadError(FullPath(), error))
        return true;
    throw error;
}

void TktCustomFile_IO::OpenFile(const std::string& AFilename)
{
    SetFilename(AFilename);
    Read();
}

void TktCustomFile_IO::Read()
{
    // Stays outside the try block: its exception has already been offered to OnReadError and would
    // otherwise be offered twice.
    if (CheckNotFound())
        return;
    // Taken after the check, because the dialog may have changed the file name.
    const std::string path = FullPath();
    try {
        std::string text = ktReadFile(path);
        // The mark is removed before the text is checked and shown, and WriteTarget puts it back
        // on saving.
        ByteOrderMark_ = ktStripByteOrderMark(text);
        if (Control_) {
            Windows1252_ = !ktIsValidUtf8(text);
            TStringList lines;
            lines.SetText(Windows1252_ ? ktWindows1252ToUtf8(text) : text);
            Control_->SetLines(lines);
            DoReadComplete();
            return;
        }
        // Handlers get the bytes without any conversion of encoding; only the byte order mark is
        // gone.
        std::istringstream content(std::move(text));
        if (ReadFromStream(content)) {
            DoReadComplete();
        }
    } catch (const std::exception& e) {
        if (!DoReadError(path, e))
            throw;
    }
}

bool TktCustomFile_IO::ReadFromStream(std::istream& F)
{
    if (!OnRead)
        return false;
    OnRead(*this, F);
    return true;
}

bool TktCustomFile_IO::WriteToStream(std::ostream& F)
{
    if (!OnWrite)
        return false;
    OnWrite(*this, F);
    return true;
}

std::string TktCustomFile_IO::GetWriteName()
{
    if (!MakeBackup_)
        return FullPath();
    // A temporary file left from an earlier attempt is removed before a new one is named.
    DiscardPendingTempFile();
    if (!TempFileName_.empty()) {
        std::remove(TempFileName_.c_str());
        // PendingTempFile_ stays empty here, which makes CommitTempFile fall back to
        // TempFileName_.
        return TempFileName_;
    }
    // Created in the target's own folder because rename cannot cross file systems. For "a.txt" the
    // name starts with ".a.txt.ktFile_IO.".
    PendingTempFile_ = ktCreateUniqueFile(Directory_, "." + Filename_ + ".ktFile_IO");
    return PendingTempFile_;
}

void TktCustomFile_IO::WriteTarget(const std::string& target)
{
    // The whole content is built in memory before the target is opened, so an exception from the
    // control or from OnWrite leaves the existing file as it was.
    std::string content;
    if (Control_) {
        content = ControlText();
    } else {
        std::ostringstream out;
        if (!WriteToStream(out)) {
            // With no OnWrite handler there is nothing to save: the empty temporary file goes away
            // and the modified flag stays.
            DiscardPendingTempFile();
            return;
        }
        content = out.str();
    }
    ktWriteFileDurably(target, ByteOrderMark_ ? ktUtf8ByteOrderMark + content : content);
    DoWriteComplete();
}

std::string TktCustomFile_IO::ControlText()
{
    std::string text = Control_->Lines().Text();
    if (!Windows1252_)
        return text;
    if (auto bytes = ktUtf8ToWindows1252(text))
        return std::move(*bytes);
    // A character the code page lacks: the file becomes UTF-8 rather than lose it.
    Windows1252_ = false;
    return text;
}

// Call this only from inside a catch block: the bare throw rethrows the current exception to sort
// it by type, and with none active the program would terminate.
void TktCustomFile_IO::OfferWriteError(const std::string& AFilename)
{
    try {
        throw;
    } catch (const EInOutError& e) {
        // The handler and the caller see the same extended message, for example with " - Floppy is
        // write protected" added for EROFS, and the same error code.
        const EInOutError decorated(e.what() + WriteErrorHint(e.ErrorCode), e.ErrorCode);
        if (!DoWriteError(AFilename, decorated))
            throw decorated;
    } catch (const std::exception& e) {
        if (!DoWriteError(AFilename, e))
            throw;
    }
}

void TktCustomFile_IO::WriteTo(const std::string& AFilename)
{
    SetFilename(AFilename);
    // Gives the error report a name even when GetWriteName itself fails.
    std::string target = FullPath();
    try {
        target = GetWriteName();
        WriteTarget(target);
    } catch (const std::exception&) {
        // Runs before the error handler, so the half-written temporary file is already gone if the
        // handler saves again.
        DiscardPendingTempFile();
        OfferWriteError(target);
    }
}

void TktCustomFile_IO::DiscardPendingTempFile()
{
    if (!PendingTempFile_.empty())
        std::remove(PendingTempFile_.c_str());
    PendingTempFile_.clear();
}

// For "a.txt" the setting "~" gives "a.~txt", "." or an empty setting gives "a.bak", and "old"
// gives "a.old". A file without extension, "notes", becomes "notes.~" under "~".
std::string TktCustomFile_IO::BackupName() const
{
    const std::string extention = BackupExtention();
    std::string backupExt;
    if (extention == "~") {
        const std::string fileExt = ktExtractFileExt(Filename_);
        backupExt = ".~" + (fileExt.empty() ? std::string() : fileExt.substr(1));
    } else if (extention == ".") {
        backupExt = ".bak";
    } else {
        backupExt = "." + extention;
    }
    return ktChangeFileExt(FullPath(), backupExt);
}

bool TktCustomFile_IO::DeleteBackupFile(const std::string& backup)
{
    // A backup that is already gone counts as deleted.
    return ::unlink(backup.c_str()) == 0 || errno == ENOENT;
}

bool TktCustomFile_IO::CreateBackupFile(const std::string& file, const std::string& backup)
{
    // A hard link keeps the old content under the backup name without copying, because the later
    // rename only moves the target name to the new file. link fails if the backup name exists, so
    // the old backup is deleted first. Copying serves file systems without hard links.
    return ::link(file.c_str(), backup.c_str()) == 0 || CopyFile(file, backup);
}

bool TktCustomFile_IO::ReplaceFile(const std::string& temp, const std::string& target)
{
    // rename replaces the target in one step, so its name refers to either the old or the new file
    // at any moment.
    return std::rename(temp.c_str(), target.c_str()) == 0;
}

void TktCustomFile_IO::CommitTempFile()
{
    const std::string temp = PendingTempFile_.empty() ? TempFileName_ : PendingTempFile_;
    const std::string target = FullPath();
    const std::string backup = BackupName();
    // A backup name equal to the file itself would delete the only copy.
    if (backup != target) {
        if (ktFileExists(backup) && !DeleteBackupFile(backup))
            throw std::runtime_error("Unable to delete backup file.");
        if (ktFileExists(target) && !CreateBackupFile(target, backup))
            throw std::runtime_error("Unable to create backup file.");
    }
    // Must come before the rename, while the old target is still there as the model; a file from
    // ktCreateUniqueFile starts with access for its owner only.
    ktMatchPermissions(temp, target);
    if (!ReplaceFile(temp, target))
        throw std::runtime_error("Unable to complete the file save.");
    // The name no longer exists after the rename, so later clean-up has nothing to remove.
    PendingTempFile_.clear();
    // Makes the rename itself last through a power failure, where the file system supports it.
    ktSyncFolder(Directory_);
}

// An OnSave handler replaces the whole write, including the clearing of the modified flag.
void TktCustomFile_IO::SaveNamed(const std::string& AFilename)
{
    if (OnSave)
        OnSave(*this, AFilename);
    else
        WriteTo(AFilename);
}

void TktCustomFile_IO::Save()
{
    SaveNamed(FullPath());
}

void TktCustomFile_IO::SaveAs()
{
    const auto chosen = ktDialogs().SaveFileDialog({SaveDialogTitle(), Filter(), Directory_, Filename_});
    if (!chosen)
        return;
    if (ktFileExists(*chosen) &&
        ktDialogs().MessageBox("OK to overwrite " + *chosen, std::string(), TktMsgButtons::YesNoCancel,
                               TktMsgIcon::Question) != TktModalResult::Yes)
        return;
    SaveNamed(*chosen);
}

// Returns true when the caller may drop the current text: it was unchanged, saved, or given up by
// the user.
bool TktCustomFile_IO::QuerySaveChanges()
{
    if (!Modified())
        return true;
    switch (ktDialogs().MessageBox("Do you want to save your changes?", "Save Changes", TktMsgButtons::YesNoCancel,
                                   TktMsgIcon::Question)) {
    case TktModalResult::No:
        return true;
    case TktModalResult::Yes:
        SaveAs();
        // Cancelling the save dialog, refusing to overwrite or a write error settled by a handler
        // all leave the flag set, which stops the caller's action.
        return !Modified();
    default:
        return false;
    }
}

void TktCustomFile_IO::OpenWithDialog()
{
    if (!QuerySaveChanges())
        return;
    const auto chosen = ktDialogs().OpenFileDialog({OpenDialogTitle(), Filter(), Directory_, std::string()});
    if (!chosen)
        return;
    // Set before OnOpen runs, so the handler already sees the new name and folder.
    SetFilename(*chosen);
    if (OnOpen)
        OnOpen(*this, *chosen);
    else
        Read();
}

void TktCustomFile_IO::NewFile()
{
    if (!QuerySaveChanges())
        return;
    if (Control_)
        Control_->SetLines(TStringList());
    // Without this reset the new text would be saved in the encoding of the previous file.
    ByteOrderMark_ = false;
    Windows1252_ = false;
    // An empty name has no slash, so the folder stays for the next dialog.
    SetFilename(std::string());
}

TAction_ktFile_IO::~TAction_ktFile_IO()
{
    if (Link_)
        Link_->RemoveFreeNotification(this);
}

void TAction_ktFile_IO::SetktFile_IO(TktCustomFile_IO* value)
{
    // Unregisters from the old component first, so that its destruction cannot clear a newer link.
    if (Link_)
        Link_->RemoveFreeNotification(this);
    Link_ = value;
    if (Link_)
        Link_->FreeNotification(this, [this] { Link_ = nullptr; });
}

TAction_ktFileOpen::TAction_ktFileOpen()
{
    Caption = "&Open...";
}

void TAction_ktFileOpen::DoExecute()
{
    // Needs a linked file component, as the pointer is used without a check.
    ktFile_IO()->OpenWithDialog();
}
