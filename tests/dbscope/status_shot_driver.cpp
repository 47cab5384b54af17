// Drives Dbscope's real window for two screenshots under a virtual display:
// the table NUMS of the alias "numbers" scrolled to its last rows, then the
// window after a click on the alias "broken", whose database cannot be opened.
//
//   dbscope_status_shot ALIASFILE NUMBERS.png BROKEN.png
#include "shot_support.h"

#include "Dbscope_frm.h"

#include <QTest>

#include <cstdio>

namespace {

QTreeWidgetItem* Child(QTreeWidgetItem* parent, const QString& caption)
{
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == caption)
            return parent->child(i);
    return nullptr;
}

int Shoot(const char* numbersShot, const char* brokenShot)
{
    TChild_DataModule session(TSessionProgram::Dbscope);
    TForm1 form(session);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return shot::Failed("the window did not show");
    QTreeWidgetItem* root = form.TreeView1->topLevelItem(0);
    QTreeWidgetItem* numbers = Child(root, QStringLiteral("numbers"));
    shot::ClickNode(form, numbers);
    QTreeWidgetItem* table = Child(numbers, QStringLiteral("NUMS"));
    if (!table)
        return shot::Failed("the alias numbers shows no table NUMS");
    shot::ClickNode(form, table);
    form.DBGrid1->scrollToBottom();
    QTest::mouseClick(form.DBGrid1->viewport(), Qt::LeftButton, {},
                      form.DBGrid1->visualRect(form.DBGrid1->model()->index(form.DBGrid1->model()->rowCount() - 1, 2))
                          .center());
    if (!shot::SaveWindowPicture(form, numbersShot))
        return shot::Failed("the first picture could not be saved");
    shot::ClickNode(form, Child(root, QStringLiteral("broken")));
    if (!shot::SaveWindowPicture(form, brokenShot))
        return shot::Failed("the second picture could not be saved");
    std::printf("status line: %s\n", form.StatusBar1->currentMessage().toLocal8Bit().constData());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    return shot::Run(argc, argv, "dbscope_status_shot", "ALIASFILE NUMBERS.png BROKEN.png", 3, [&] { return Shoot(argv[2], argv[3]); });
}
