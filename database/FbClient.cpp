/*
 * Loads the client library on first use and wraps what each call of its interfaces needs. Master,
 * Util and Dispatcher read one static record, and the making of that record fixes the order: lock
 * folder, engine root, library, signal refusal. TStatus turns a failed call into an exception with
 * the library's message lines. The forced endings drop a handle whatever the ending call reports.
 */
#include "FbClient.h"

#include "DBErrors.h"
#include "EngineRoot.h"

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <dlfcn.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fbclient {
namespace {

const char* const kClientLibrary = "libfbclient.so.2";

std::atomic<bool> signalsLeftToProgram{false};

// From the client library's C interface (ibase.h).
constexpr int kShutConfirmation = 1; // fb_shut_confirmation
constexpr int kShutReasonSignal = -5; // fb_shutrsn_signal

// Asked before a shutdown: non-zero refuses it.
int RefuseShutdownOnSignal(int reason, int, void*)
{
    // Any reason but the signal one gives 0, which lets the shutdown go on.
    return reason == kShutReasonSignal ? 1 : 0;
}

// Registers the refusal with the client library when it is loaded.
void RegisterSignalRefusal()
{
    // RTLD_NOLOAD gives a handle only when the library is in the process already, so an early
    // request does not load it before the folders are prepared.
    void* library = dlopen(kClientLibrary, RTLD_NOW | RTLD_NOLOAD);
    if (!library)
        return;
    using TCallback = int (*)(int, int, void*);
    using TRegister = std::intptr_t (*)(std::intptr_t*, TCallback, int, void*);
    if (auto registerCallback = reinterpret_cast<TRegister>(dlsym(library, "fb_shutdown_callback"))) {
        // A plain status vector, because TStatus would call Master and so enter again the static
        // initialiser this may be running in.
        std::intptr_t status[20] = {};
        registerCallback(status, RefuseShutdownOnSignal, kShutConfirmation, nullptr);
    }
    dlclose(library); // balances this open; the library stays loaded
}

struct TClient {
    Firebird::IMaster* master;
    Firebird::IUtil* util;
    Firebird::IProvider* dispatcher;
};

const TClient& Client()
{
    // The initialiser runs once even when several threads arrive together, and is tried again by
    // the next call if it throws. Both folders are prepared before the load because they reach the
    // engine through environment variables.
    static const TClient client = [] {
        PrepareEngineRoot(PrepareLockFolder());
        Firebird::IMaster* master = LoadClientLibrary(kClientLibrary);
        // Serves a request made before the load, which found no library to register with.
        if (signalsLeftToProgram)
            RegisterSignalRefusal();
        return TClient{master, master->getUtilInterface(), master->getDispatcher()};
    }();
    return client;
}

bool IsOwnFolder(const std::string& path)
{
    struct stat info {};
    // lstat does not follow a symbolic link, so a link with this name fails the folder test even
    // when it points to a folder of this user.
    return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
           access(path.c_str(), W_OK | X_OK) == 0;
}

std::string OwnLockFolder()
{
    std::string folder = "/tmp/firebird-" + std::to_string(geteuid());
    // mkdir also fails when the folder is left from an earlier run; it is then used again,
    // provided that it belongs to this user and can be written.
    if (mkdir(folder.c_str(), 0700) == 0 || IsOwnFolder(folder))
        return folder;
    // Someone else holds that name: take a fresh private folder instead.
    std::string pattern = folder + "-XXXXXX";
    // mkdtemp replaces the X's in the string itself, so pattern then holds the real name.
    if (mkdtemp(pattern.data()))
        return pattern;
    return {};
}

} // namespace

Firebird::IMaster* LoadClientLibrary(const std::string& fileName)
{
    // Never unloaded: the library shuts itself down at process exit.
    void* library = dlopen(fileName.c_str(), RTLD_NOW);
    if (!library) {
        const char* reason = dlerror();
        throw EDatabaseError("The Firebird client library " + fileName + " could not be loaded: " +
                             (reason ? reason : "unknown reason"));
    }
    using TGetMaster = Firebird::IMaster* (*)();
    auto getMaster = reinterpret_cast<TGetMaster>(dlsym(library, "fb_get_master_interface"));
    if (!getMaster)
        throw EDatabaseError("The Firebird client library " + fileName +
                             " has no entry point fb_get_master_interface");
    return getMaster();
}

std::string PrepareLockFolder(const std::string& sharedFolder)
{
    if (std::getenv("FIREBIRD_LOCK"))
        return {};
    struct stat info {};
    bool exists = stat(sharedFolder.c_str(), &info) == 0;
    if (!exists || access(sharedFolder.c_str(), W_OK | X_OK) == 0)
        return {}; // the engine creates or uses the shared folder itself
    std::string folder = OwnLockFolder();
    if (!folder.empty())
        setenv("FIREBIRD_LOCK", folder.c_str(), 0);
    return folder;
}

void LeaveTerminationSignalsToProgram()
{
    // Only the first call registers. If the library is not loaded yet, nothing is registered here
    // and Client does it after the load.
    if (!signalsLeftToProgram.exchange(true))
        RegisterSignalRefusal();
}

Firebird::IMaster* Master() { return Client().master; }
Firebird::IUtil* Util() { return Client().util; }
Firebird::IProvider* Dispatcher() { return Client().dispatcher; }

std::vector<std::string> MessageLines(Firebird::IStatus* status)
{
    char buffer[4096];
    Util()->formatStatus(buffer, sizeof buffer, status);
    std::vector<std::string> lines;
    std::string text(buffer);
    size_t start = 0;
    // Text that ends in a newline gives one last empty piece, which is dropped: "A\n-B\n" gives
    // "A" and "B".
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        // Every line after the first comes with a leading "-".
        if (!lines.empty() && !line.empty() && line.front() == '-')
            line.erase(0, 1);
        if (!line.empty())
            lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

// FStatus is declared before FWrapper, so it is already set when the wrapper is built on it.
TStatus::TStatus() : FStatus(Master()->getStatus()), FWrapper(FStatus) {}

TStatus::~TStatus() { FStatus->dispose(); }

void TStatus::Check()
{
    if (Failed())
        Raise();
}

void TStatus::Raise()
{
    const intptr_t* errors = FWrapper.getErrors();
    // The code is taken only from a vector that opens with an error code; otherwise the exception
    // carries 0.
    long code = errors && errors[0] == 1 /* isc_arg_gds */ ? static_cast<long>(errors[1]) : 0;
    // The lines must be read before init clears the status, which is then ready for another call
    // once the exception is caught.
    std::vector<std::string> lines = MessageLines(&FWrapper);
    FWrapper.init();
    throw EIBInterBaseError(lines, code);
}

namespace {

// Ends `handle` by `end` (close, free, rollback, detach); when that fails the
// handle is released instead. The handle is dropped either way.
template <typename THandle, typename TEnd>
void EndForced(THandle*& handle, TEnd end)
{
    if (!handle)
        return;
    TStatus s;
    // An ending call that succeeds gives up the interface's reference as well, so release follows
    // only a failure; calling it in both cases would release twice.
    end(handle, s.get());
    if (s.Failed())
        handle->release();
    handle = nullptr;
}

} // namespace

void CloseForced(Firebird::IResultSet*& cursor)
{
    EndForced(cursor, [](auto* h, auto* status) { h->close(status); });
}

void FreeForced(Firebird::IStatement*& statement)
{
    EndForced(statement, [](auto* h, auto* status) { h->free(status); });
}

void RollbackForced(Firebird::ITransaction*& transaction)
{
    EndForced(transaction, [](auto* h, auto* status) { h->rollback(status); });
}

void CommitForced(Firebird::ITransaction*& transaction)
{
    if (!transaction)
        return;
    TStatus s;
    transaction->commit(s.get());
    // After a failed commit the transaction is still held, and RollbackForced ends or releases it.
    if (s.Failed())
        RollbackForced(transaction);
    transaction = nullptr;
}

void DetachForced(Firebird::IAttachment*& attachment)
{
    EndForced(attachment, [](auto* h, auto* status) { h->detach(status); });
}

std::string QuoteName(const std::string& name)
{
    std::string quoted = "\"";
    for (char c : name) {
        // The name a"b becomes "a""b".
        quoted += c;
        if (c == '"')
            quoted += '"';
    }
    return quoted + "\"";
}

} // namespace fbclient
