#pragma once
// Dialogs for tests: answers are queued in advance and every call is
// recorded. A file dialog or question with no queued answer throws
// std::logic_error; a message box with only an OK button answers OK.

#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "ktDialogs.h"

class TktScriptedDialogs : public TktDialogs {
public:
    enum class Kind { OpenFile, SaveFile, Message };

    struct Call {
        Kind CallKind;
        TktFileDialogRequest Request;   // file dialogs
        std::string Text;               // message boxes
        std::string Caption;
        TktMsgButtons Buttons = TktMsgButtons::OK;
        TktMsgIcon Icon = TktMsgIcon::None;
    };

    // nullopt: the dialog is cancelled.
    void QueueOpenFile(std::optional<std::string> answer) { OpenAnswers_.push_back(std::move(answer)); }
    void QueueSaveFile(std::optional<std::string> answer) { SaveAnswers_.push_back(std::move(answer)); }
    void QueueAnswer(TktModalResult answer) { MessageAnswers_.push_back(answer); }

    std::optional<std::string> OpenFileDialog(const TktFileDialogRequest& request) override;
    std::optional<std::string> SaveFileDialog(const TktFileDialogRequest& request) override;
    TktModalResult MessageBox(const std::string& text, const std::string& caption,
                              TktMsgButtons buttons, TktMsgIcon icon) override;
    void Terminate() override { ++TerminateCount; }

    std::vector<Call> Calls;
    int TerminateCount = 0;

    // Queued answers not used yet.
    bool AllAnswersUsed() const;

private:
    std::deque<std::optional<std::string>> OpenAnswers_;
    std::deque<std::optional<std::string>> SaveAnswers_;
    std::deque<TktModalResult> MessageAnswers_;
};
