#include "LayoutStore.h"

#include "DBGrid.h"
#include "ktINI_File.h"

#include <QGuiApplication>
#include <QScreen>
#include <QSplitter>

#include <algorithm>
#include <utility>

namespace {

const char* const GeometrySection = "Dbscope Window";

// The least the tree and the grid keep, and what the panes beside them keep.
constexpr int MinTreeWidth = 80;
constexpr int MinPageWidth = 200;
constexpr int MinGridHeight = 60;
constexpr int MinFieldViewHeight = 40;

// Gives the first pane `size`, kept between `least` and what leaves the
// second pane `rest`, and the second pane the remainder.
void SetFirstPane(QSplitter& splitter, int size, int least, int rest)
{
    const QList<int> sizes = splitter.sizes();
    const int total = sizes.value(0) + sizes.value(1);
    size = std::clamp(size, least, std::max(least, total - rest));
    splitter.setSizes({size, std::max(total - size, 1)});
}

} // namespace

void TLayoutStore::SaveColumnWidths(const gui::TDBGrid& grid, const std::string& section)
{
    for (int column = 0; column < grid.ColumnCount(); ++column)
        FIni.WriteString(section, grid.ColumnFieldName(column).toStdString(), std::to_string(grid.ColumnWidth(column)));
    FIni.SetWriteMode(ktWM_AddSection);
    FIni.Save();
}

void TLayoutStore::ApplyColumnWidths(gui::TDBGrid& grid, const std::string& section) const
{
    for (int column = 0; column < grid.ColumnCount(); ++column) {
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
    QSize size = frame.size().expandedTo(window.minimumSizeHint());
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        size = size.boundedTo(screen->availableGeometry().size());
    window.resize(size);
    if (QGuiApplication::screenAt(frame.center()))
        window.move(frame.topLeft());
    FPendingTreeWidth = read("TreeWidth", -1);
    FPendingGridHeight = read("GridHeight", -1);
}

void TLayoutStore::ApplyTreeWidth(QSplitter& splitter)
{
    FWindowShown = true;
    if (FPendingTreeWidth >= 0)
        SetFirstPane(splitter, std::exchange(FPendingTreeWidth, -1), MinTreeWidth, MinPageWidth);
}

void TLayoutStore::ApplyGridHeight(QSplitter& splitter)
{
    FGridShown = true;
    if (FPendingGridHeight < 0)
        return;
    const QList<int> sizes = splitter.sizes();
    const int least = std::max(MinGridHeight, (sizes.value(0) + sizes.value(1)) / 4);
    SetFirstPane(splitter, std::exchange(FPendingGridHeight, -1), least, MinFieldViewHeight);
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
    for (const auto& [key, value] : values)
        FIni.WriteString(GeometrySection, key, std::to_string(value));
    if (FGridShown)
        FIni.WriteString(GeometrySection, "GridHeight", std::to_string(grid.sizes().value(0)));
    FIni.SetWriteMode(ktWM_AddSection);
    FIni.Save();
}
