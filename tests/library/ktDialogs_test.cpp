/*
 * Checks the exchangeable dialog layer through which library code asks its questions. A console
 * version answers without waiting, and a scripted version replays queued answers and records the
 * calls. A scope object puts one of them behind ktDialogs() and brings back the previous one when
 * it ends. Answers must be queued before the code under test asks.
 */
#include <gtest/gtest.h>

#include "ktDialogs.h"
#include "ktScriptedDialogs.h"

namespace {

TEST(ktDialogs, ConsoleDefaultNeverWaitsAndPicksTheSafeAnswer)
{
    TktConsoleDialogs console;
    ::testing::internal::CaptureStderr();
    EXPECT_EQ(console.OpenFileDialog({"Open", "*.ini|*.ini", "/tmp/", ""}), std::nullopt);
    EXPECT_EQ(console.SaveFileDialog({"Save", "", "/tmp/", "a.txt"}), std::nullopt);
    EXPECT_EQ(console.MessageBox("Command line options:\r\n", "", TktMsgButtons::OK, TktMsgIcon::None),
              TktModalResult::OK);
    // The answer is the one that commits to nothing: Cancel where the buttons offer it, otherwise
    // No. An unattended run thus cannot agree to a question.
    EXPECT_EQ(console.MessageBox("Do you want to save your changes?", "Save Changes", TktMsgButtons::YesNoCancel,
                                 TktMsgIcon::Question),
              TktModalResult::Cancel);
    EXPECT_EQ(console.MessageBox("Really?", "", TktMsgButtons::YesNo, TktMsgIcon::Question), TktModalResult::No);
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("Command line options:\n"), std::string::npos) << err;
    EXPECT_NE(err.find("Save Changes: Do you want to save your changes?"), std::string::npos) << err;
    // The first message was passed with CR LF, but only the LF may reach the error output.
    EXPECT_EQ(err.find('\r'), std::string::npos);
}

TEST(ktDialogs, ScopeInstallsAndRestores)
{
    TktDialogs& before = ktDialogs();
    TktScriptedDialogs scripted;
    {
        TktDialogsScope scope(scripted);
        EXPECT_EQ(&ktDialogs(), &scripted);
        // The call goes through the global accessor, so its record in scripted shows that the
        // scope redirected it.
        ktDialogs().ShowMessage("hello");
    }
    EXPECT_EQ(&ktDialogs(), &before);
    ASSERT_EQ(scripted.Calls.size(), 1u);
    EXPECT_EQ(scripted.Calls[0].Text, "hello");
    EXPECT_EQ(scripted.Calls[0].Buttons, TktMsgButtons::OK);
}

TEST(ktDialogs, TerminateRequestSetsFlagAndTellsTheDialogs)
{
    TktScriptedDialogs scripted;
    TktDialogsScope scope(scripted);
    // The request flag is kept outside the dialogs object and would carry over between tests, so
    // it is cleared before and after.
    ktClearTerminateRequest();
    EXPECT_FALSE(ktTerminateRequested());
    ktRequestTerminate();
    EXPECT_TRUE(ktTerminateRequested());
    EXPECT_EQ(scripted.TerminateCount, 1);
    ktClearTerminateRequest();
}

TEST(TktScriptedDialogs, AnswersInOrderAndRefusesUnscriptedQuestions)
{
    TktScriptedDialogs scripted;
    scripted.QueueOpenFile("/tmp/a.ini");
    scripted.QueueOpenFile(std::nullopt);
    scripted.QueueAnswer(TktModalResult::No);
    EXPECT_EQ(scripted.OpenFileDialog({"T", "", "", ""}), "/tmp/a.ini");
    EXPECT_EQ(scripted.OpenFileDialog({"T", "", "", ""}), std::nullopt);
    EXPECT_EQ(scripted.MessageBox("q", "c", TktMsgButtons::YesNoCancel, TktMsgIcon::Question), TktModalResult::No);
    EXPECT_TRUE(scripted.AllAnswersUsed());
    EXPECT_THROW(scripted.SaveFileDialog({"S", "", "", ""}), std::logic_error);
    EXPECT_THROW(scripted.MessageBox("q", "c", TktMsgButtons::YesNo, TktMsgIcon::Question), std::logic_error);
    // Refused questions are recorded before they throw: three answered calls and two refused ones
    // make five.
    EXPECT_EQ(scripted.Calls.size(), 5u);
}

} // namespace
