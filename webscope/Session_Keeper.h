#pragma once
// Sessions kept open between the requests of a long-running process: one per
// database location, handed to a later request on that location only while
// its connection still answers and the location still leads to the file it
// opened. Otherwise the request connects anew, as a process of its own would.
//
// Whether the location still leads to that file is told by the file's
// device and inode where this process may look; else (a server's file that
// only the server's user may look at) by the server: before the kept
// connection is used again, and at most every few seconds, a new
// connection to the location must see it among the attachments of its
// database. A file put in the location's place is a database of its own.

#include "Child_Datamodule.h"

#include <chrono>
#include <map>
#include <memory>
#include <string>
#include <sys/types.h>

namespace webscope {

// What a location's file is at one moment, as far as this process can tell.
struct TFileIdentity {
    enum class TState { Unknown, Gone, Present };
    TState State = TState::Unknown; // Unknown: a server's file, an alias, no right to look
    dev_t Device = 0;
    ino_t Inode = 0;

    static TFileIdentity Of(const std::string& Location);
    bool operator==(const TFileIdentity&) const = default;
};

class TSessionKeeper {
public:
    // The session kept for Location when it is still usable, with the
    // request's transaction started; else nothing (an unusable one is
    // closed). Notes what Location's file is now, for Keep.
    std::unique_ptr<TChild_DataModule> Take(const std::string& Location);
    // Ends the request's work on Session (its query's transaction rolled
    // back, the session's own committed) and keeps it for a later request,
    // when it is connected and its file is the one noted at Take. Otherwise
    // the session is closed.
    void Keep(std::unique_ptr<TChild_DataModule> Session);

    // How often a file that only the server may look at is asked after.
    static constexpr std::chrono::seconds kServerCheckEvery{2};

private:
    // What the server says about a kept connection's file: the connection's
    // own attachment, as its database lists it, and when the location last
    // led to it (seen from a new connection, or the connection was made).
    struct TServerView {
        std::string Attachment; // empty: not asked yet
        std::chrono::steady_clock::time_point SeenAt;
    };
    struct TNoted {
        TFileIdentity File;
        TServerView Server;
    };
    struct TKept {
        std::unique_ptr<TChild_DataModule> Session;
        TNoted Noted;
    };
    static bool BeginWork(TChild_DataModule& Session);
    static bool EndWork(TChild_DataModule& Session);
    // Whether the location, as the server sees it now, still holds Session's
    // file (Session with no transaction); asks a new connection only when
    // the last look is old.
    static bool ServerShowsSameFile(TChild_DataModule& Session, TServerView& View);

    std::map<std::string, TKept> FKept;
    std::map<std::string, TNoted> FNoted;
};

} // namespace webscope
