// The login file for unattended runs: what it reads, and what it refuses
// (access by others, lines it does not know, no user), never quoting a value.

#include "LoginFile.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>

namespace {

// Puts the text into a file named login in a fresh folder of its own and takes the folder away
// again at the end. mkdtemp writes the final name over the X's, so the template has to be a
// writable array and not a pointer to a literal.
struct LoginFile {
    std::filesystem::path path;
    LoginFile(const std::string& text, mode_t mode)
    {
        char folder[] = "/tmp/login-file-test-XXXXXX";
        path = std::filesystem::path(mkdtemp(folder)) / "login";
        std::ofstream(path, std::ios::binary) << text;
        // The temporary stream is closed at the end of the statement above, so the text is on disk
        // before the mode changes. chmod sets exactly the bits asked for, whatever the umask took
        // away when the file was created.
        chmod(path.c_str(), mode);
    }
    ~LoginFile() { std::filesystem::remove_all(path.parent_path()); }
};

TEST(LoginFile, ReadsUserPasswordAndRoleAsTheyStand)
{
    struct Case {
        const char* text;
        const char* user;
        const char* password;
        const char* role;
    };
    // The second case shows what is passed over and what is kept: comment and blank lines are
    // skipped, keys match in either case and the CR of a line end is dropped, while blanks around
    // the password, its backslash, quote and second equals sign stay. Without a role line Role is
    // empty.
    const Case cases[] = {
        {"user=READER\npassword=s3cret\n", "READER", "s3cret", ""},
        {"# for the site\n\nUSER=reader\r\nPassword= a\\b\"c=d \r\nrole=WEB_READ\r\n", "reader", " a\\b\"c=d ", "WEB_READ"},
        {"user=x\npassword=ends with backslash\\", "x", "ends with backslash\\", ""},
        {"user=x\npassword=\n", "x", "", ""},
    };
    for (const Case& c : cases) {
        LoginFile file(c.text, 0600);
        const TLogin login = ReadLoginFile(file.path);
        EXPECT_EQ(login.User, c.user) << c.text;
        EXPECT_EQ(login.Password, c.password) << c.text;
        EXPECT_EQ(login.Role, c.role) << c.text;
    }
}

TEST(LoginFile, RefusesWithTheFileAndTheReasonButNeverTheValue)
{
    struct Case {
        const char* text;
        mode_t mode;
        const char* reason;
    };
    // Each of the first three modes adds a single bit to 0600: reading by the group, reading by
    // others, writing by the group. The next two have a bad second line, one without an equals
    // sign and one with an unknown key.
    const Case cases[] = {
        {"user=x\npassword=TOPSECRET\n", 0640, "mode 0640"},
        {"user=x\npassword=TOPSECRET\n", 0604, "mode 0604"},
        {"user=x\npassword=TOPSECRET\n", 0620, "mode 0620"},
        {"user=x\nTOPSECRET\n", 0600, "line 2"},
        {"user=x\npasswd=TOPSECRET\n", 0600, "line 2"},
        {"password=TOPSECRET\n", 0600, "names no user"},
    };
    for (const Case& c : cases) {
        LoginFile file(c.text, c.mode);
        try {
            ReadLoginFile(file.path);
            // Reached only if no exception came; one of another type leaves the loop and fails the
            // test as well.
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ELoginFileError& e) {
            const std::string message = e.what();
            EXPECT_NE(message.find(file.path.string()), std::string::npos) << message;
            EXPECT_NE(message.find(c.reason), std::string::npos) << message;
            // Every case's text holds this word, so a message that quoted the offending line would
            // be caught here.
            EXPECT_EQ(message.find("TOPSECRET"), std::string::npos) << message;
        }
    }
}

TEST(LoginFile, AMissingFileIsRefusedByName)
{
    // The inner catch compares the whole message and then rethrows, so that EXPECT_THROW still
    // sees the exception and can check its type.
    EXPECT_THROW(
        {
            try {
                ReadLoginFile("/nonexistent/login");
            } catch (const ELoginFileError& e) {
                EXPECT_STREQ(e.what(), "Login file \"/nonexistent/login\": cannot be read");
                throw;
            }
        },
        ELoginFileError);
}

} // namespace
