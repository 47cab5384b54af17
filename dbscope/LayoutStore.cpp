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

// Gives the first pane `size`, the second the rest.
void SetFirstPane(QSplitter& splitter, int size)
{
    const QList<int> sizes = splitter.sizes();
    splitter.setSizes({size, std::max(sizes.value(0) + sizes.value(1) - size, 1)});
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
    window.resize(frame.size().expandedTo(window.minimumSizeHint()));
    if (QGuiApplication::screenAt(frame.center()))
        window.move(frame.topLeft());
    FPendingTreeWidth = read("TreeWidth", -1);
    FPendingGridHeight = read("GridHeight", -1);
}

void TLayoutStore::ApplyTreeWidth(QSplitter& splitter)
{
    FWindowShown = true;
    if (FPendingTreeWidth >= 0)
        SetFirstPane(splitter, std::exchange(FPendingTreeWidth, -1));
}

void TLayoutStore::ApplyGridHeight(QSplitter& splitter)
{
    FGridShown = true;
    if (FPendingGridHeight >= 0)
        SetFirstPane(splitter, std::exchange(FPendingGridHeight, -1));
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
