#pragma once
// The window's layout in its INI file: the column widths of each alias and
// table (a section "alias.table", a key per column), and the window's size,
// position and splitters in a section of their own. Saving rewrites only the
// sections written.

#include <optional>
#include <string>

class QSplitter;
class QWidget;
class TktINI_File;

namespace gui {
class TDBGrid;
}

class TLayoutStore {
public:
    static constexpr int FirstTreeWidth = 217; // the tree at the first start

    explicit TLayoutStore(TktINI_File& ini) : FIni(ini) {}

    void SaveColumnWidths(const gui::TDBGrid& grid, const std::string& section);
    // Stored widths apply as they are, down to 0; a column without one keeps its width.
    void ApplyColumnWidths(gui::TDBGrid& grid, const std::string& section) const;

    // Size and position at once (a position off every screen is not
    // restored); the splitters when ApplyTreeWidth and ApplyGridHeight come,
    // kept within bounds that leave every pane usable.
    void RestoreGeometry(QWidget& window);
    // Once the window has its size.
    void ApplyTreeWidth(QSplitter& splitter);
    // Each time the grid's page is shown: the stored height once.
    void ApplyGridHeight(QSplitter& splitter);
    // Saves only what was shown: nothing before the window showed, the
    // grid's height only once its page did (the stored one stays).
    void SaveGeometry(const QWidget& window, const QSplitter& tree, const QSplitter& grid);

private:
    TktINI_File& FIni;
    std::optional<int> FPendingTreeWidth = FirstTreeWidth;
    std::optional<int> FPendingGridHeight;
    bool FWindowShown = false;
    bool FGridShown = false;
};
