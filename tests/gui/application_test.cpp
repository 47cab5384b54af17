// The application object: ownership order, the default error handling, the
// error box, and the check for a reachable display.
#include "Application.h"
#include "Display.h"
#include "ErrorBox.h"

#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>


#include <csignal>
#include <cstdlib>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// One call of the error sink. The fixture keeps the calls in order of arrival, so a test can check
// them by index.
struct RecordedError {
    QString caption;
    QString message;
};

// One application per test, on the offscreen platform, with the error box
// replaced by a recorder.
class GuiApplication : public ::testing::Test {
protected:
    GuiApplication()
    {
        // Qt chooses its platform plugin while the application object is constructed, so the
        // variable has to be set before that. The offscreen plugin needs no display.
        qputenv("QT_QPA_PLATFORM", "offscreen");
        app = std::make_unique<gui::TApplication>(argc, argv);
        app->SetTitle("Testbench");
        // SetErrorSink returns the sink it replaces, which the destructor needs. The new sink
        // captures this fixture and must not stay installed after it.
        previousSink = gui::SetErrorSink([this](const QString& caption, const QString& message) {
            errors.push_back({caption, message});
        });
    }
    ~GuiApplication() override
    {
        // The recorder goes first, so an error reported while the application is being destroyed
        // no longer reaches the fixture.
        gui::SetErrorSink(previousSink);
        app.reset();
    }

    // Qt requires argc and argv to stay valid as long as the application exists. They are members
    // declared before app, so they are destroyed after it.
    int argc = 1;
    char name[8] = "gui";
    char* argv[2] = {name, nullptr};
    std::unique_ptr<gui::TApplication> app;
    gui::ErrorSink previousSink;
    std::vector<RecordedError> errors;
};

// Zero timers of one thread fire in the order they were started: two handlers throw, the third
// sets the flag and the fourth quits. Run can only return 0 here if neither exception ended the
// loop.
TEST_F(GuiApplication, ErrorEscapingAHandlerReachesTheErrorBoxAndTheProgramGoesOn)
{
    bool laterEventRan = false;
    QTimer::singleShot(0, app.get(), [] { throw std::runtime_error("Table unknown\r\nNOSUCH"); });
    // An int carries no what() text, so the message expected for it is the fixed "Unknown error".
    QTimer::singleShot(0, app.get(), [] { throw 42; });
    QTimer::singleShot(0, app.get(), [&] { laterEventRan = true; });
    QTimer::singleShot(0, app.get(), [] { QCoreApplication::quit(); });
    EXPECT_EQ(app->Run(), 0);

    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0].caption, "Testbench");
    EXPECT_EQ(errors[0].message, "Table unknown\r\nNOSUCH");
    EXPECT_EQ(errors[1].message, "Unknown error");
    EXPECT_TRUE(laterEventRan);
}

TEST_F(GuiApplication, ErrorEscapingAGuardedSignalHandlerReachesTheErrorBox)
{
    QPushButton button;
    int clicks = 0;
    // Two handlers on one signal and two clicks give four calls. The errors arrive as SQL, token,
    // SQL, token, so indexes 2 and 3 belong to the second click and show that both connections
    // outlived the first errors.
    QObject::connect(&button, &QPushButton::clicked, &button, gui::Guarded([&](bool) {
                         ++clicks;
                         throw std::runtime_error("Dynamic SQL Error");
                     }));
    QObject::connect(&button, &QPushButton::clicked, &button, gui::Guarded([&] { // ignores the argument
                         ++clicks;
                         throw std::runtime_error("Token unknown");
                     }));
    button.click();
    button.click();
    EXPECT_EQ(clicks, 4);
    ASSERT_EQ(errors.size(), 4u);
    EXPECT_EQ(errors[2].message, "Dynamic SQL Error");
    EXPECT_EQ(errors[3].message, "Token unknown");
}

TEST_F(GuiApplication, DefaultErrorBoxIsAMessageBoxWithTitleAndMessage)
{
    // An empty sink selects the built-in box. The fixture's destructor still puts back the sink
    // that was there before the test.
    gui::SetErrorSink({}); // the real message box
    QString caption, text;
    // The inner timer is queued before the throw. The box opened for the exception runs an event
    // loop of its own, and the inner timer fires there while the box is the active modal widget.
    QTimer::singleShot(0, app.get(), [&] {
        // The box is modal: read and close it from inside its own loop, then end the test's loop.
        QTimer::singleShot(0, [&] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                caption = box->windowTitle();
                text = box->text();
                box->accept();
            }
            // Queued whether or not a box was found, so that Run returns in both cases. Without a
            // box the two strings stay empty and the checks after Run fail.
            QTimer::singleShot(0, [] { QCoreApplication::quit(); });
        });
        throw std::runtime_error("unavailable database");
    });
    app->Run();
    EXPECT_EQ(caption, "Testbench");
    EXPECT_EQ(text, "unavailable database");
}

TEST_F(GuiApplication, OwnedObjectsAreDestroyedInReverseOrderOfCreation)
{
    struct Recorder {
        std::vector<std::string>* log;
        std::string name;
        // Each destruction adds an entry, so a temporary copy made inside CreateForm would show up
        // in the log too. The check for an empty log after both calls rules that out.
        ~Recorder() { log->push_back(name); }
    };
    std::vector<std::string> destroyed;
    app->CreateForm<Recorder>(&destroyed, "session");
    Recorder& window = app->CreateForm<Recorder>(&destroyed, "window");
    EXPECT_EQ(window.name, "window");
    EXPECT_TRUE(destroyed.empty());
    // The application must go while the log still exists: destroyed is a local of the test,
    // whereas app is a fixture member that would otherwise outlive it.
    app.reset();
    EXPECT_EQ(destroyed, (std::vector<std::string>{"window", "session"}));
}

