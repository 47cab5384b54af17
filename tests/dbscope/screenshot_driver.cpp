// Drives Dbscope's real window for a screenshot: selects both aliases of the
// alias file (which lists their tables), shows the first table of the first
// alias sorted by its second column, puts that column's value of the second
// row in the field view, and saves a picture of the screen.
//
//   dbscope_screenshot ALIASFILE SCREENSHOT.png
#include "Application.h"
#include "Dbscope_frm.h"
#include "Display.h"
#include "ErrorBox.h"
#include "Firebird_Location_DM.h"
#include "ktProcess.h"

#include <QHeaderView>
#include <QScreen>
#include <QTest>

#include <cstdio>

namespace {

int Failed(const char* why)
{
    std::fprintf(stderr, "dbscope_screenshot: %s\n", why);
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

int Shoot(const char* screenshot)
{
    TChild_DataModule session(TSessionProgram::Dbscope);
    TForm1 form(session);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return Failed("the window did not show");
    QTreeWidgetItem* root = form.TreeView1->topLevelItem(0);
    if (root->childCount() < 2)
        return Failed("the alias file lists fewer than two aliases");
    ClickNode(form, root->child(1));
    ClickNode(form, root->child(0));
    if (root->child(0)->childCount() == 0)
        return Failed("the first alias shows no tables");
    ClickNode(form, root->child(0)->child(0));
    QHeaderView* header = form.DBGrid1->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    QTest::mouseClick(form.DBGrid1->viewport(), Qt::LeftButton, {},
                      form.DBGrid1->visualRect(form.DBGrid1->model()->index(1, 1)).center());
    QTest::qWait(500);
    const QRect frame = form.frameGeometry();
    if (!form.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(screenshot))
        return Failed("the picture could not be saved");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fputs("usage: dbscope_screenshot ALIASFILE SCREENSHOT.png\n", stderr);
        return 2;
    }
    if (!gui::DisplayAvailable(argc, argv)) {
        gui::ReportNoDisplay("dbscope_screenshot");
        return 2;
    }
    ktSetCommandLine({"dbscope", "/ini", argv[1]});
    gui::SetErrorSink(gui::WriteErrorToStandardError);
    int status;
    {
        gui::TApplication app(argc, argv);
        app.SetTitle(QStringLiteral("Dbscope"));
        status = Shoot(argv[2]);
    }
    FreeFirebird_Location();
    return status;
}
