#pragma once
// Sessions kept open between the requests of a long-running process: one per
// database location, handed to a later request on that location only while
// its connection still answers and the location still leads to the file it
// opened. Otherwise the request connects anew, as a process of its own would.

#include "Child_Datamodule.h"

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

private:
    struct TKept {
        std::unique_ptr<TChild_DataModule> Session;
        TFileIdentity File;
    };
    static bool BeginWork(TChild_DataModule& Session);
    static bool EndWork(TChild_DataModule& Session);

    std::map<std::string, TKept> FKept;
    std::map<std::string, TFileIdentity> FNoted;
};

} // namespace webscope
