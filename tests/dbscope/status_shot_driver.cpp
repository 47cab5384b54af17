// Drives Dbscope's real window for two screenshots under a virtual display:
// the table NUMS of the alias "numbers" scrolled to its last rows, then the
// window after a click on the alias "broken", whose database cannot be opened.
//
//   dbscope_status_shot ALIASFILE NUMBERS.png BROKEN.png
#include "Application.h"
#include "Dbscope_frm.h"
#include "Display.h"
#include "ErrorBox.h"
#include "Firebird_Location_DM.h"
#include "ktProcess.h"

#include <QScreen>
#include <QTest>

#include <cstdio>

namespace {

int Failed(const char* why)
{
    std::fprintf(stderr, "dbscope_status_shot: %s\n", why);
    return 1;
}

QTreeWidgetItem* Child(QTreeWidgetItem* parent, const QString& caption)
{
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == caption)
            return parent->child(i);
    return nullptr;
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

bool Grab(TForm1& form, const char* file)
{
    QTest::qWait(500);
    const QRect frame = form.frameGeometry();
    return form.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(file);
}

int Shoot(const char* numbersShot, const char* brokenShot)
{
    TChild_DataModule session(TSessionProgram::Dbscope);
    TForm1 form(session);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return Failed("the window did not show");
    QTreeWidgetItem* root = form.TreeView1->topLevelItem(0);
    QTreeWidgetItem* numbers = Child(root, QStringLiteral("numbers"));
    ClickNode(form, numbers);
    QTreeWidgetItem* table = Child(numbers, QStringLiteral("NUMS"));
    if (!table)
        return Failed("the alias numbers shows no table NUMS");
    ClickNode(form, table);
    form.DBGrid1->scrollToBottom();
    QTest::mouseClick(form.DBGrid1->viewport(), Qt::LeftButton, {},
                      form.DBGrid1->visualRect(form.DBGrid1->model()->index(form.DBGrid1->model()->rowCount() - 1, 2))
                          .center());
    if (!Grab(form, numbersShot))
        return Failed("the first picture could not be saved");
    ClickNode(form, Child(root, QStringLiteral("broken")));
    if (!Grab(form, brokenShot))
        return Failed("the second picture could not be saved");
    std::printf("status line: %s\n", form.StatusBar1->currentMessage().toLocal8Bit().constData());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: dbscope_status_shot ALIASFILE NUMBERS.png BROKEN.png\n", stderr);
        return 2;
    }
    if (!gui::DisplayAvailable(argc, argv)) {
        gui::ReportNoDisplay("dbscope_status_shot");
        return 2;
    }
    ktSetCommandLine({"dbscope", "/ini", argv[1]});
    gui::SetErrorSink(gui::WriteErrorToStandardError);
    int status;
    {
        gui::TApplication app(argc, argv);
        app.SetTitle(QStringLiteral("Dbscope"));
        status = Shoot(argv[2], argv[3]);
    }
    FreeFirebird_Location();
    return status;
}
