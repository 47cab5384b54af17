#include "TreeHitTest.h"

#include <QStyle>
#include <QTreeWidget>

namespace {

bool ShowsButton(const QTreeWidgetItem& node)
{
    return node.childCount() > 0 || node.childIndicatorPolicy() == QTreeWidgetItem::ShowIndicator;
}

// The width of the node's caption as the tree draws it, margins included.
int CaptionWidth(const QTreeWidget& tree, const QTreeWidgetItem& node)
{
    const int margin = tree.style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, &tree) + 1;
    return QFontMetrics(node.font(0)).horizontalAdvance(node.text(0)) + 2 * margin;
}

} // namespace

TTreeHit HitTest(const QTreeWidget& tree, const QPoint& point)
{
    QTreeWidgetItem* node = tree.itemAt(point);
    if (!node)
        return {};
    // The caption's cell starts after the node's indentation; the button fills
    // the last indentation step before it.
    const QRect cell = tree.visualItemRect(node);
    const int buttonLeft = cell.left() - tree.indentation();
    if (point.x() < buttonLeft)
        return {node, THitTest::htOnIndent};
    if (point.x() < cell.left())
        return {node, ShowsButton(*node) ? THitTest::htOnButton : THitTest::htOnIndent};
    if (point.x() < cell.left() + CaptionWidth(tree, *node))
        return {node, THitTest::htOnItem};
    return {node, THitTest::htOnRight};
}
