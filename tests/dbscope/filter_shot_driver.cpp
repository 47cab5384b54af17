// Drives Dbscope's real window for a screenshot under a virtual display: the
// first table of the first alias, sorted descending by its second column,
// filtered by a text typed into the filter bar, with its rows counted.
//
//   dbscope_filter_shot ALIASFILE FILTER SHOT.png   (ALIASFILE as an absolute path)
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
    std::fprintf(stderr, "dbscope_filter_shot: %s\n", why);
    return 1;
}

void ClickTitle(TForm1& form, int column)
{
    QHeaderView* header = form.DBGrid1->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
}

int Shoot(const QString& filter, const char* shot)
{
    TChild_DataModule session(TSessionProgram::Dbscope);
    TForm1 form(session);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return Failed("the window did not show");
    QTreeWidgetItem* alias = form.TreeView1->topLevelItem(0)->child(0);
    form.TreeView1->setCurrentItem(alias);
    if (!alias || alias->childCount() == 0) {
        std::printf("status: %s\n", form.StatusBar1->currentMessage().toLocal8Bit().constData());
        return Failed("the first alias shows no table");
    }
    form.TreeView1->setCurrentItem(alias->child(0));
    ClickTitle(form, 1);
    ClickTitle(form, 1);
    form.activateWindow();
    QTest::keyClick(form.DBGrid1, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(form.Filter_Edit, filter);
    if (!QTest::qWaitFor([&] { return !form.FilterTimer->isActive(); }))
        return Failed("the filter did not apply");
    QTest::keyClick(form.Filter_Edit, Qt::Key_F6);
    if (!QTest::qWaitFor([&] { return !form.RowCounter1->Running(); }, 30000))
        return Failed("the count did not end");
    QTest::qWait(500);
    const QRect frame = form.frameGeometry();
    if (!form.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(shot))
        return Failed("the picture could not be saved");
    std::printf("rows: %s\nstatus: %s\n", form.RowCount_Label->text().toLocal8Bit().constData(),
                form.StatusBar1->currentMessage().toLocal8Bit().constData());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fputs("usage: dbscope_filter_shot ALIASFILE FILTER SHOT.png\n", stderr);
        return 2;
    }
    if (!gui::DisplayAvailable(argc, argv)) {
        gui::ReportNoDisplay("dbscope_filter_shot");
        return 2;
    }
    ktSetCommandLine({"dbscope", "/ini", argv[1]});
    gui::SetErrorSink(gui::WriteErrorToStandardError);
    int status;
    {
        gui::TApplication app(argc, argv);
        app.SetTitle(QStringLiteral("Dbscope"));
        status = Shoot(QString::fromLocal8Bit(argv[2]), argv[3]);
    }
    FreeFirebird_Location();
    return status;
}
