// Faults a reliability probe found: a data file replaced while it is read,
// two loads waiting on each other's rows, a failing record of a megabyte.

#include "pump_fixture.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <thread>

using namespace pumptest;

namespace {

using ReliabilityTest = PumpTest;

TEST_F(ReliabilityTest, FileReplacedWhileItIsReadLoadsRecordsAndKeysOfOneVersion)
{
    const std::string path = files_.file("swapped.dat");
    const std::string loads = std::string(kDatabaseSection) + "[COLOURS]\nCODE\tNAME\nR\tRed\n";
    const std::string loadsNothing = std::string(kDatabaseSection) + "[COLOURS]\nCODE\tNAME\nDataType = ignore\n";
    testsupport::writeFile(path, loads);
    TLoaderCore& core = Core();
    // The replacement lands once the text has been read.
    auto readComplete = core.ktFile_IO1.OnReadComplete;
    core.ktFile_IO1.OnReadComplete = [&](TktCustomFile_IO& sender) {
        testsupport::writeFile(path, loadsNothing);
        readComplete(sender);
    };
    core.ktFile_IO1.OpenFile(path);
    core.PumpTables();
    EXPECT_EQ(Rows("CODE", "COLOURS"), (std::vector<std::string>{"R"}));
}

// One Modify load of its own session, run on a thread of its own.
struct TConcurrentLoad {
    std::string File;
    int LockTimeout = 3;
    TktMemoryTextControl Memo;
    std::optional<TChildDataModule> Session;
    std::optional<TLoaderCore> Core;
    std::string Error;

    void Run()
    {
        Session.emplace();
        Core.emplace(Memo, *Session);
        Core->CommitEvery = 1000;
        Core->LockTimeout = LockTimeout;
        try {
            Core->ktFile_IO1.OpenFile(File);
            Core->PumpTables();
        } catch (const std::exception& error) {
            Error = error.what();
        }
        Session.reset();
    }
};

TEST_F(ReliabilityTest, LoadsLockingEachOthersRowsFailLocatedAndNeverSkipADuplicate)
{
    // The same keys in opposite orders, each load in one transaction.
    constexpr int keys = 40;
    std::string up = std::string(kDatabaseSection) + "[COLOURS]\nCODE\tNAME\nAction = Modify\n";
    std::string down = up;
    for (int i = 0; i < keys; ++i) {
        up += "K" + std::to_string(i) + "\tup\n";
        down += "K" + std::to_string(keys - 1 - i) + "\tdown\n";
    }
    TConcurrentLoad loads[2];
    loads[0].File = files_.file("up.dat");
    loads[1].File = files_.file("down.dat");
    // Locked in a circle, the first gives up and rolls back; the second then goes on.
    loads[1].LockTimeout = 30;
    testsupport::writeFile(loads[0].File, up);
    testsupport::writeFile(loads[1].File, down);
    Firebird_Location().GetDatabasePath("Test"); // read once, before the threads share it
    {
        std::jthread first([&] { loads[0].Run(); });
        std::jthread second([&] { loads[1].Run(); });
    }
    int succeeded = 0;
    for (const TConcurrentLoad& load : loads) {
        const TPumpSummary& summary = load.Core->Summary();
        ASSERT_EQ(summary.Tables().size(), 1u) << load.Error;
        EXPECT_EQ(summary.Tables()[0].DuplicateKeys, 0) << load.File;
        if (load.Error.empty()) {
            ++succeeded;
            EXPECT_EQ(summary.RowsLoaded(), keys);
            continue;
        }
        EXPECT_NE(load.Error.find("\r\nCOLOURS, line "), std::string::npos) << load.Error;
        EXPECT_NE(load.Error.find("locked by another transaction"), std::string::npos) << load.Error;
    }
    EXPECT_GE(succeeded, 1);
    EXPECT_EQ(Rows("CODE", "COLOURS").size(), static_cast<size_t>(keys));
}

TEST_F(ReliabilityTest, FailingRecordOfAMegabyteIsShownByItsFirst200CharactersAndLength)
{
    const std::string value(1000000, 'x');
    const std::string message = ErrorOf([&] { Pump("[COLOURS]\nCODE\tNAME\nR\tRed\nZ\t" + value + "\n"); });
    const std::string shown = "COLOURS, line 7: Z\t" + std::string(198, 'x') + "\u2026 (1000002 characters)";
    EXPECT_TRUE(message.ends_with(shown)) << message.substr(0, 400);
    EXPECT_LT(message.size(), 1000u);
    EXPECT_NE(core_->Summary().Report().find(shown.substr(9)), std::string::npos);
    EXPECT_LT(core_->Summary().Report().size(), 1000u);
}

} // namespace
