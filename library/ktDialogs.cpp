/*
 * Sends message boxes and file dialogs to whichever implementation is installed, and falls back to
 * a console one while the installed pointer is null. That pointer and the terminate flag are
 * process-wide state held in function-local statics, so other files' static initialisers can use
 * them too. Asking for termination raises the flag and then tells the current implementation.
 */
#include "ktDialogs.h"

#include <iostream>

namespace {

TktDialogs*& InstalledDialogs()
{
    static TktDialogs* dialogs = nullptr;
    return dialogs;
}

bool& TerminateFlag()
{
    static bool flag = false;
    return flag;
}

std::string WithoutCarriageReturns(const std::string& text)
{
    std::string result;
    for (char c : text)
        if (c != '\r')
            result += c;
    return result;
}

} // namespace

void TktDialogs::ShowMessage(const std::string& text)
{
    MessageBox(text, std::string(), TktMsgButtons::OK, TktMsgIcon::None);
}

TktDialogs& ktDialogs()
{
    static TktConsoleDialogs console;
    // Looked up on each call, so a reference kept across ktSetDialogs may still name the earlier
    // implementation.
    TktDialogs* installed = InstalledDialogs();
    return installed ? *installed : console;
}

TktDialogs* ktSetDialogs(TktDialogs* dialogs)
{
    TktDialogs* previous = InstalledDialogs();
    InstalledDialogs() = dialogs;
    return previous;
}

void ktRequestTerminate()
{
    TerminateFlag() = true;
    ktDialogs().Terminate();
}

bool ktTerminateRequested()
{
    return TerminateFlag();
}

void ktClearTerminateRequest()
{
    TerminateFlag() = false;
}

std::optional<std::string> TktConsoleDialogs::OpenFileDialog(const TktFileDialogRequest& request)
{
    std::cerr << "No display for the dialog \"" << request.Title << "\": cancelled\n";
    return std::nullopt;
}

std::optional<std::string> TktConsoleDialogs::SaveFileDialog(const TktFileDialogRequest& request)
{
    std::cerr << "No display for the dialog \"" << request.Title << "\": cancelled\n";
    return std::nullopt;
}

TktModalResult TktConsoleDialogs::MessageBox(const std::string& text, const std::string& caption,
                                             TktMsgButtons buttons, TktMsgIcon)
{
    if (!caption.empty())
        std::cerr << caption << ": ";
    // Text with CR LF line ends prints as plain lines: "a\r\nb" goes out as "a\nb".
    std::cerr << WithoutCarriageReturns(text) << '\n';
    switch (buttons) {
    case TktMsgButtons::OK:
        return TktModalResult::OK;
    case TktMsgButtons::YesNo:
        return TktModalResult::No;
    case TktMsgButtons::OKCancel:
    case TktMsgButtons::YesNoCancel:
        // Both sets have a Cancel button, so they share the answer after the switch.
        break;
    }
    return TktModalResult::Cancel;
}
