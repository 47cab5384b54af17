// Drives Sqlbench's real window for the benchmark and the screenshot: connects
// to one alias, runs one text, waits until the grid has painted its first
// rows, and prints how long that took and how much memory the process holds.
//
//   sqlbench_probe ALIASFILE ALIAS SQL [SCREENSHOT.png]
//
// Output, one "name=value" per line: first_rows_ms, rows_in_grid,
// rows_read, rss_kb.
#include "Sqlbench_frm.h"
#include "event_loop_meter.h"
#include "window_driver.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QScreen>
#include <QTest>

#include <cstdio>
#include <string>

namespace {

// Counts paint events of the cell area of the grid shown (each result has a grid of its own).
class PaintCounter : public QObject {
public:
    explicit PaintCounter(const TForm1& form) : form_(form) {}
    int paints = 0;
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint && watched == form_.DBGrid1->viewport())
            ++paints;
        return false;
    }

private:
    const TForm1& form_;
};

int Probe(const std::string& alias, const std::string& sql, const char* screenshot)
{
    TChild_DataModule session(TSessionProgram::Sqlbench);
    TForm1 form(session);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    // Connect first, so that the figure is the statement's and not the attach's.
    form.Database_ComboBox->setEditText(QString::fromStdString(alias));
    form.Input_Query_UIMemo->setPlainText(QStringLiteral("select * from rdb$database"));
    form.Run_Query_UIButton->click();
    while (form.Running())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    form.Input_Query_UIMemo->setPlainText(QString::fromStdString(sql));
    QCoreApplication::processEvents();

    PaintCounter counter(form);
    QCoreApplication::instance()->installEventFilter(&counter);
    QElapsedTimer clock;
    clock.start();
    form.Run_Query_UIButton->click();
    while ((form.DBGrid1->ColumnFieldName(0) == "RDB$DESCRIPTION" || form.DBGrid1->model()->rowCount() == 0 ||
            counter.paints == 0) &&
           clock.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    const qint64 elapsed = clock.elapsed();

    std::printf("first_rows_ms=%lld\nrows_in_grid=%d\nrows_read=%d\nrss_kb=%ld\n", static_cast<long long>(elapsed),
                form.DBGrid1->model()->rowCount(), form.DBGrid1->GridModel().DataSet()->RecordCount(),
                ResidentKilobytes());
    if (screenshot) {
        QTest::qWait(500);
        const QRect frame = form.frameGeometry();
        if (!form.screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height()).save(screenshot))
            return 1;
    }
    return form.DBGrid1->model()->rowCount() > 0 ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    const bool fit = argc >= 4;
    return RunWindowDriver(argc, argv,
                           {"sqlbench_probe", "ALIASFILE ALIAS SQL [SCREENSHOT.png]", fit, "sqlbench",
                            fit ? argv[1] : "", "Sqlbench"},
                           [&] { return Probe(argv[2], argv[3], argc > 4 ? argv[4] : nullptr); });
}
