// Drives Sqlbench's real window for the script benchmark: connects to one
// alias, puts a script file's text in the editor, presses F9 (Run Script) and
// waits until the status line tells the run's end.
//
//   script_probe ALIASFILE ALIAS SCRIPT
//
// Output, one "name=value" per line: run_ms, status.
#include "Sqlbench_frm.h"
#include "window_driver.h"

#include <QElapsedTimer>
#include <QFile>
#include <QStatusBar>
#include <QTest>

#include <cstdio>
#include <string>

namespace {

void WaitForRun(const TForm1& form)
{
    while (form.Running())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}

int Probe(const std::string& alias, const char* script)
{
    QFile file(QString::fromLocal8Bit(script));
    if (!file.open(QIODevice::ReadOnly))
        return 1;
    const QString text = QString::fromUtf8(file.readAll());
    TChild_DataModule session(TSessionProgram::Sqlbench);
    TForm1 form(session);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    // Connect first: the figure is the script's, not the attach's.
    form.Database_ComboBox->setEditText(QString::fromStdString(alias));
    form.Input_Query_UIMemo->setPlainText(QStringLiteral("select 1 from rdb$database"));
    form.Run_Query_UIButton->click();
    WaitForRun(form);
    form.Input_Query_UIMemo->setPlainText(text);
    form.Input_Query_UIMemo->setFocus();
    QCoreApplication::processEvents();

    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(form.Input_Query_UIMemo, Qt::Key_F9);
    WaitForRun(form);
    QCoreApplication::processEvents();
    const qint64 elapsed = clock.elapsed();
    const QString status = form.statusBar()->currentMessage();
    std::printf("run_ms=%lld\nstatus=%s\n", static_cast<long long>(elapsed), status.toUtf8().constData());
    return status.contains(QStringLiteral("statements")) ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const bool fit = argc == 4;
    return RunWindowDriver(argc, argv,
                           {"script_probe", "ALIASFILE ALIAS SCRIPT", fit, "sqlbench", fit ? argv[1] : "", "Sqlbench"},
                           [&] { return Probe(argv[2], argv[3]); });
}
