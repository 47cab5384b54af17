// Drives Dbscope's real window for a screenshot under a virtual display: the
// first table of the first alias, sorted descending by its second column,
// filtered by a text typed into the filter bar, with its rows counted.
//
//   dbscope_filter_shot ALIASFILE FILTER SHOT.png   (ALIASFILE as an absolute path)
#include "shot_support.h"

#include "Dbscope_frm.h"

#include <QHeaderView>
#include <QTest>

#include <cstdio>

namespace {

void ClickTitle(TForm1& form, int column)
{
    QHeaderView* header = form.DBGrid1->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
}

int Shoot(const QString& filter, const char* picture)
{
    TChild_DataModule session(TSessionProgram::Dbscope);
    TForm1 form(session);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return shot::Failed("the window did not show");
    QTreeWidgetItem* alias = form.TreeView1->topLevelItem(0)->child(0);
    form.TreeView1->setCurrentItem(alias);
    if (!alias || alias->childCount() == 0) {
        std::printf("status: %s\n", form.StatusBar1->currentMessage().toLocal8Bit().constData());
        return shot::Failed("the first alias shows no table");
    }
    form.TreeView1->setCurrentItem(alias->child(0));
    ClickTitle(form, 1);
    ClickTitle(form, 1);
    form.activateWindow();
    QTest::keyClick(form.DBGrid1, Qt::Key_F, Qt::ControlModifier);
    QTest::keyClicks(form.Filter_Edit, filter);
    if (!QTest::qWaitFor([&] { return !form.FilterTimer->isActive() && !form.FilterRunning(); }))
        return shot::Failed("the filter did not apply");
    QTest::keyClick(form.Filter_Edit, Qt::Key_F6);
    if (!QTest::qWaitFor([&] { return !form.RowCounter1->Running(); }, 30000))
        return shot::Failed("the count did not end");
    if (!shot::SaveWindowPicture(form, picture))
        return shot::Failed("the picture could not be saved");
    std::printf("rows: %s\nstatus: %s\n", form.RowCount_Label->text().toLocal8Bit().constData(),
                form.StatusBar1->currentMessage().toLocal8Bit().constData());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return shot::Run(argc, argv, "dbscope_filter_shot", "ALIASFILE FILTER SHOT.png", 3, [&] { return Shoot(QString::fromLocal8Bit(argv[2]), argv[3]); });
}
