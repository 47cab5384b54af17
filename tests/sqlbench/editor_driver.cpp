// Sqlbench's real window in a process of its own: types TEXT into the editor,
// says "kept" on standard output once the text is kept on disk, then runs
// until a signal ends it.
//
//   editor_driver ALIASFILE TEXT
#include "Sqlbench_frm.h"
#include "TerminationSignals.h"
#include "window_driver.h"

#include <QFile>
#include <QTest>
#include <QTimer>

#include <cstdio>

int main(int argc, char** argv)
{
    const TWindowDriver driver{"editor_driver", "ALIASFILE TEXT", argc == 3, "sqlbench", argv[1], "Sqlbench"};
    return RunWindowDriver(argc, argv, driver, [&] {
        const gui::TTerminationSignals endOnSignal;
        TChild_DataModule session(TSessionProgram::Sqlbench);
        TForm1 form(session);
        form.show();
        const QString text = QString::fromUtf8(argv[2]);
        QTest::keyClicks(form.Input_Query_UIMemo, text);
        QTimer poll;
        QObject::connect(&poll, &QTimer::timeout, [&] {
            QFile kept(form.Unsaved->FileName());
            if (kept.open(QIODevice::ReadOnly) && QString::fromUtf8(kept.readAll()).contains(text)) {
                poll.stop();
                std::puts("kept");
                std::fflush(stdout);
            }
        });
        poll.start(20);
        return QApplication::exec();
    });
}
