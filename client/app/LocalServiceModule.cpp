/*
 * Runs the service inside the program and can swap its database for a backup, then hands both
 * abilities out as one table of function pointers to a loader with the same version string. A
 * backend holds at most one service: start() creates it and stop() destroys it. The data folder
 * recorded by a successful start() is where databaseFile() and restore() look. restore() is built
 * on the other two, since the service has to be down while its database file is replaced.
 */
#include "app/LocalServiceModule.h"

#include "Service.h"
#include "auth/Crypto.h"
#include "common/Branding.h"
#include "files/PrivateFiles.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>

#include <cstring>

namespace qv {

LocalServiceBackend::LocalServiceBackend() = default;
LocalServiceBackend::~LocalServiceBackend() { stop(); }

bool LocalServiceBackend::start(const QString& dataDir, QString* error, int port)
{
    if (!files::makePrivateFolder(dataDir)) {
        if (error)
            *error = QStringLiteral("Cannot create the data folder %1").arg(dataDir);
        return false;
    }
    // This program's own folder: what an earlier version left readable by others is closed.
    QFile::setPermissions(dataDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    // In write-ahead mode SQLite keeps recent changes in the -wal file, so that file needs the
    // same owner-only access as the database; files not yet made are skipped.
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
    // A failed start leaves m_service null, so isRunning() is false and baseUrl() is empty;
    // m_dataDir changes only on success.
    if (!m_service->start(error)) {
        m_service.reset();
        return false;
    }
    m_dataDir = dataDir;
    return true;
}

void LocalServiceBackend::stop()
{
    if (m_service) {
        m_service->stop();
        m_service.reset();
    }
}

QString LocalServiceBackend::databaseFile() const
{
    // Still answers after stop(), which leaves m_dataDir alone; restore() needs the path while the
    // service is down.
    return QDir(m_dataDir).filePath(QStringLiteral("quorvix.sqlite"));
}

QString LocalServiceBackend::baseUrl() const
{
    return m_service ? m_service->baseUrl() : QString();
}

bool LocalServiceBackend::restore(const QString& backupFile, QString* keptAside, QString* error,
                                  const QString& sessionToken, bool* sessionKept)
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
    if (const backup::BackupInfo info = backup::sqlite::inspectBackup(backupFile); !info.error.isEmpty())
        return fail(info.error);
    // A new file each time: never the backup being restored, never an earlier copy.
    const QString stem = QDir(m_dataDir).filePath(
        QStringLiteral("before-restore-%1").arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"))));
    QString aside = stem + QStringLiteral(".sqlite");
    // A second restore within the same second gets the suffix -2, a third -3.
    for (int n = 2; QFileInfo::exists(aside); ++n)
        aside = stem + QStringLiteral("-%1.sqlite").arg(n);
    // Copied while the service still runs, so a failure here returns before anything has been
    // stopped or replaced.
    if (const QString failed = backup::sqlite::writeBackup(databaseFile(), aside, QDateTime::currentDateTime()); !failed.isEmpty())
        return fail(failed + QStringLiteral(" Nothing was changed."));
    if (keptAside)
        *keptAside = aside;
    const QString dataDir = m_dataDir;
    // The port has to be read before stop() destroys the service; reusing it keeps the address
    // that clients already hold.
    const int port = m_service->port();
    stop();
    QString failed = backup::sqlite::installBackup(backupFile, databaseFile());
    // The session is read from `aside` because the live file now holds the backup's data. A
    // session that cannot be carried over does not fail the restore.
    const bool kept = failed.isEmpty() && !sessionToken.isEmpty()
                      && backup::sqlite::carrySession(aside, databaseFile(), server::auth::tokenHash(sessionToken));
    // An install error skips start(); otherwise start() writes its own reason into `failed`, so
    // the messages below report whichever step went wrong.
    if (failed.isEmpty() && start(dataDir, &failed, port)) {
        if (sessionKept)
            *sessionKept = kept;
        return true;
    }
    // Back to the data as it was.
    QString again;
    if (backup::sqlite::installBackup(aside, databaseFile()).isEmpty() && start(dataDir, &again, port))
        return fail(QStringLiteral("The backup could not be restored (%1). Your data is as it was.").arg(failed));
    return fail(QStringLiteral("The backup could not be restored (%1), and the service did not start again (%2). "
                               "Your data before the restore is saved as %3.")
                    .arg(failed, again, aside));
}

} // namespace qv

namespace {

qv::modules::LocalBackend* createService()
{
    // The caller owns the result; deleting it through the base pointer also stops the service.
    return new qv::LocalServiceBackend;
}

// The order must match the fields of modules::Local.
const qv::modules::Local kLocal{&createService, &qv::backup::sqlite::writeBackup, &qv::backup::sqlite::inspectBackup,
                                &qv::backup::sqlite::installBackup, &qv::backup::sqlite::carrySession};

} // namespace

extern "C" Q_DECL_EXPORT const void* quorvix_local_module(const char* version)
{
    return std::strcmp(version, qv::kProductVersion) == 0 ? &kLocal : nullptr;
}
