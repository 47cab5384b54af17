#pragma once
// The Firebird client library, loaded at run time, and the status handling
// every call of its interfaces needs. Used inside the layer only.

#include <firebird/Interface.h>

#include <string>
#include <vector>

namespace fbclient {

// Loads libfbclient.so.2 once (after preparing the engine's lock folder and,
// for sharing database files, its root: see EngineRoot.h) and returns its
// master interface. EDatabaseError when the library is missing.
Firebird::IMaster* Master();
Firebird::IUtil* Util();
Firebird::IProvider* Dispatcher();

// On SIGINT and SIGTERM the client library shuts every connection down by
// itself. A program that ends on those signals in its own way (posting and
// committing first) asks it not to; callable before or after the library loads.
void LeaveTerminationSignalsToProgram();

// Opens a client library by file name and returns its master interface;
// EDatabaseError naming the library when it cannot be loaded.
Firebird::IMaster* LoadClientLibrary(const std::string& fileName);

// Chooses a lock folder for the embedded engine when the shared one cannot
// be written by this user, by setting FIREBIRD_LOCK (unless already set).
// Returns the folder chosen, or empty when nothing had to change.
std::string PrepareLockFolder(const std::string& sharedFolder = "/tmp/firebird");

// The message lines of a status vector, as the client library words them.
std::vector<std::string> MessageLines(Firebird::IStatus* status);

// A status for interface calls. Check() raises EIBInterBaseError when the
// last call failed.
class TStatus {
public:
    TStatus();
    ~TStatus();
    TStatus(const TStatus&) = delete;
    TStatus& operator=(const TStatus&) = delete;

    Firebird::CheckStatusWrapper* get() { return &FWrapper; }
    bool Failed() const { return (FWrapper.getState() & Firebird::IStatus::STATE_ERRORS) != 0; }
    void Check();
    [[noreturn]] void Raise();
    void Clear() { FWrapper.init(); }

private:
    Firebird::IStatus* FStatus;
    Firebird::CheckStatusWrapper FWrapper;
};

// Ends a handle that may belong to a lost connection: the ending call, and
// release() when that fails. Errors are ignored; the pointer becomes null.
void CloseForced(Firebird::IResultSet*& cursor);
void FreeForced(Firebird::IStatement*& statement);
void RollbackForced(Firebird::ITransaction*& transaction);
void CommitForced(Firebird::ITransaction*& transaction);   // falls back to a rollback
void DetachForced(Firebird::IAttachment*& attachment);

// Double-quotes an SQL name, doubling any double quote inside it.
std::string QuoteName(const std::string& name);

} // namespace fbclient
