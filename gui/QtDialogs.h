#pragma once
// The library's dialogs and message boxes shown with Qt. The application
// object installs one for its lifetime.

#include "ktDialogs.h"

#include <QStringList>

#include <optional>
#include <string>

namespace gui {

// A library filter ("Text files (*.txt)|*.txt|All files (*.*)|*.*") in Qt's
// form, one entry per description|patterns pair: the description without
// its own parenthesised patterns, then the patterns that really apply
// ("Text files (*.txt)", "All files (*)"). "*.*" means every file.
QStringList QtNameFilters(const std::string& filter);

class TQtDialogs : public TktDialogs {
public:
    std::optional<std::string> OpenFileDialog(const TktFileDialogRequest& request) override;
    std::optional<std::string> SaveFileDialog(const TktFileDialogRequest& request) override;
    TktModalResult MessageBox(const std::string& text, const std::string& caption, TktMsgButtons buttons,
                              TktMsgIcon icon) override;
    // Ends the message loop as soon as it runs (at once when it already does).
    void Terminate() override;
};

} // namespace gui
