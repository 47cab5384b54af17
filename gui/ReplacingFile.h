#pragma once
// A file written in full before it takes its name: the text goes to a new
// temporary file beside the target, and Commit renames it over the target.
// Without a successful Commit the temporary file is removed and the target
// stays as it was. Errors raise std::runtime_error "Cannot write <file>: <reason>".

#include <sys/types.h>

#include <optional>
#include <string>

namespace gui {

class TReplacingFile {
public:
    // The new file gets `mode`, else the target's mode, else the umask's.
    explicit TReplacingFile(std::string target, std::optional<mode_t> mode = std::nullopt);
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
