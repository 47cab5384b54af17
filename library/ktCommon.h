#pragma once
// Text routines: positions are 1-based, 0 means "not found"; an empty search
// text is never found; case-insensitive means ASCII letters only. None of
// them throws. Also the Exit action.

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "TStringList.h"
#include "ktComponent.h"

// Tokens of text split at any character of delimiters; runs of delimiters
// count as one, tokens are not trimmed. The caller owns the list.
std::unique_ptr<TStringList> Parse_kt(std::string_view text, std::string_view delimiters);
std::string Between_kt(std::string_view text, std::string_view openMark, std::string_view closeMark,
                       bool caseSensitive);
std::string CopyRange_kt(std::string_view text, int fromPos, int toPos);
int PosFrom_kt(std::string_view text, std::string_view sub, int fromPos, bool caseSensitive);
std::string Left_kt(std::string_view text, int count);
std::string Before_kt(std::string_view text, std::string_view sub, bool caseSensitive);
std::string After_kt(std::string_view text, std::string_view sub, bool caseSensitive);
std::string Unquote_kt(std::string_view text);

// Helpers shared by the library (ASCII only).
std::string Trim_kt(std::string_view text);          // drops leading/trailing codes <= 32
std::string UpperCase_kt(std::string_view text);
bool SameText_kt(std::string_view a, std::string_view b);

// A command that a menu item or button may run.
class TktAction : public TktComponent {
public:
    std::string Caption;
    // Whether the action offers itself for execution.
    virtual bool Enabled() const { return true; }
    // Runs the action when it is enabled; returns whether it ran.
    bool Execute();

protected:
    virtual void DoExecute() = 0;
};

// "E&xit": closes its owner (the window that holds it) through closeOwner.
class TAction_ktFileExit : public TktAction {
public:
    explicit TAction_ktFileExit(std::function<void()> closeOwner = {});

protected:
    void DoExecute() override;

private:
    std::function<void()> CloseOwner_;
};
