// Drives Dbscope's real window for the browsing benchmark (browse.sh).
//
//   dbscope_browse_probe ALIASFILE filter ALIAS TABLE COLUMN VALUE SQL [table]
//       opens the table (in table mode with "table"), chooses the filter
//       column and, eleven times, types VALUE into the filter bar and clears
//       it again. Each time it also runs, before or after in turn, the bare
//       client-library loop: SQL (the select the window runs, with VALUE as
//       its one parameter) prepared, opened and its first 1,000 rows
//       fetched, on an attachment of its own. Prints the medians of window_ms (from the filter's pause
//       ending until the grid has drawn its first rows) and bare_ms, the rows
//       the grid read, and max_gap_ms (the window's longest wait meanwhile).
//   dbscope_browse_probe ALIASFILE export ALIAS TABLE FILE
//       opens the table and clicks Export… to FILE; prints export_ms,
//       rss_before_kb, rss_peak_kb and max_gap_ms during the export.
#include "Dbscope_frm.h"
#include "FbClient.h"
#include "Firebird_Location_DM.h"
#include "event_loop_meter.h"
#include "ktScriptedDialogs.h"
#include "shot_support.h"
#include "window_driver.h"

#include <QCheckBox>
#include <QComboBox>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QStatusBar>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

using namespace Firebird;

template <typename T> T Median(std::vector<T> values)
{
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The bare loop: an attachment of its own, and per run a transaction, the
// select prepared and opened with its one text parameter, 1,000 rows fetched.
class TBareLoop {
public:
    explicit TBareLoop(const std::string& location)
    {
        fbclient::TStatus s;
        IXpbBuilder* dpb = fbclient::Util()->getXpbBuilder(s.get(), IXpbBuilder::DPB, nullptr, 0);
        dpb->insertInt(s.get(), isc_dpb_sql_dialect, 3);
        dpb->insertString(s.get(), isc_dpb_lc_ctype, "UTF8");
        s.Check();
        FAttachment = fbclient::Dispatcher()->attachDatabase(s.get(), location.c_str(), dpb->getBufferLength(s.get()),
                                                             dpb->getBuffer(s.get()));
        dpb->dispose();
        s.Check();
    }
    ~TBareLoop()
    {
        fbclient::TStatus s;
        FAttachment->detach(s.get());
        if (s.Failed())
            FAttachment->release();
    }

    // Milliseconds from the prepare to the 1,000th row (or the end); rows in `rows`.
    double Run(const std::string& sql, const std::string& value, int& rows)
    {
        fbclient::TStatus s;
        QElapsedTimer clock;
        clock.start();
        ITransaction* transaction = FAttachment->startTransaction(s.get(), 0, nullptr);
        s.Check();
        IStatement* statement =
            FAttachment->prepare(s.get(), transaction, 0, sql.c_str(), 3, IStatement::PREPARE_PREFETCH_METADATA);
        s.Check();
        IMessageMetadata* output = statement->getOutputMetadata(s.get());
        std::vector<unsigned char> row(output->getMessageLength(s.get()));
        IMetadataBuilder* builder = fbclient::Master()->getMetadataBuilder(s.get(), 1);
        builder->setType(s.get(), 0, SQL_VARYING);
        builder->setLength(s.get(), 0, static_cast<unsigned>(value.size()));
        builder->setCharSet(s.get(), 0, 4); // UTF8
        IMessageMetadata* input = builder->getMetadata(s.get());
        builder->release();
        s.Check();
        std::vector<unsigned char> parameter(input->getMessageLength(s.get()));
        const unsigned short length = static_cast<unsigned short>(value.size());
        std::memcpy(parameter.data() + input->getOffset(s.get(), 0), &length, sizeof length);
        std::memcpy(parameter.data() + input->getOffset(s.get(), 0) + sizeof length, value.data(), value.size());
        IResultSet* cursor = statement->openCursor(s.get(), transaction, input, parameter.data(), output, 0);
        s.Check();
        rows = 0;
        while (rows < 1000 && cursor->fetchNext(s.get(), row.data()) == IStatus::RESULT_OK)
            ++rows;
        s.Check();
        const double ms = clock.nsecsElapsed() / 1e6;
        cursor->close(s.get());
        input->release();
        output->release();
        statement->free(s.get());
        transaction->commit(s.get());
        s.Check();
        return ms;
    }

private:
    IAttachment* FAttachment = nullptr;
};

QTreeWidgetItem* Child(QTreeWidgetItem* parent, const QString& caption)
{
    for (int i = 0; parent && i < parent->childCount(); ++i)
        if (parent->child(i)->text(0) == caption)
            return parent->child(i);
    return nullptr;
}

bool OpenTable(TForm1& form, const char* alias, const char* table)
{
    QTreeWidgetItem* aliasNode = Child(form.TreeView1->topLevelItem(0), QString::fromUtf8(alias));
    if (!aliasNode)
        return false;
    shot::ClickNode(form, aliasNode);
    QTreeWidgetItem* tableNode = Child(aliasNode, QString::fromUtf8(table));
    if (!tableNode)
        return false;
    shot::ClickNode(form, tableNode);
    return form.DBGrid1->model()->rowCount() > 0;
}

// Times the filter from the moment its pause ends until the grid has drawn
// the rows it read (the reading may go on on a worker thread meanwhile).
class TFilterClock : public QObject {
public:
    explicit TFilterClock(TForm1& form) : FForm(form)
    {
        form.FilterTimer->installEventFilter(this);
        FPoll.setInterval(0);
        connect(&FPoll, &QTimer::timeout, this, [this] {
            if (!FForm.FilterRunning())
                Drawn();
        });
    }
    bool Done = false;
    qint64 Ns = 0;

    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Timer)
            return false;
        FClock.start();
        watched->removeEventFilter(this);
        QCoreApplication::sendEvent(watched, event);
        if (FForm.FilterRunning())
            FPoll.start();
        else
            Drawn();
        return true;
    }

