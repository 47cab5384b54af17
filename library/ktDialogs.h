#pragma once
// The dialogs and message boxes the components need. A windowed program
// installs a Qt implementation, a program without a display keeps the
// default one (messages to standard error, questions answered with Cancel),
// tests install a TktScriptedDialogs.

#include <optional>
#include <string>

enum class TktMsgButtons { OK, OKCancel, YesNo, YesNoCancel };
enum class TktMsgIcon { None, Information, Question, Warning, Error };
enum class TktModalResult { OK, Cancel, Yes, No };

// An open or save file dialog. Filter is in the form
// "Text files (*.txt)|*.txt|All|*.*" (description|patterns pairs, patterns
// separated by ";"). Both dialogs: read-only box hidden, path must exist,
// resizable; the open dialog only accepts an existing file, the save dialog
// also a new name.
struct TktFileDialogRequest {
    std::string Title;
    std::string Filter;
    std::string InitialDir;
    std::string FileName;   // proposed name, may be empty
};

class TktDialogs {
public:
    virtual ~TktDialogs() = default;

    // The chosen path, or nothing when cancelled.
    virtual std::optional<std::string> OpenFileDialog(const TktFileDialogRequest& request) = 0;
    virtual std::optional<std::string> SaveFileDialog(const TktFileDialogRequest& request) = 0;
    // An empty caption means the application's title.
    virtual TktModalResult MessageBox(const std::string& text, const std::string& caption,
                                      TktMsgButtons buttons, TktMsgIcon icon) = 0;
    // The program is to end as soon as its start-up is over. Called after
    // ktRequestTerminate has set the process-wide flag.
    virtual void Terminate() {}

    // A plain message box: the text and an OK button.
    void ShowMessage(const std::string& text);
};

// The installed implementation (the standard-error one when none is).
TktDialogs& ktDialogs();
// Installs dialogs (not owned; nullptr restores the default) and returns the
// previous one.
TktDialogs* ktSetDialogs(TktDialogs* dialogs);

// Installs dialogs for the life of the guard.
class TktDialogsScope {
public:
    explicit TktDialogsScope(TktDialogs& dialogs) : Previous_(ktSetDialogs(&dialogs)) {}
    ~TktDialogsScope() { ktSetDialogs(Previous_); }
    TktDialogsScope(const TktDialogsScope&) = delete;
    TktDialogsScope& operator=(const TktDialogsScope&) = delete;

private:
    TktDialogs* Previous_;
};

// Asks the program to end once its start-up is over: sets a process-wide
// flag and calls ktDialogs().Terminate(). Programs check the flag after
// creating their windows (before running the event loop) and end then.
void ktRequestTerminate();
bool ktTerminateRequested();
void ktClearTerminateRequest();

// The default implementation: writes messages to standard error, cancels
// file dialogs and answers questions with Cancel (No when there is no
// Cancel button), so an unattended run never waits for anyone.
class TktConsoleDialogs : public TktDialogs {
public:
    std::optional<std::string> OpenFileDialog(const TktFileDialogRequest& request) override;
    std::optional<std::string> SaveFileDialog(const TktFileDialogRequest& request) override;
    TktModalResult MessageBox(const std::string& text, const std::string& caption,
                              TktMsgButtons buttons, TktMsgIcon icon) override;
};
