/*
 * Keeps column widths and the window's geometry in the INI file. RestoreGeometry sets size and
 * position at once but holds the splitter sizes as pending, because they can only be fitted once
 * the panes are laid out; ApplyTreeWidth and ApplyGridHeight use them up later. Both also note
 * that their splitter was shown, and SaveGeometry relies on those notes to skip sizes that were
 * never real.
 */
#include "LayoutStore.h"

#include "DBGrid.h"
#include "ktINI_File.h"
#include "ktIniUpdate.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>

#include <algorithm>
#include <limits>
#include <utility>

namespace {

const char* const GeometrySection = "Dbscope Window";

// The least each pane keeps of a stored size, whatever the file holds.
struct TPaneBounds {
    int First;
    int Second;
};
constexpr TPaneBounds TreeBounds{60, 200};
constexpr TPaneBounds GridBounds{60, 40};

// Gives the first pane `size`, kept within the bounds, and the second the rest.
void SetFirstPane(QSplitter& splitter, int size, TPaneBounds bounds)
{
    // With a total of 1000 and TreeBounds, a stored 900 becomes 800 and leaves 200. With a total
    // of 200 the first pane gets its minimum of 60, the outer max keeping clamp's upper limit from
    // falling below the lower. Before layout the total is 0 and the size is bounded only from
    // below.
    const QList<int> sizes = splitter.sizes();
    const int total = sizes.value(0) + sizes.value(1);
    const int largest = total > 0 ? std::max(bounds.First, total - bounds.Second) : std::max(size, bounds.First);
    size = std::clamp(size, bounds.First, largest);
    splitter.setSizes({size, std::max(total - size, 1)});
}

} // namespace

void TLayoutStore::SaveColumnWidths(const gui::TDBGrid& grid, const std::string& section)
{
    ktUpdateIniFile(FIni, [&] {
        for (int column = 0; column < grid.ColumnCount(); ++column)
            FIni.WriteString(section, grid.ColumnFieldName(column).toStdString(),
                             std::to_string(grid.ColumnWidth(column)));
    });
}

void TLayoutStore::ApplyColumnWidths(gui::TDBGrid& grid, const std::string& section) const
{
    for (int column = 0; column < grid.ColumnCount(); ++column) {
        // A column without a stored width keeps its present one.
        const int width =
            FIni.ReadInteger(section, grid.ColumnFieldName(column).toStdString(), grid.ColumnWidth(column));
        grid.SetColumnWidth(column, std::max(width, 0));
    }
}

void TLayoutStore::RestoreGeometry(QWidget& window)
{
    TStringList keys;
    FIni.ReadSection(GeometrySection, keys);
    if (keys.Count() == 0)
        return;
    const auto read = [this](const char* key, int value) { return FIni.ReadInteger(GeometrySection, key, value); };
    const QRect frame(read("Left", window.x()), read("Top", window.y()), read("Width", window.width()),
                      read("Height", window.height()));
    window.resize(frame.size().expandedTo(window.minimumSizeHint()));
    // If the stored centre lies on no screen, for example after a monitor was unplugged, only the
    // size is restored.
    if (QGuiApplication::screenAt(frame.center()))
        window.move(frame.topLeft());
    // The pending width serves as the default, so it must still be set: this has to run before
    // ApplyTreeWidth empties it.
    FPendingTreeWidth = read("TreeWidth", *FPendingTreeWidth);
    constexpr int none = std::numeric_limits<int>::min();
    if (const int grid = read("GridHeight", none); grid != none)
        FPendingGridHeight = grid;
}

void TLayoutStore::ApplyTreeWidth(QSplitter& splitter)
{
    FWindowShown = true;
    // The exchange makes this happen once, so showing the window again does not undo a width the
    // user has dragged.
    if (FPendingTreeWidth)
        SetFirstPane(splitter, *std::exchange(FPendingTreeWidth, std::nullopt), TreeBounds);
}

void TLayoutStore::ApplyGridHeight(QSplitter& splitter)
{
    FGridShown = true;
    if (FPendingGridHeight)
        SetFirstPane(splitter, *std::exchange(FPendingGridHeight, std::nullopt), GridBounds);
}

void TLayoutStore::SaveGeometry(const QWidget& window, const QSplitter& tree, const QSplitter& grid)
{
    if (!FWindowShown)
        return;
    const std::pair<const char*, int> values[] = {
        {"Left", window.x()},
        {"Top", window.y()},
        {"Width", window.width()},
        {"Height", window.height()},
        {"TreeWidth", tree.sizes().value(0)},
    };
    ktUpdateIniFile(FIni, [&] {
        for (const auto& [key, value] : values)
            FIni.WriteString(GeometrySection, key, std::to_string(value));
        // If the grid was never shown, the height already in the file stays.
        if (FGridShown)
            FIni.WriteString(GeometrySection, "GridHeight", std::to_string(grid.sizes().value(0)));
    });
}
