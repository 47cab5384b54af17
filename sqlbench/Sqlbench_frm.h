#pragma once
// Sqlbench's window: an SQL text, an alias to run it against, and a grid
// for the rows of a select.

#include "Child_Datamodule.h"
#include "DBGrid.h"
#include "Memo.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QMainWindow>
#include <QPushButton>
#include <QSplitter>

class TForm1 : public QMainWindow {
    Q_OBJECT

public:
    // The session must outlive the window.
    explicit TForm1(TChild_DataModule& session, QWidget* parent = nullptr);

    // Lists the aliases of the alias file, the first one selected.
    void FormCreate();
    // Connects to the chosen alias and runs the text: a select fills the
    // grid, anything else is executed and committed.
    void Run_Query_UIButtonClick();
    // Whether the text is opened as a result set rather than executed.
    bool OpensAsResult(const std::string& SQL);

    QWidget* Panel3;
    QWidget* Panel2;
    gui::TMemo* Input_Query_UIMemo;
    QComboBox* Database_ComboBox;
    QPushButton* Run_Query_UIButton;
    QSplitter* Splitter1;
    QWidget* Panel1;
    gui::TDBGrid* DBGrid1;

private:
    void CreateComponents();
    // The status line: rows read so far or rows changed, and the time the statement took.
    void ShowQueryStatus();
    void ShowStatementStatus();

    TChild_DataModule& Child_DataModule;
    qint64 statementMilliseconds_ = 0;
};
