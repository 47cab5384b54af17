// The history file shared by several windows: saves at the same moment keep every entry.
#include "QueryHistory.h"

#include "test_database.h"

#include <gtest/gtest.h>

#include <QSet>

#include <thread>

namespace {

// Two windows, each with its own history of the one file, save 200 texts each at once.
TEST(QueryHistoryFile, TwoWindowsSavingAtOnceKeepAllTheirEntries)
{
    testsupport::TempFolder folder;
    const QString file = QString::fromStdString(folder.file("sqlbench_history.json"));
    constexpr int PerWindow = 200;
    const auto window = [&](const QString& name, QStringList& problems) {
        TQueryHistory history;
        history.Load(file);
        for (int i = 0; i < PerWindow; ++i)
            if (const QString problem = history.Add({QStringLiteral("select %1 from %2").arg(i).arg(name), name,
                                                     QDateTime::currentDateTimeUtc(), false});
                !problem.isEmpty())
                problems << problem;
    };
    QStringList problemsA, problemsB;
    std::thread a(window, QStringLiteral("A"), std::ref(problemsA));
    std::thread b(window, QStringLiteral("B"), std::ref(problemsB));
    a.join();
    b.join();
    EXPECT_TRUE(problemsA.isEmpty()) << problemsA.join('\n').toStdString();
    EXPECT_TRUE(problemsB.isEmpty()) << problemsB.join('\n').toStdString();

    TQueryHistory reread;
    ASSERT_TRUE(reread.Load(file).isEmpty());
    QSet<QString> texts;
    for (const THistoryEntry& entry : reread.Entries())
        texts.insert(entry.Text);
    EXPECT_EQ(texts.size(), 2 * PerWindow);
    for (int i = 0; i < PerWindow; ++i)
        for (const char* name : {"A", "B"})
            EXPECT_TRUE(texts.contains(QStringLiteral("select %1 from %2").arg(i).arg(name))) << i << name;
}

} // namespace