// Sets or removes environment variables for one scope.
class ScopedEnvironment {
public:
    // A null value removes the variable. The state before each call is saved, with nullopt for a
    // variable that was not set, so that unset and empty are restored differently.
    void Set(const char* name, const char* value)
    {
        // The pointer from getenv may become invalid once the environment changes, so the old
        // value is copied into a string before setenv or unsetenv runs.
        const char* old = std::getenv(name);
        saved_.push_back({name, old ? std::optional<std::string>(old) : std::nullopt});
        if (value)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        // Newest first, so that the oldest saved value wins when one variable was set twice. With
        // X unset, Set(X, "a") and Set(X, "b") save nullopt and "a"; undoing "a" first and nullopt
        // last leaves X unset again.
        for (auto it = saved_.rbegin(); it != saved_.rend(); ++it) {
            if (it->second)
                setenv(it->first.c_str(), it->second->c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }

private:
    std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

// The last two cases show that the option outranks the variable in both directions. In a list such
// as "xcb;offscreen" one usable entry is enough, and what follows a colon, as in
// "offscreen:fontengine=freetype", does not change the answer.
TEST(GuiDisplayAvailable, FollowsTheOptionTheEnvironmentAndTheReachableServer)
{
    struct Case {
        const char* platformOption; // -platform value, or none
        const char* qpaPlatform;    // QT_QPA_PLATFORM, or unset
        const char* display;        // DISPLAY, or unset
        bool expected;
    };
    // Display ":87" names an X server that does not run.
    const Case cases[] = {
        {nullptr, "offscreen", nullptr, true},
        {nullptr, "minimal", nullptr, true},
        {nullptr, "xcb", nullptr, false},
        {nullptr, "xcb", ":87", false},
        {nullptr, nullptr, nullptr, false},
        {nullptr, nullptr, ":87", false},
        {nullptr, "xcb;offscreen", ":87", true},
        {nullptr, "offscreen:fontengine=freetype", nullptr, true},
        {"offscreen", "xcb", nullptr, true},
        {"xcb", "offscreen", nullptr, false},
    };
    for (const Case& c : cases) {
        // Declared inside the loop, so each case's variables are restored before the next case
        // sets its own.
        ScopedEnvironment env;
        env.Set("QT_QPA_PLATFORM", c.qpaPlatform);
        env.Set("DISPLAY", c.display);
        // Removed so that the session the tests are started from cannot change the answer.
        env.Set("WAYLAND_DISPLAY", nullptr);
        env.Set("XDG_SESSION_TYPE", nullptr);
        std::vector<const char*> args = {"prog"};
        if (c.platformOption) {
            args.push_back("-platform");
            args.push_back(c.platformOption);
        }
        EXPECT_EQ(gui::DisplayAvailable(static_cast<int>(args.size()), args.data()), c.expected)
            << "option " << (c.platformOption ? c.platformOption : "-") << ", QT_QPA_PLATFORM "
            << (c.qpaPlatform ? c.qpaPlatform : "-") << ", DISPLAY " << (c.display ? c.display : "-");
    }
}

// A virtual X server on a free display that it chooses itself, stopped with the object.
class VirtualXServer {
public:
    // Starts the server and waits for its display number. On failure display_ stays empty, which
    // the caller has to check.
    VirtualXServer()
    {
        // The server inherits the write end across exec and is told its descriptor number; the
        // parent reads the display number from the other end.
        int ready[2];
        if (pipe(ready) != 0)
            return;
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            const std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-nolisten", "tcp", "-noreset", static_cast<char*>(nullptr));
            // Reached only when exec fails. _exit leaves without running the exit handlers or
            // flushing the buffers copied from the parent. It also closes the child's write end,
            // so the parent's wait ends at once.
            _exit(127);
        }
        // While the parent held a write end of its own, a dead child would not show as end of file
        // and the wait would last the full ten seconds.
        close(ready[1]);
        // Xvfb writes its display number once it accepts clients.
        pollfd wait{ready[0], POLLIN, 0};
        // Zeroed and read one byte short of its size, so the text is always terminated. A reply of
        // "99" and a newline becomes ":99".
        char number[16] = {};
        if (poll(&wait, 1, 10000) == 1 && read(ready[0], number, sizeof number - 1) > 0)
            display_ = ":" + std::string(number).substr(0, std::string(number).find('\n'));
        readyPipe_ = ready[0]; // open while the server runs: it may write to it again
    }
    ~VirtualXServer()
    {
        // A failed fork leaves -1 here, and kill with -1 would signal every process the user may
        // signal. waitpid then blocks until the server has ended and leaves no zombie.
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        if (readyPipe_ >= 0)
            close(readyPipe_);
    }
    // Empty when the server did not start.
    const std::string& display() const { return display_; }

private:
    std::string display_;
    pid_t pid_ = -1;
    int readyPipe_ = -1;
};

TEST(GuiDisplayAvailable, FindsARunningXServer)
{
    // Constructed before env and therefore destroyed after it: DISPLAY is restored before the
    // server it names stops.
    VirtualXServer server;
    ASSERT_FALSE(server.display().empty()) << "Xvfb did not start";
    ScopedEnvironment env;
    env.Set("QT_QPA_PLATFORM", nullptr);
    env.Set("XDG_SESSION_TYPE", nullptr);
    env.Set("DISPLAY", server.display().c_str());
    const char* args[] = {"prog"};
    EXPECT_TRUE(gui::DisplayAvailable(1, args));
    env.Set("QT_QPA_PLATFORM", "xcb");
    EXPECT_TRUE(gui::DisplayAvailable(1, args));
}

} // namespace
