#pragma once
// The one owner of a window's connection: every close, commit, rollback,
// alias change or reopening goes through it. It stops the jobs that work on
// the connection first, asks about held work before the connection is left,
// and refuses a second change while one is under way (a question's own event
// loop lets the user click on meanwhile).

#include <QString>

#include <functional>
#include <string>
#include <vector>

class QWidget;
class TBasic_DataModule;

namespace gui {

class TSessionOwner {
public:
    // The session must outlive the owner; a refused login is asked for in a
    // dialog over `window`.
    TSessionOwner(TBasic_DataModule& session, QWidget* window);
    TSessionOwner(const TSessionOwner&) = delete;
    TSessionOwner& operator=(const TSessionOwner&) = delete;

    // A job that works on the connection: `stop` ends it before any change.
    void AddJob(std::function<void()> stop);
    // Before held work is left (`leaving`: "closing the window", ...): ends
    // it as the user says; false when the work stays. Unset: no work is held.
    std::function<bool(const QString& leaving)> ConfirmLeave;

    // Stops the jobs, asks about held work when `leaving` is given, then runs
    // `change`. False, and nothing done, when another change is under way or
    // the work stays.
    bool Change(const QString& leaving, const std::function<void()>& change);
    bool Changing() const { return FChanging; }
    // Whether connecting to `alias` closes the open connection (an alias
    // without a location closes nothing).
    bool Leaves(const std::string& alias) const;

    // Connects to `alias` as a change; the held work is asked about only when
    // the connection changes. False when the change was refused or the work
    // stays (Problem() empty), or when Connect failed.
    bool OpenAlias(const std::string& alias, const QString& leaving);
    // Connects to `alias`, within a change. False when it is not connected
    // afterwards or the alias has no location (nothing changed then):
    // Problem() says why; an empty alias names nothing and nothing is said.
    bool Connect(const std::string& alias);
    // Why the last Connect left the window without a connection; empty when it connected.
    const QString& Problem() const { return FProblem; }

private:
    TBasic_DataModule& FSession;
    QWidget* FWindow;
    std::vector<std::function<void()>> FStopJobs;
    bool FChanging = false;
    QString FProblem;
};

} // namespace gui
