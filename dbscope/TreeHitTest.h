#pragma once
// What lies under a point of a tree widget: which node's row, and whether the
// point is on that node's expand button, its indentation, its caption, or to
// the right of the caption.

#include <QPoint>

class QTreeWidget;
class QTreeWidgetItem;

enum class THitTest { htNowhere, htOnIndent, htOnButton, htOnItem, htOnRight };

struct TTreeHit {
    QTreeWidgetItem* Node = nullptr; // the node of the row, nullptr below the last row
    THitTest Where = THitTest::htNowhere;
};

// `point` is in the tree's viewport coordinates (the tree's client area).
TTreeHit HitTest(const QTreeWidget& tree, const QPoint& point);
