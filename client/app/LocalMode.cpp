/*
 * Stands between the program and the local service's module, which does the actual work. The first
 * start loads the module and creates the backend; the other methods forward to it, or give an
 * empty or failing answer while there is none. g_running points to the instance last started
 * successfully, and stop or restore clears it. The backup functions forward in the same way but
 * need no service object.
 */
#include "app/LocalMode.h"

#include "app/LocalBackup.h"
#include "app/Modules.h"

#include <QStandardPaths>

namespace qv {

namespace {
// Not owned. It is a plain pointer without a lock, cleared by the destructor through stop.
LocalService* g_running = nullptr;
}

LocalService::LocalService() = default;
LocalService::~LocalService() { stop(); }

LocalService* LocalService::running() { return g_running; }

QString LocalService::defaultDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/local-service");
}

bool LocalService::start(const QString& dataDir, QString* error, int port)
{
    // The backend is created once and kept after a failed start or a stop, so a later start uses
    // it again.
    if (!m_backend) {
        QString why;
        const modules::Local* module = modules::local(&why);
        if (!module) {
            if (error)
                *error = why;
            return false;
        }
        m_backend.reset(module->createService());
    }
    if (!m_backend->start(dataDir, error, port))
        return false;
    g_running = this;
    return true;
}

void LocalService::stop()
{
    if (m_backend)
        m_backend->stop();
    // Another instance may have started since, and its registration must survive this one's stop
    // or destruction.
    if (g_running == this)
        g_running = nullptr;
}

QString LocalService::databaseFile() const
{
    return m_backend ? m_backend->databaseFile() : QString();
}

bool LocalService::restore(const QString& backupFile, QString* keptAside, QString* error, const QString& sessionToken, bool* sessionKept)
{
    if (!m_backend) {
        if (sessionKept)
            *sessionKept = false;
        if (error)
            *error = QStringLiteral("The local service is not running.");
        return false;
    }
    const bool restored = m_backend->restore(backupFile, keptAside, error, sessionToken, sessionKept);
    // A restore can end with the service stopped, whatever it returns, so the backend's state is
    // asked and not the result.
    if (!m_backend->isRunning() && g_running == this)
        g_running = nullptr;
    return restored;
}

QString LocalService::baseUrl() const
{
    return m_backend ? m_backend->baseUrl() : QString();
}

// The copies are made by the local service's module.
namespace backup {

QString writeBackup(const QString& databaseFile, const QString& target, const QDateTime& madeAt)
{
    QString error;
    const modules::Local* module = modules::local(&error);
    // An empty text means success, so a module that cannot be loaded must return its load error
    // here.
    return module ? module->writeBackup(databaseFile, target, madeAt) : error;
}

BackupInfo inspectBackup(const QString& file)
{
    QString error;
    const modules::Local* module = modules::local(&error);
    // Without the module the time stays invalid and the load error becomes the reason why the file
    // cannot be restored.
    return module ? module->inspectBackup(file) : BackupInfo{{}, error};
}

QString installBackup(const QString& backupFile, const QString& databaseFile)
{
    QString error;
    const modules::Local* module = modules::local(&error);
    return module ? module->installBackup(backupFile, databaseFile) : error;
}

bool carrySession(const QString& fromDatabase, const QString& toDatabase, const QString& tokenHash)
{
    const modules::Local* module = modules::local();
    // A missing module counts as a session that was not copied; the reason is not reported.
    return module && module->carrySession(fromDatabase, toDatabase, tokenHash);
}

} // namespace backup

} // namespace qv
