#include "app/LocalMode.h"

#include "Service.h"
#include "app/LocalBackup.h"
#include "auth/Crypto.h"
#include "files/PrivateFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace qv {

namespace {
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
    if (!files::makePrivateFolder(dataDir)) {
        if (error)
            *error = QStringLiteral("Cannot create the data folder %1").arg(dataDir);
        return false;
    }
    // This program's own folder: what an earlier version left readable by others is closed.
    QFile::setPermissions(dataDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        const QString file = QDir(dataDir).filePath(QStringLiteral("quorvix.sqlite") + QLatin1String(suffix));
        if (QFileInfo::exists(file))
            QFile::setPermissions(file, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    }
    server::ServiceConfig config;
    config.listenHost = QStringLiteral("127.0.0.1");
    config.port = port;
    config.dataDir = dataDir;
    // One business on its own machine: a GSP or WhatsApp gateway on its network is its own choice.
    config.allowLoopbackProviders = true;
    // E-mailing documents: the same settings the stand-alone service reads.
    config.smtpUrl = qEnvironmentVariable("QUORVIX_SMTP_URL");
    config.mailFrom = qEnvironmentVariable("QUORVIX_MAIL_FROM");
    // One business on its own machine: its account holds every menu.
    config.everyMenuByDefault = true;
    m_service = std::make_unique<server::Service>(config);
    if (!m_service->start(error)) {
        m_service.reset();
        return false;
    }
    m_dataDir = dataDir;
    g_running = this;
    return true;
}

void LocalService::stop()
{
    if (m_service) {
        m_service->stop();
        m_service.reset();
    }
    if (g_running == this)
        g_running = nullptr;
}

QString LocalService::databaseFile() const
{
    return QDir(m_dataDir).filePath(QStringLiteral("quorvix.sqlite"));
}

bool LocalService::restore(const QString& backupFile, QString* keptAside, QString* error, const QString& sessionToken, bool* sessionKept)
{
    if (sessionKept)
        *sessionKept = false;
    const auto fail = [error](const QString& text) {
        if (error)
            *error = text;
        return false;
    };
    if (!m_service)
        return fail(QStringLiteral("The local service is not running."));
    if (const backup::BackupInfo info = backup::inspectBackup(backupFile); !info.error.isEmpty())
        return fail(info.error);
    // A new file each time: never the backup being restored, never an earlier copy.
    const QString stem = QDir(m_dataDir).filePath(
        QStringLiteral("before-restore-%1").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    QString aside = stem + QStringLiteral(".sqlite");
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = stem + QStringLiteral("-%1.sqlite").arg(n);
    if (const QString failed = backup::writeBackup(databaseFile(), aside); !failed.isEmpty())
        return fail(failed + QStringLiteral(" Nothing was changed."));
    if (keptAside)
        *keptAside = aside;
    const QString dataDir = m_dataDir;
    const int port = m_service->port();
    stop();
    QString failed = backup::installBackup(backupFile, databaseFile());
    const bool kept = failed.isEmpty() && !sessionToken.isEmpty()
                      && backup::carrySession(aside, databaseFile(), server::auth::tokenHash(sessionToken));
    if (failed.isEmpty() && start(dataDir, &failed, port)) {
        if (sessionKept)
            *sessionKept = kept;
        return true;
    }
    // Back to the data as it was.
    QString again;
    if (backup::installBackup(aside, databaseFile()).isEmpty() && start(dataDir, &again, port))
        return fail(QStringLiteral("The backup could not be restored (%1). Your data is as it was.").arg(failed));
    return fail(QStringLiteral("The backup could not be restored (%1), and the service did not start again (%2). "
                               "Your data before the restore is saved as %3.")
                    .arg(failed, again, aside));
}

QString LocalService::baseUrl() const
{
    return m_service ? m_service->baseUrl() : QString();
}

} // namespace qv
