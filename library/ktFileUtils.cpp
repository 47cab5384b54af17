/*
 * Wraps POSIX file calls for components that save through a temporary file and a rename. The
 * descriptor class closes on every way out, including exceptions, and failed reads and writes
 * become EInOutError carrying errno. A durable replacement combines several of these helpers:
 * create a unique file, write it, match its permissions, rename it in the caller, then sync the
 * folder.
 */
#include "ktFileUtils.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "ktErrors.h"

namespace {

class FileDescriptor {
public:
    explicit FileDescriptor(int fd) : Fd_(fd) {}
    ~FileDescriptor()
    {
        if (Fd_ >= 0)
            ::close(Fd_);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int Get() const { return Fd_; }
    // Closes now, reporting the error that close may carry (delayed write errors).
    int Close()
    {
        const int result = ::close(Fd_);
        // Marks the descriptor as closed even when close failed, so the destructor cannot close a
        // number that may since have been reused.
        Fd_ = -1;
        return result;
    }

private:
    int Fd_;
};

[[noreturn]] void ThrowInOut(const std::string& what, const std::string& path, int error)
{
    throw EInOutError(what + " \"" + path + "\". " + std::strerror(error), error);
}

size_t NameStart(const std::string& path)
{
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? 0 : slash + 1;
}

} // namespace

bool ktFileExists(const std::string& path)
{
    // stat follows symbolic links, so a link whose target is missing counts as not existing.
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && !S_ISDIR(info.st_mode);
}

std::string ktExtractFileExt(const std::string& path)
{
    const size_t dot = path.rfind('.');
    // A dot in a folder name does not count: "/etc.d/hosts" has no extension and "/a/b.tar.gz" has
    // ".gz". A name that starts with its only dot, such as ".profile", is all extension.
    return (dot == std::string::npos || dot < NameStart(path)) ? std::string() : path.substr(dot);
}

std::string ktChangeFileExt(const std::string& path, const std::string& ext)
{
    return path.substr(0, path.size() - ktExtractFileExt(path).size()) + ext;
}

std::string ktExtractFilePath(const std::string& path)
{
    return path.substr(0, NameStart(path));
}

// A FIFO or device is opened without waiting for a writer, then refused:
// reading one could block for ever.
std::string ktReadFile(const std::string& path)
{
    FileDescriptor fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY));
    if (fd.Get() < 0)
        throw EFOpenError("Cannot open file \"" + path + "\". " + std::strerror(errno));
    // Checks the opened descriptor rather than the path, so the file examined is the one that is
    // read.
    struct stat info {};
    if (::fstat(fd.Get(), &info) != 0)
        ThrowInOut("Cannot read file", path, errno);
    if (!S_ISREG(info.st_mode))
        throw EFOpenError("Cannot open file \"" + path + "\". It is not a regular file");
    ::fcntl(fd.Get(), F_SETFL, ::fcntl(fd.Get(), F_GETFL) & ~O_NONBLOCK);
    std::string content;
    std::vector<char> buffer(65536);
    for (;;) {
        const ssize_t got = ::read(fd.Get(), buffer.data(), buffer.size());
        if (got == 0)
            return content;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            ThrowInOut("Cannot read file", path, errno);
        }
        content.append(buffer.data(), static_cast<size_t>(got));
    }
}

void ktWriteFileDurably(const std::string& path, const std::string& content)
{
    FileDescriptor fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666));
    if (fd.Get() < 0)
        ThrowInOut("Cannot create file", path, errno);
    // write may accept only part of the data, so the loop continues from the first byte not yet
    // taken.
    size_t written = 0;
    while (written < content.size()) {
        const ssize_t put = ::write(fd.Get(), content.data() + written, content.size() - written);
        if (put < 0) {
            if (errno == EINTR)
                continue;
            ThrowInOut("Cannot write file", path, errno);
        }
        written += static_cast<size_t>(put);
    }
    // EINVAL and EROFS mean that the target does not support syncing, not that data was lost.
    if (::fsync(fd.Get()) != 0 && errno != EINVAL && errno != EROFS)
        ThrowInOut("Cannot write file", path, errno);
    if (fd.Close() != 0)
        ThrowInOut("Cannot write file", path, errno);
}

void ktSyncFolder(const std::string& folder)
{
    FileDescriptor fd(::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (fd.Get() >= 0)
        ::fsync(fd.Get());
}

std::string ktCreateUniqueFile(const std::string& folder, const std::string& stem)
{
    // The folder must already end with "/" (or be empty), because the parts are simply joined.
    std::string pattern = folder + stem + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    // mkostemp fills in the X characters in place, so it needs a writable, terminated buffer. The
    // file is created with access for its owner only and stays after the descriptor closes.
    FileDescriptor fd(::mkostemp(name.data(), O_CLOEXEC));
    if (fd.Get() < 0)
        ThrowInOut("Cannot create file", pattern, errno);
    return std::string(name.data());
}

void ktMatchPermissions(const std::string& file, const std::string& model)
{
    struct stat info {};
    mode_t mode = 0;
    if (::stat(model.c_str(), &info) == 0) {
        mode = info.st_mode & 07777;
    } else {
        // The umask can only be read by setting it, so it is put back at once. A mask of 022 gives
        // a new file 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    ::chmod(file.c_str(), mode);
}
