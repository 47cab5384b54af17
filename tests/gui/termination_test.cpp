// A FIFO where a program expects its alias file or dbscope.ini is taken for
// a file that cannot be read, and SIGTERM ends a windowed program whatever
// it waits on: the error box that reports the file at start-up, or a call
// that does not return.
#include "process.h"
#include "test_database.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/syscall.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;
using testsupport::TempFolder;
using testsupport::writeFile;

constexpr int kGenerousWait = 120000; // ms; a guard against a hang, not a speed goal

std::string MakeFifo(const std::string& path)
{
    EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0) << path;
    return path;
}

// The copy of a program in folder, so that files beside it are the test's.
std::string CopyProgram(const std::string& name, const TempFolder& folder)
{
    fs::copy_file(std::string(SUITE_BIN_DIR) + "/" + name, folder.file(name));
    return folder.file(name);
}

bool CatchesSigterm(qint64 pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.starts_with("SigCgt:"))
            return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1;
    return false;
}

// The main thread waits in a message loop: before the main window runs, the loop of an error box.
bool WaitsForEvents(qint64 pid)
{
    std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
    long number = -1;
    syscall >> number;
    return number == SYS_poll || number == SYS_ppoll;
}

// Starts the program offscreen and sends SIGTERM once it handles the signal
// itself and waits in a message loop.
void StartAndTerminate(QProcess& program, const std::string& path, const QStringList& args)
{
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert("QT_QPA_PLATFORM", "offscreen");
    program.setProcessEnvironment(environment);
    program.start(QString::fromStdString(path), args);
    ASSERT_TRUE(program.waitForStarted());
    while (!CatchesSigterm(program.processId()) || !WaitsForEvents(program.processId()))
        ASSERT_FALSE(program.waitForFinished(20)) << program.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(program.processId()), SIGTERM);
}

TEST(Termination, WindowedProgramWithAFifoForAFileEndsOnSigterm)
{
    const struct {
        const char* program;
        bool fifoAliases; // else dbscope.ini is the FIFO
    } cases[] = {{"dbscope", true}, {"sqlbench", true}, {"dbscope", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.program) + (c.fifoAliases ? " alias file" : " dbscope.ini"));
        TempFolder folder;
        const std::string path = CopyProgram(c.program, folder);
        if (c.fifoAliases) {
            MakeFifo(folder.file("Firebird_Aliases.ini"));
        } else {
            writeFile(folder.file("Firebird_Aliases.ini"), "[Databases]\r\n");
            MakeFifo(folder.file("dbscope.ini"));
        }
        QProcess program;
        StartAndTerminate(program, path, {});
        ASSERT_TRUE(program.waitForFinished(kGenerousWait)) << "still running after SIGTERM";
        EXPECT_EQ(program.exitStatus(), QProcess::NormalExit) << program.readAllStandardError().toStdString();
    }
}

TEST(Termination, UnattendedProgramsReportAFifoAsAFileThatCannotBeRead)
{
    TempFolder folder;
    const std::string aliases = MakeFifo(folder.file("Firebird_Aliases.ini"));
    const std::string datloader = CopyProgram("datloader", folder);
    writeFile(folder.file("colours.dat"), "[Database]\nalias = Test\n[COLOURS]\nCODE\nR\n");
    const std::string reason = "Cannot open file \"" + aliases + "\". It is not a regular file";

    testsupport::ProcessOptions unattended;
    unattended.env = {{"DISPLAY", std::nullopt}, {"WAYLAND_DISPLAY", std::nullopt}, {"QT_QPA_PLATFORM", std::nullopt}};
    unattended.workingDirectory = folder.path();
    const auto load = testsupport::runProcess(datloader, {"/in", "colours.dat"}, unattended);
    EXPECT_EQ(load.exitCode, 1);
    EXPECT_NE(load.err.find(reason), std::string::npos) << load.err;

    // Webscope shows the page of an alias file it cannot read, as for a file whose reading fails.
    const std::string unreadable = folder.file("unreadable.ini");
    fs::create_symlink("/proc/self/mem", unreadable);
    testsupport::ProcessOptions cgi;
    cgi.env = {{"GATEWAY_INTERFACE", "CGI/1.1"}, {"REQUEST_METHOD", "GET"}, {"QUERY_STRING", ""}};
    const std::string webscope = std::string(SUITE_BIN_DIR) + "/webscope";
    const auto fifoPage = testsupport::runProcess(webscope, {"/ini", aliases}, cgi);
    const auto unreadablePage = testsupport::runProcess(webscope, {"/ini", unreadable}, cgi);
    EXPECT_EQ(fifoPage.exitCode, 0) << fifoPage.err;
    EXPECT_NE(fifoPage.out.find("</html>"), std::string::npos) << fifoPage.out;
    EXPECT_EQ(fifoPage.out, unreadablePage.out);
}

TEST(Termination, SigtermEndsAProgramStuckOutsideItsMessageLoop)
{
    TempFolder folder;
    const std::string fifo = MakeFifo(folder.file("never-written"));
    QProcess driver;
    driver.start(SUITE_BIN_DIR "/termination_driver", {QString::fromStdString(fifo)});
    ASSERT_TRUE(driver.waitForStarted());
    while (!driver.readAllStandardOutput().contains("ready"))
        ASSERT_TRUE(driver.waitForReadyRead(kGenerousWait)) << driver.readAllStandardError().toStdString();
    ::kill(static_cast<pid_t>(driver.processId()), SIGTERM);
    ASSERT_TRUE(driver.waitForFinished(kGenerousWait)) << "still running after SIGTERM";
    EXPECT_EQ(driver.exitStatus(), QProcess::CrashExit) << "ended by the signal itself";
    EXPECT_NE(driver.readAllStandardError().toStdString().find("signal 15 arrived while the program was busy"),
              std::string::npos);
}

} // namespace
