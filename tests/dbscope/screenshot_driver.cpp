// Drives Dbscope's real window for a screenshot: selects both aliases of the
// alias file (which lists their tables), shows the first table of the first
// alias sorted by its second column, puts that column's value of the second
// row in the field view, and saves a picture of the screen.
//
//   dbscope_screenshot ALIASFILE SCREENSHOT.png
#include "shot_support.h"

#include "Dbscope_frm.h"

#include <QHeaderView>
#include <QTest>

#include <cstdio>

namespace {

int Shoot(const char* screenshot)
{
    TChild_DataModule session(TSessionProgram::Dbscope);
    TForm1 form(session);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return shot::Failed("the window did not show");
    QTreeWidgetItem* root = form.TreeView1->topLevelItem(0);
    if (root->childCount() < 2)
        return shot::Failed("the alias file lists fewer than two aliases");
    shot::ClickNode(form, root->child(1));
    shot::ClickNode(form, root->child(0));
    if (root->child(0)->childCount() == 0)
        return shot::Failed("the first alias shows no tables");
    shot::ClickNode(form, root->child(0)->child(0));
    QHeaderView* header = form.DBGrid1->horizontalHeader();
    QTest::mouseClick(header->viewport(), Qt::LeftButton, {},
                      QPoint(header->sectionViewportPosition(1) + 5, header->height() / 2));
    QTest::mouseClick(form.DBGrid1->viewport(), Qt::LeftButton, {},
                      form.DBGrid1->visualRect(form.DBGrid1->model()->index(1, 1)).center());
    if (!shot::SaveWindowPicture(form, screenshot))
        return shot::Failed("the picture could not be saved");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return shot::Run(argc, argv, "dbscope_screenshot", "ALIASFILE SCREENSHOT.png", 2, [&] { return Shoot(argv[2]); });
}
