#pragma once
// A memo-like text control as the file component sees it: its lines and
// its modified flag. A window binds a real text box to this interface.

#include "TStringList.h"
#include "ktComponent.h"

class TktTextControl : public TktComponent {
public:
    virtual TStringList Lines() const = 0;
    virtual void SetLines(const TStringList& lines) = 0;
    virtual bool Modified() const = 0;
    virtual void SetModified(bool modified) = 0;
};

// A text control without a window: the lines in memory.
class TktMemoryTextControl : public TktTextControl {
public:
    TStringList Lines() const override { return Lines_; }
    void SetLines(const TStringList& lines) override { Lines_ = lines; }
    bool Modified() const override { return Modified_; }
    void SetModified(bool modified) override { Modified_ = modified; }

private:
    TStringList Lines_;
    bool Modified_ = false;
};
