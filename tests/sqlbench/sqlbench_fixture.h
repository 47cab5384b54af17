#pragma once
// Sqlbench's window with its session, created as the program creates them,
// on an alias file of the test's own; errors of the window are recorded.
#include "Sqlbench_frm.h"

#include "ErrorBox.h"
#include "config_home.h"
#include "Firebird_Location_DM.h"
#include "IBDatabase.h"
#include "IBQuery.h"
#include "IBTransaction.h"
#include "ktProcess.h"
#include "test_database.h"

#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace sqlbenchtest {

using testsupport::TempFolder;

inline const char* const PartsSchema =
    "CREATE TABLE PARTS (ID INTEGER NOT NULL PRIMARY KEY, NAME VARCHAR(20), NOTE VARCHAR(20));"
    "INSERT INTO PARTS VALUES (1, 'bolt', NULL);"
    "INSERT INTO PARTS VALUES (2, 'nut', '');"
    "INSERT INTO PARTS VALUES (3, 'washer', 'zinc');"
    "COMMIT;";

// A statement on a connection of its own, in a transaction of its own.
struct TSecondConnection {
    TSecondConnection(const std::string& location, const std::string& sql)
    {
        Database.SetDatabaseName(location);
        Database.Open();
        Transaction.SetDefaultDatabase(&Database);
        Query.SetDatabase(&Database);
        Query.SetTransaction(&Transaction);
        Query.SetSQL(sql);
    }
    TIBDatabase Database;
    TIBTransaction Transaction;
    TIBQuery Query;
};

// Runs a statement through a connection of its own and commits it.
inline void ExecuteOnSecondConnection(const std::string& location, const std::string& sql)
{
    TSecondConnection second(location, sql);
    second.Query.ExecSQL();
    second.Transaction.Commit();
}

// The first value of a select, read through a connection of its own.
inline std::string ReadFromSecondConnection(const std::string& location, const std::string& sql)
{
    TSecondConnection second(location, sql);
    second.Query.Open();
    return second.Query.Fields(0).AsString();
}

class SqlbenchWindow : public ::testing::Test {
protected:
    SqlbenchWindow()
    {
        previousSink_ = gui::SetErrorSink([this](const QString&, const QString& message) {
            errors.push_back(message.toStdString());
        });
    }
    ~SqlbenchWindow() override
    {
        form.reset();
        session.reset();
        FreeFirebird_Location();
        ktResetCommandLine();
        gui::SetErrorSink(previousSink_);
    }

    // Writes the alias file, then creates the session and the window as the
    // program does; `configure` may set up the session before the window comes.
    void Start(const std::string& aliasFile, const std::function<void(TChild_DataModule&)>& configure = {})
    {
        testsupport::writeFile(folder.file("Firebird_Aliases.ini"), aliasFile);
        ktSetCommandLine({"sqlbench", "/ini", folder.file("Firebird_Aliases.ini")});
        FreeFirebird_Location();
        session = std::make_unique<TChild_DataModule>(TSessionProgram::Sqlbench);
        if (configure)
            configure(*session);
        form = std::make_unique<TForm1>(*session);
        form->show();
    }

    // Types the alias and the text, clicks "Run Query" and waits for the run to end.
    void Run(const std::string& alias, const std::string& sql)
    {
        Type(alias, sql);
        Click(form->Run_Query_UIButton);
    }
    void Type(const std::string& alias, const std::string& sql)
    {
        form->Database_ComboBox->setEditText(QString::fromStdString(alias));
        form->Input_Query_UIMemo->setPlainText(QString::fromStdString(sql));
    }
    // Clicks a button and waits until the run it started (if any) has ended.
    void Click(QWidget* button)
    {
        QTest::mouseClick(button, Qt::LeftButton);
        WaitUntilIdle();
    }
    void WaitUntilIdle()
    {
        // A safety net against a hung run, far above any run of these tests.
        for (int waited = 0; form->Running() && waited < 120000; waited += 5)
            QTest::qWait(5);
        ASSERT_FALSE(form->Running()) << "the run did not end";
    }

    int GridRows() const { return form->DBGrid1->model()->rowCount(); }
    std::string Cell(int row, int column) const
    {
        return form->DBGrid1->model()->index(row, column).data().toString().toStdString();
    }

    testsupport::ConfigHome configHome; // the history goes here, not to the user's folder
    TempFolder folder;
    std::unique_ptr<TChild_DataModule> session;
    std::unique_ptr<TForm1> form;
    std::vector<std::string> errors;

private:
    gui::ErrorSink previousSink_;
};

} // namespace sqlbenchtest
