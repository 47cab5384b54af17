// The programs of the package that package_check built: unpacked and run
// from their own folder, they have no fault seam.
#include "ktSuite.h"
#include "process.h"
#include "test_database.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {

namespace fs = std::filesystem;
using testsupport::ProcessOptions;
using testsupport::ProcessResult;
using testsupport::runProcess;
using testsupport::TempFolder;
using testsupport::TestDatabase;
using testsupport::writeFile;

// The newest package file in the build folder; empty when there is none.
std::string PackageFile()
{
    fs::path newest;
    for (const auto& entry : fs::directory_iterator(SUITE_BUILD_DIR)) {
        const std::string name = entry.path().filename().string();
        if (name.starts_with(std::string(ktSuite::Name) + "_") && name.ends_with(".deb") &&
            (newest.empty() || fs::last_write_time(entry.path()) > fs::last_write_time(newest)))
            newest = entry.path();
    }
    return newest.string();
}

const char* const kData = "[Database]\nalias = Test\n[COLOURS]\nCODE\tNAME\nR\tRed\nG\tGreen\n";

// Loads kData unattended with a commit fault armed through the environment.
ProcessResult LoadWithFaultArmed(const std::string& program, const TempFolder& data)
{
    ProcessOptions options;
    options.env = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt},
                   {"SUITE_FAULT", "commit:1:after:Error reading data from the connection"}};
    options.workingDirectory = data.path();
    return runProcess(program, {"/in", "colours.dat"}, options);
}

TEST(PackagedProgram, DatloaderIgnoresTheFaultSeamsVariable)
{
    const std::string package = PackageFile();
    ASSERT_FALSE(package.empty()) << "no package in " SUITE_BUILD_DIR " (package_check makes it)";
    TempFolder unpacked;
    const ProcessResult unpack = runProcess("dpkg-deb", {"-x", package, unpacked.path()});
    ASSERT_EQ(unpack.exitCode, 0) << unpack.err;
    const std::string programs = unpacked.path() + "/usr/lib/" + ktSuite::Name;
    TempFolder seamBuild;
    fs::copy_file(SUITE_FAULT_SEAM_BIN_DIR "/datloader", seamBuild.file("datloader"));

    // The test build shows that the variable arms a fault; the package's program must not see it.
    const struct {
        std::string folder;
        int exitCode;
        bool faultReported;
        const char* loaded; // a code that must be in the table afterwards
    } cases[] = {{programs, 0, false, "G"}, {seamBuild.path(), 1, true, "R"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.folder);
        TestDatabase db("CREATE TABLE COLOURS (CODE VARCHAR(5) NOT NULL PRIMARY KEY, NAME VARCHAR(40));");
        writeFile(c.folder + "/Firebird_Aliases.ini", "[Databases]\nTest = " + db.location() + "\n");
        TempFolder data;
        writeFile(data.file("colours.dat"), kData);
        const ProcessResult load = LoadWithFaultArmed(c.folder + "/datloader", data);
        EXPECT_EQ(load.exitCode, c.exitCode) << load.err;
        EXPECT_EQ(load.err.find("is unknown") != std::string::npos, c.faultReported) << load.err;
        EXPECT_NE(db.isql("SELECT 'found' FROM COLOURS WHERE CODE = '" + std::string(c.loaded) + "';").find("found"),
                  std::string::npos);
    }
}

} // namespace
