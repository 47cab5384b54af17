/*
 * Gives the screenshot drivers a common start, a way to click tree nodes and a way to save the
 * window's picture. Run() comes first: it stores the name that Failed() prints and passes shoot on
 * to RunWindowDriver(). ClickNode() and SaveWindowPicture() are for use inside shoot, on a window
 * already shown.
 */
#include "shot_support.h"

#include "Dbscope_frm.h"
#include "window_driver.h"

#include <QScreen>
#include <QTest>

#include <cstdio>

namespace shot {
namespace {

const char* Driver = "dbscope driver";

} // namespace

int Failed(const char* why)
{
    std::fprintf(stderr, "%s: %s\n", Driver, why);
    return 1;
}

void ClickNode(TForm1& form, QTreeWidgetItem* node)
{
    const QRect cell = form.TreeView1->visualItemRect(node);
    const QPoint point(cell.left() + 6, cell.center().y());
    QMouseEvent move(QEvent::MouseMove, point, form.TreeView1->viewport()->mapToGlobal(point), Qt::NoButton,
                     Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(form.TreeView1->viewport(), &move);
    QTest::mouseClick(form.TreeView1->viewport(), Qt::LeftButton, {}, point);
}

bool SaveWindowPicture(const QWidget& window, const char* path)
{
    QTest::qWait(500);
    const QRect frame = window.frameGeometry();
    return window.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(path);
}

int Run(int argc, char** argv, const char* driver, const char* usage, int argumentCount,
        const std::function<int()>& shoot)
{
    Driver = driver;
    // argc counts the program's name as well: three arguments make argc 4. argv[1] is read only
    // when the count fits.
    const bool fit = argc == argumentCount + 1;
    return RunWindowDriver(argc, argv, {driver, usage, fit, "dbscope", fit ? argv[1] : "", "Dbscope"}, shoot);
}

} // namespace shot
