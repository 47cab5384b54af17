#include "shot_support.h"

#include "Application.h"
#include "Dbscope_frm.h"
#include "Display.h"
#include "ErrorBox.h"
#include "Firebird_Location_DM.h"
#include "ktProcess.h"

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
    if (argc != argumentCount + 1) {
        std::fprintf(stderr, "usage: %s %s\n", driver, usage);
        return 2;
    }
    if (!gui::DisplayAvailable(argc, argv)) {
        gui::ReportNoDisplay(driver);
        return 2;
    }
    ktSetCommandLine({"dbscope", "/ini", argv[1]});
    gui::SetErrorSink(gui::WriteErrorToStandardError);
    int status;
    {
        gui::TApplication app(argc, argv);
        app.SetTitle(QStringLiteral("Dbscope"));
        status = shoot();
    }
    FreeFirebird_Location();
    return status;
}

} // namespace shot
