/*
 * Stands in for the user by handing out answers from three queues, one per kind of dialog, first
 * in first out. Each dialog method records its call and then lets TakeAnswer remove the oldest
 * answer from its queue.
 */
#include "ktScriptedDialogs.h"

#include <stdexcept>

namespace {

template <typename T>
T TakeAnswer(std::deque<T>& answers, const std::string& what)
{
    if (answers.empty())
        throw std::logic_error("No answer queued for " + what);
    T answer = std::move(answers.front());
    answers.pop_front();
    return answer;
}

} // namespace

std::optional<std::string> TktScriptedDialogs::OpenFileDialog(const TktFileDialogRequest& request)
{
    // Recorded before the answer is taken, so a call that throws is in Calls as well.
    Calls.push_back({Kind::OpenFile, request, {}, {}, TktMsgButtons::OK, TktMsgIcon::None});
    return TakeAnswer(OpenAnswers_, "the open dialog \"" + request.Title + "\"");
}

std::optional<std::string> TktScriptedDialogs::SaveFileDialog(const TktFileDialogRequest& request)
{
    Calls.push_back({Kind::SaveFile, request, {}, {}, TktMsgButtons::OK, TktMsgIcon::None});
    return TakeAnswer(SaveAnswers_, "the save dialog \"" + request.Title + "\"");
}

TktModalResult TktScriptedDialogs::MessageBox(const std::string& text, const std::string& caption,
                                              TktMsgButtons buttons, TktMsgIcon icon)
{
    Calls.push_back({Kind::Message, {}, text, caption, buttons, icon});
    // A queued answer goes to an OK box too, so it is no longer there for a later question.
    if (buttons == TktMsgButtons::OK && MessageAnswers_.empty())
        return TktModalResult::OK;
    return TakeAnswer(MessageAnswers_, "the message \"" + text + "\"");
}

bool TktScriptedDialogs::AllAnswersUsed() const
{
    return OpenAnswers_.empty() && SaveAnswers_.empty() && MessageAnswers_.empty();
}
