/*
 * Reads a login from a text file after checking the file's mode. ReadLoginFile calls
 * CheckOwnerOnly before it opens the file, then hands each line that is neither blank nor a
 * comment to TakeLine. Every failure goes through Refuse, which throws, so a caller gets a login
 * with a user name or an exception.
 */
#include "LoginFile.h"

#include <cstdio>
#include <fstream>
#include <sys/stat.h>

namespace {

std::string Lower(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return text;
}

std::string ModeText(mode_t mode)
{
    char text[8];
    // The mask drops the file type bits: 0100640 is shown as 0640.
    std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(mode & 07777));
    return text;
}

[[noreturn]] void Refuse(const std::string& path, const std::string& reason)
{
    throw ELoginFileError("Login file \"" + path + "\": " + reason);
}

void CheckOwnerOnly(const std::string& path)
{
    struct stat info {};
    if (stat(path.c_str(), &info) != 0)
        Refuse(path, "cannot be read");
    if (!S_ISREG(info.st_mode))
        Refuse(path, "is not a file");
    if (info.st_mode & (S_IRWXG | S_IRWXO))
        Refuse(path, "its group or others may access it (mode " + ModeText(info.st_mode) +
                         "); allow only its owner (chmod 600)");
}

// Takes one "key=value" line into login; false when the key is not known.
bool TakeLine(const std::string& line, TLogin& login)
{
    const std::size_t equals = line.find('=');
    if (equals == std::string::npos)
        return false;
    // The first equals sign splits the line, so "password=a=b" gives the value "a=b". Blanks
    // before the sign are dropped from the key, but those after it belong to the value.
    std::string key = line.substr(0, equals);
    while (!key.empty() && (key.back() == ' ' || key.back() == '\t'))
        key.pop_back();
    const std::string value = line.substr(equals + 1);
    const std::string name = Lower(key);
    if (name == "user")
        login.User = value;
    else if (name == "password")
        login.Password = value;
    else if (name == "role")
        login.Role = value;
    else
        return false;
    return true;
}

} // namespace

TLogin ReadLoginFile(const std::string& path)
{
    CheckOwnerOnly(path);
    std::ifstream in(path, std::ios::binary);
    if (!in)
        Refuse(path, "cannot be read");
    TLogin login;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        // Binary mode keeps the carriage return of CRLF files, which would otherwise end up in the
        // value.
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.find_first_not_of(" \t") == std::string::npos || line[line.find_first_not_of(" \t")] == '#')
            continue;
        // The message gives the line's number and not its text, which may hold a password.
        if (!TakeLine(line, login))
            Refuse(path, "line " + std::to_string(number) + " is not user=, password= or role=");
    }
    if (login.User.empty())
        Refuse(path, "names no user (a line user=NAME)");
    return login;
}
