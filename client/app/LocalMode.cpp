#include "app/LocalMode.h"

#include "Service.h"

#include <QDir>
#include <QStandardPaths>

namespace qv {

LocalService::LocalService() = default;
LocalService::~LocalService() { stop(); }

QString LocalService::defaultDataDir()
{
    return QStandardPaths::writableLocation(QStandardPaths::AppDataLocation) + QStringLiteral("/local-service");
}

bool LocalService::start(const QString& dataDir, QString* error)
{
    if (!QDir().mkpath(dataDir)) {
        if (error)
            *error = QStringLiteral("Cannot create the data folder %1").arg(dataDir);
        return false;
    }
    server::ServiceConfig config;
    config.listenHost = QStringLiteral("127.0.0.1");
    config.port = 0;
    config.dataDir = dataDir;
    // E-mailing documents: the same settings the stand-alone service reads.
    config.smtpUrl = qEnvironmentVariable("QUORVIX_SMTP_URL");
    config.mailFrom = qEnvironmentVariable("QUORVIX_MAIL_FROM");
    m_service = std::make_unique<server::Service>(config);
    if (!m_service->start(error)) {
        m_service.reset();
        return false;
    }
    return true;
}

void LocalService::stop()
{
    if (m_service) {
        m_service->stop();
        m_service.reset();
    }
}

QString LocalService::baseUrl() const
{
    return m_service ? m_service->baseUrl() : QString();
}

} // namespace qv
