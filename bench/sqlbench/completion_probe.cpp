// Drives Sqlbench's real window for the completion benchmark.
//
//   completion_probe ALIASFILE FIRST SECOND
//       waits until FIRST's names are read, chooses SECOND in the alias box
//       and types "T" at once; prints first_list_ms (the alias chosen until
//       the list offers SECOND's table T0001) and all_names_ms (until its
//       columns are read too), then types on through a table name, a table
//       alias and a column, printing keystroke_max_ms and
//       keystroke_median_ms (a key click until its list is shown and painted)
//       and max_gap_ms (the longest wait between ticks of a 10 ms timer over
//       all of it).
#include "Sqlbench_frm.h"
#include "event_loop_meter.h"
#include "window_driver.h"

#include <QElapsedTimer>
#include <QListView>
#include <QTest>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

bool WaitFor(const std::function<bool()>& done, int timeoutMs = 60000)
{
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < timeoutMs)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    return done();
}

// One key click and the list it brings, painted; its milliseconds.
qint64 Keystroke(TForm1& form, QChar key)
{
    QElapsedTimer clock;
    clock.start();
    QTest::keyClick(form.Input_Query_UIMemo, key.toLatin1());
    QCoreApplication::processEvents();
    return clock.elapsed();
}

int Probe(char** argv)
{
    TChild_DataModule session(TSessionProgram::Sqlbench);
    TForm1 form(session);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return 1;
    QApplication::setActiveWindow(&form);
    (void)QTest::qWaitForWindowActive(&form);
    TNameCompletion& completion = *form.Completion;
    form.Database_ComboBox->setEditText(QString::fromUtf8(argv[2]));
    if (!WaitFor([&] { return !completion.Names().Reading(); }))
        return 1;
    form.Input_Query_UIMemo->setFocus();
    form.Input_Query_UIMemo->setPlainText(QStringLiteral("select * from "));
    form.Input_Query_UIMemo->moveCursor(QTextCursor::End);

    TEventLoopMeter meter;
    QElapsedTimer clock;
    clock.start();
    form.Database_ComboBox->setEditText(QString::fromUtf8(argv[3]));
    QTest::keyClick(form.Input_Query_UIMemo, 'T');
    if (!WaitFor([&] { return completion.Offered().contains(QStringLiteral("T0001")); })) {
        std::fprintf(stderr, "no table list: %s\n", completion.Offered().join(' ').toUtf8().constData());
        return 1;
    }
    const qint64 firstList = clock.elapsed();
    if (!WaitFor([&] { return !completion.Names().Reading(); }))
        return 1;
    const qint64 allNames = clock.elapsed();
    std::vector<qint64> keystrokes;
    const QString typed = QStringLiteral("0500 t where t.C1");
    for (const QChar key : typed)
        keystrokes.push_back(Keystroke(form, key));
    const QStringList columns = completion.Offered();
    if (columns != QStringList{"C1", "C10", "C11", "C12", "C13", "C14", "C15", "C16", "C17", "C18", "C19"}) {
        std::fprintf(stderr, "columns offered: %s\n", columns.join(' ').toUtf8().constData());
        return 1;
    }
    std::sort(keystrokes.begin(), keystrokes.end());
    std::printf("first_list_ms=%lld\nall_names_ms=%lld\nkeystroke_max_ms=%lld\nkeystroke_median_ms=%lld\nmax_gap_ms=%lld\n",
                static_cast<long long>(firstList), static_cast<long long>(allNames),
                static_cast<long long>(keystrokes.back()),
                static_cast<long long>(keystrokes[keystrokes.size() / 2]), static_cast<long long>(meter.MaxGapMs()));
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool fit = argc == 4;
    return RunWindowDriver(argc, argv,
                           {"completion_probe", "ALIASFILE FIRST SECOND", fit, "sqlbench", fit ? argv[1] : "",
                            "Sqlbench"},
                           [&] { return Probe(argv); });
}
