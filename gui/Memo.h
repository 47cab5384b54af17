#pragma once
// A multi-line plain text box that the library's components can read and
// write as a text control (lines and modified flag).

#include "ktTextControl.h"

#include <QPlainTextEdit>

#include <string>

namespace gui {

class TMemo : public QPlainTextEdit, public TktTextControl {
public:
    explicit TMemo(QWidget* parent = nullptr);

    TStringList Lines() const override;
    void SetLines(const TStringList& lines) override;
    bool Modified() const override;
    void SetModified(bool modified) override;

    // The whole text, lines joined by CR LF (no line end added after the last).
    std::string Text() const;
    void SetText(const std::string& text);
};

} // namespace gui
