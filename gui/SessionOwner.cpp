/*
 * Guards changes of the database that a session is connected to. Change stops the registered jobs,
 * asks for consent where something would be left, then runs the change; OpenAlias passes Connect
 * through it. FProblem explains a failed connection and stays empty when the change was declined.
 */
#include "SessionOwner.h"

#include "Basic_Firebird_DataModule.h"
#include "LoginPrompt.h"
#include "ktCommon.h"

#include <QScopeGuard>

namespace gui {

namespace {

QString ProblemText(const std::string& alias, const QString& why)
{
    return QStringLiteral("Alias \"%1\" could not be opened: %2").arg(QString::fromStdString(alias), why);
}

} // namespace

TSessionOwner::TSessionOwner(TBasic_DataModule& session, QWidget* window) : FSession(session), FWindow(window) {}

void TSessionOwner::AddJob(std::function<void()> stop)
{
    FStopJobs.push_back(std::move(stop));
}

// Returns false without doing anything when called during another change, which can happen while a
// dialog runs its event loop.
bool TSessionOwner::Change(const QString& leaving, const std::function<void()>& change)
{
    if (FChanging)
        return false;
    FChanging = true;
    // Clears the flag on every way out, including an exception from a job or from the change.
    const auto done = qScopeGuard([this] { FChanging = false; });
    // Jobs stop before the question, so they stay stopped even when the user then declines.
    for (const std::function<void()>& stop : FStopJobs)
        stop();
    if (!leaving.isEmpty() && ConfirmLeave && !ConfirmLeave(leaving))
        return false;
    if (change)
        change();
    return true;
}

// An alias for the same location, or one without a location, leaves nothing, so OpenAlias does not
// ask.
bool TSessionOwner::Leaves(const std::string& alias) const
{
    const std::string location = FSession.GetDatabasePath(alias);
    return FSession.IBDatabase_Basic->Connected() && !location.empty() &&
           !SameText_kt(location, FSession.GetDatabase());
}

bool TSessionOwner::OpenAlias(const std::string& alias, const QString& leaving)
{
    FProblem.clear();
    bool connected = false;
    Change(Leaves(alias) ? leaving : QString(), [&] { connected = Connect(alias); });
    return connected;
}

bool TSessionOwner::Connect(const std::string& alias)
{
    FProblem.clear();
    if (alias.empty())
        return false; // names nothing: nothing to say
    // Checked before the session is touched, so an alias without a location does not disturb the
    // present connection.
    if (FSession.GetDatabasePath(alias).empty()) {
        FProblem = ProblemText(alias, QStringLiteral("it has no database location"));
        return false;
    }
    FSession.SetDatabaseAlias(alias);
    // Also covers a connection that succeeded at once: nothing is asked then, and the answer is
    // true.
    if (AskLoginWhileRefused(FWindow, FSession, alias))
        return true;
    const std::string& why = FSession.ConnectError();
    // simplified() folds a server message of several lines into one.
    FProblem = ProblemText(alias, why.empty() ? QStringLiteral("the connection was lost")
                                              : QString::fromStdString(why).simplified());
    return false;
}

} // namespace gui
