#pragma once
// How long a request's database session lives: made with the request, or
// taken from the keeper for the database the request connects to (a kept
// connection replaces the new session before it connects); handed back to
// the keeper when the request ends, or closed where nothing keeps it.

#include "Child_Datamodule.h"
#include "Session_Keeper.h"

#include <memory>
#include <string>

namespace webscope {

class TSessionLifetime {
public:
    // Keeper: where sessions outlive their requests; none: each closes with its request.
    explicit TSessionLifetime(TSessionKeeper* Keeper) : FKeeper(Keeper) {}

    // A new session, set for Webscope's reading: read-only selects, rolled
    // back, whose rows are read once, top to bottom.
    static std::unique_ptr<TChild_DataModule> NewSession();
    // Before Session connects to Location: a session kept for Location
    // takes its place, and the new one goes back unused. True when it did.
    bool TakeKept(std::unique_ptr<TChild_DataModule>& Session, const std::string& Location) const;
    // The request's end: the keeper keeps Session when it can; else it closes.
    void End(std::unique_ptr<TChild_DataModule> Session) const;

private:
    TSessionKeeper* FKeeper;
};

} // namespace webscope