private:
    void Drawn()
    {
        FPoll.stop();
        FForm.DBGrid1->viewport()->grab();
        Ns = FClock.nsecsElapsed();
        Done = true;
    }

    TForm1& FForm;
    QTimer FPoll;
    QElapsedTimer FClock;
};

bool TypeFilter(TForm1& form, const QString& text, TFilterClock* clock)
{
    if (text.isEmpty())
        form.Filter_Edit->clear();
    else
        QTest::keyClicks(form.Filter_Edit, text);
    return QTest::qWaitFor([&] { return !form.FilterTimer->isActive() && !form.FilterRunning() && (!clock || clock->Done); }, 60000);
}

int Filter(TForm1& form, char** argv, bool tableMode)
{
    const QString value = QString::fromUtf8(argv[6]);
    const std::string sql = argv[7];
    if (tableMode)
        QTest::mouseClick(form.Allow_Edits_CheckBox, Qt::LeftButton);
    if (!OpenTable(form, argv[3], argv[4]))
        return shot::Failed("the table did not open");
    form.FilterColumn_ComboBox->setCurrentIndex(form.FilterColumn_ComboBox->findText(QString::fromUtf8(argv[5])));
    TBareLoop bare(Firebird_Location().GetDatabasePath(argv[3]));
    std::vector<qint64> window;
    std::vector<double> loop;
    int gridRows = 0, bareRows = 0;
    qint64 maxGap = 0;
    // Run -1 warms the caches; the window and the loop take turns at going first.
    for (int run = -1; run < 11; ++run) {
        const bool bareFirst = run % 2 != 0;
        double bareMs = bareFirst ? bare.Run(sql, value.toStdString(), bareRows) : 0;
        {
            TEventLoopMeter meter;
            TFilterClock clock(form);
            if (!TypeFilter(form, value, &clock))
                return shot::Failed("the filter did not apply");
            gridRows = form.DBGrid1->model()->rowCount();
            maxGap = std::max(maxGap, meter.MaxGapMs());
            if (run >= 0)
                window.push_back(clock.Ns);
        }
        if (!bareFirst)
            bareMs = bare.Run(sql, value.toStdString(), bareRows);
        if (run >= 0)
            loop.push_back(bareMs);
        if (!TypeFilter(form, {}, nullptr))
            return shot::Failed("the filter did not clear");
    }
    std::printf("window_ms=%.1f\nbare_ms=%.1f\ngrid_rows=%d\nbare_rows=%d\nmax_gap_ms=%lld\n", Median(window) / 1e6,
                Median(loop), gridRows, bareRows, static_cast<long long>(maxGap));
    std::fprintf(stderr, "status: %s\n", form.StatusBar1->currentMessage().toUtf8().constData());
    return 0;
}

int Export(TForm1& form, char** argv)
{
    if (!OpenTable(form, argv[3], argv[4]))
        return shot::Failed("the table did not open");
    QTest::qWait(200);
    TktScriptedDialogs dialogs;
    TktDialogsScope scope(dialogs);
    dialogs.QueueSaveFile(std::string(argv[5]));
    const long before = ResidentKilobytes();
    TEventLoopMeter meter;
    QElapsedTimer clock;
    clock.start();
    QTest::mouseClick(form.Export_UIButton, Qt::LeftButton);
    if (!QTest::qWaitFor([&] { return !form.ExportRunning(); }, 600000))
        return shot::Failed("the export did not end");
    std::printf("export_ms=%lld\nrss_before_kb=%ld\nrss_peak_kb=%ld\nmax_gap_ms=%lld\n",
                static_cast<long long>(clock.elapsed()), before,
                std::max(meter.PeakResidentKilobytes(), ResidentKilobytes()),
                static_cast<long long>(meter.MaxGapMs()));
    std::fprintf(stderr, "status: %s\n", form.StatusBar1->currentMessage().toUtf8().constData());
    return 0;
}

int Probe(int argc, char** argv)
{
    TChild_DataModule session(TSessionProgram::Dbscope);
    TForm1 form(session);
    form.show();
    if (!QTest::qWaitForWindowExposed(&form))
        return shot::Failed("the window did not show");
    const std::string mode = argv[2];
    if (mode == "filter" && argc >= 8)
        return Filter(form, argv, argc == 9 && std::string(argv[8]) == "table");
    if (mode == "export" && argc == 6)
        return Export(form, argv);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const bool fit = argc >= 6;
    return RunWindowDriver(argc, argv,
                           {"dbscope_browse_probe", "ALIASFILE filter|export ALIAS TABLE ...", fit, "dbscope",
                            fit ? argv[1] : "", "Dbscope"},
                           [&] { return Probe(argc, argv); });
}
