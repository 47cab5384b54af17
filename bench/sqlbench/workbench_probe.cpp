// Drives Sqlbench's real window for the workbench benchmark.
//
//   workbench_probe cancel ALIASFILE ALIAS
//       runs an endless EXECUTE BLOCK for 2 s, presses Escape; prints
//       cancel_ms (Escape until "Cancelled" with Run Query enabled again) and
//       max_gap_ms (the longest wait between ticks of a 10 ms timer meanwhile).
//   workbench_probe export ALIASFILE ALIAS SQL FILE
//       runs SQL, then clicks Export… to FILE; prints export_ms, rss_before_kb,
//       rss_peak_kb (sampled at every tick) and max_gap_ms during the export.
//   workbench_probe shots ALIASFILE ALIAS FOLDER
//       screenshots of the window mid-run, cancelled, and after a script.
#include "Sqlbench_frm.h"
#include "event_loop_meter.h"
#include "window_driver.h"

#include <QElapsedTimer>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <cstdio>
#include <string>

namespace {

void WaitIdle(TForm1& form)
{
    while (form.Running())
        QTest::qWait(1);
}

int Cancel(TForm1& form)
{
    form.Input_Query_UIMemo->setPlainText(
        "execute block as declare N bigint = 0; begin while (N < 900000000000) do N = N + 1; end");
    TEventLoopMeter meter;
    QTest::mouseClick(form.Run_Query_UIButton, Qt::LeftButton);
    QTest::qWait(2000);
    if (!form.Running()) {
        std::fprintf(stderr, "not running: %s\n", form.statusBar()->currentMessage().toUtf8().constData());
        return 1;
    }
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(form.Input_Query_UIMemo, Qt::Key_Escape);
    while (!(form.Run_Query_UIButton->isEnabled() && form.statusBar()->currentMessage().startsWith("Cancelled")) &&
           clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    std::printf("cancel_ms=%lld\nmax_gap_ms=%lld\n", static_cast<long long>(clock.elapsed()),
                static_cast<long long>(meter.MaxGapMs()));
    return form.statusBar()->currentMessage().startsWith("Cancelled") ? 0 : 1;
}

int Export(TForm1& form, const char* sql, const char* file)
{
    form.Input_Query_UIMemo->setPlainText(QString::fromUtf8(sql));
    QTest::mouseClick(form.Run_Query_UIButton, Qt::LeftButton);
    WaitIdle(form);
    QTest::qWait(200);
    const long before = ResidentKilobytes();
    form.ChooseExportFile = [file] { return QString::fromUtf8(file); };
    TEventLoopMeter meter;
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(form.Export_UIButton, Qt::LeftButton);
    WaitIdle(form);
    std::printf("export_ms=%lld\nrss_before_kb=%ld\nrss_peak_kb=%ld\nmax_gap_ms=%lld\n",
                static_cast<long long>(clock.elapsed()), before, meter.PeakResidentKilobytes(),
                static_cast<long long>(meter.MaxGapMs()));
    std::fprintf(stderr, "%s\n", form.statusBar()->currentMessage().toUtf8().constData());
    return 0;
}

// Screenshots: mid-run with the busy state, then a coloured script with its result.
int Shots(TForm1& form, const QString& folder)
{
    form.Input_Query_UIMemo->setPlainText(
        "-- counts for a long time\nexecute block as declare N bigint = 0;\nbegin\n  while (N < 900000000000) do N = N + 1;\nend");
    QTest::mouseClick(form.Run_Query_UIButton, Qt::LeftButton);
    QTest::qWait(3200);
    const bool busy = form.grab().save(folder + "/sqlbench-running.png");
    QTest::keyClick(form.Input_Query_UIMemo, Qt::Key_Escape);
    WaitIdle(form);
    QTest::qWait(200);
    const bool cancelled = form.grab().save(folder + "/sqlbench-cancelled.png");
    form.Input_Query_UIMemo->setPlainText(
        "/* the ten largest amounts */\n"
        "update T set NAME = 'name ''renamed''' where ID = 3;\n"
        "select ID, NAME, AMOUNT as \"Amount (EUR)\", CREATED\n"
        "  from T where AMOUNT > 1.5 -- skip the small ones\n"
        "  order by AMOUNT desc rows 10;");
    QTest::keyClick(form.Input_Query_UIMemo, Qt::Key_F9);
    WaitIdle(form);
    QTest::qWait(300);
    const bool script = form.grab().save(folder + "/sqlbench-script.png");
    return busy && cancelled && script ? 0 : 1;
}

int Probe(int argc, char** argv)
{
    TChild_DataModule session(TSessionProgram::Sqlbench);
    TForm1 form(session);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    QApplication::setActiveWindow(&form);
    (void)QTest::qWaitForWindowActive(&form);
    form.Input_Query_UIMemo->setFocus();
    // Connect first, so that the figures are the statement's and not the attach's.
    form.Database_ComboBox->setEditText(QString::fromUtf8(argv[3]));
    form.Input_Query_UIMemo->setPlainText(QStringLiteral("select * from rdb$database"));
    QTest::mouseClick(form.Run_Query_UIButton, Qt::LeftButton);
    WaitIdle(form);
    const std::string mode = argv[1];
    if (mode == "cancel")
        return Cancel(form);
    if (mode == "shots" && argc > 4)
        return Shots(form, QString::fromUtf8(argv[4]));
    if (mode == "export" && argc > 5)
        return Export(form, argv[4], argv[5]);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const bool fit = argc >= 4;
    return RunWindowDriver(argc, argv,
                           {"workbench_probe", "cancel|export ALIASFILE ALIAS [SQL FILE]", fit, "sqlbench",
                            fit ? argv[2] : "", "Sqlbench"},
                           [&] { return Probe(argc, argv); });
}
