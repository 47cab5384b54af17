/*
 * Stores, reads and deletes passwords through QtKeychain, turning its asynchronous jobs into plain
 * calls. Each operation first looks for a session bus, then runs a job on the stack in a local
 * event loop until it has finished. Failures come back as false or nothing, not as exceptions.
 */
#include "Keyring.h"

#include "AliasLogin.h"
#include "ktSuite.h"

#include <QEventLoop>
#include <qt6keychain/keychain.h>

#include <cstdlib>

namespace gui {

namespace {

// Upper-casing the user makes "sysdba" and "SYSDBA" share one entry; the location keeps its case.
// Changing this form would orphan the passwords already stored.
QString Key(const std::string& User, const std::string& Location)
{
    return QString::fromStdString(User).toUpper() + QStringLiteral("@") + QString::fromStdString(Location);
}

bool HasSessionBus()
{
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    return address && *address;
}

// Runs a keyring job to its end. The service answers over the session bus,
// within moments; the window waits for it as for a connection.
QKeychain::Error Run(QKeychain::Job& job, const QString& key)
{
    // The job is a local variable of the caller, so it must not delete itself when finished.
    job.setAutoDelete(false);
    // Makes the job fail rather than store the password unencrypted when no keyring can be used.
    job.setInsecureFallback(false);
    job.setKey(key);
    QEventLoop loop;
    QObject::connect(&job, &QKeychain::Job::finished, &loop, &QEventLoop::quit);
    job.start();
    // User input is held back while waiting, so a click cannot start another action in the middle
    // of this one.
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return job.error();
}

const QString Service = QString::fromLatin1(ktSuite::Name);

} // namespace

bool TKeyring::Available()
{
    if (!HasSessionBus())
        return false;
    // Reads an entry that need not exist: "not found" is also an answer, and proves that the
    // service works.
    QKeychain::ReadPasswordJob job(Service);
    const QKeychain::Error error = Run(job, QStringLiteral("availability check"));
    return error == QKeychain::NoError || error == QKeychain::EntryNotFound;
}

std::optional<std::string> TKeyring::Read(const std::string& User, const std::string& Location)
{
    if (!HasSessionBus())
        return std::nullopt;
    QKeychain::ReadPasswordJob job(Service);
    if (Run(job, Key(User, Location)) != QKeychain::NoError)
        return std::nullopt;
    return job.textData().toStdString();
}

bool TKeyring::Write(const std::string& User, const std::string& Location, const std::string& Password)
{
    if (!HasSessionBus())
        return false;
    QKeychain::WritePasswordJob job(Service);
    job.setTextData(QString::fromStdString(Password));
    return Run(job, Key(User, Location)) == QKeychain::NoError;
}

void TKeyring::Remove(const std::string& User, const std::string& Location)
{
    if (!HasSessionBus())
        return;
    QKeychain::DeletePasswordJob job(Service);
    Run(job, Key(User, Location));
}

void UseKeyringForLogins()
{
    SetPasswordLookup([](const std::string& User, const std::string& Location) { return TKeyring::Read(User, Location); });
}

} // namespace gui
