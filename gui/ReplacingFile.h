#pragma once
// A file written in full before it takes its name: the text goes to a new
// temporary file beside the target, and Commit renames it over the target.
// Without a successful Commit the temporary file is removed and the target
// stays as it was. Errors raise std::runtime_error "Cannot write <file>: <reason>".

#include <string>

namespace gui {

class TReplacingFile {
public:
    explicit TReplacingFile(std::string target);
    // Removes the temporary file unless committed.
    ~TReplacingFile();
    TReplacingFile(const TReplacingFile&) = delete;
    TReplacingFile& operator=(const TReplacingFile&) = delete;

    void Write(const std::string& text);
    // Writes everything to the disk and puts the file in the target's place.
    void Commit();

private:
    [[noreturn]] void Fail(int error) const;

    std::string FTarget;
    std::string FTemporary;
    int FHandle = -1;
};

} // namespace gui
