// Runs Dbscope's own start-up with a window that, once shown, opens the table
// COLOURS of the alias "stock" for editing, types $DRIVER_TEXT into the field
// view on the NAME of the first row and says "ready" on standard output.
//
//   dbscope_signal_driver /ini ALIASFILE
#include "Dbscope_frm.h"
#include "WindowedProgram.h"

#include <QTimer>

#include <cstdio>
#include <cstdlib>

namespace {

class TDrivenForm : public TForm1 {
public:
    explicit TDrivenForm(TChild_DataModule& session) : TForm1(session)
    {
        QTimer::singleShot(0, this, [this] { Drive(); });
    }

private:
    QTreeWidgetItem* Child(QTreeWidgetItem* parent, const QString& caption) const
    {
        for (int i = 0; parent && i < parent->childCount(); ++i)
            if (parent->child(i)->text(0) == caption)
                return parent->child(i);
        return nullptr;
    }
    void Drive()
    {
        QTreeWidgetItem* alias = Child(TreeView1->topLevelItem(0), QStringLiteral("stock"));
        TreeView1->setCurrentItem(alias);
        TreeView1->setCurrentItem(Child(alias, QStringLiteral("COLOURS")));
        Allow_Edits_CheckBox->click();
        DBGrid1->setCurrentIndex(DBGrid1->model()->index(0, 1));
        DBGrid1CellClick(1);
        DBRichEdit1->setPlainText(QString::fromLocal8Bit(std::getenv("DRIVER_TEXT")));
        std::puts("ready");
        std::fflush(stdout);
    }
};

} // namespace

int main(int argc, char** argv)
{
    return gui::RunWindowedProgram<TDrivenForm>(argc, argv, "dbscope", QStringLiteral("Dbscope"),
                                                TSessionProgram::Dbscope);
}
