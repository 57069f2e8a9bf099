#pragma once
#include "app/Modules.h"

#include <QString>

#include <memory>

namespace qv::server {
class Service;
}

// quorvix-local.so: the service run inside the desktop program, and the copies of its database.
namespace qv {

class LocalServiceBackend : public modules::LocalBackend {
public:
    LocalServiceBackend();
    ~LocalServiceBackend() override;

    bool start(const QString& dataDir, QString* error, int port) override;
    void stop() override;
    bool isRunning() const override { return m_service != nullptr; }
    QString baseUrl() const override;
    QString databaseFile() const override;
    bool restore(const QString& backupFile, QString* keptAside, QString* error, const QString& sessionToken,
                 bool* sessionKept) override;

private:
    std::unique_ptr<server::Service> m_service;
    QString m_dataDir;
};

// What LocalBackup.h promises, on SQLite connections of their own.
namespace backup::sqlite {
QString writeBackup(const QString& databaseFile, const QString& target, const QDateTime& madeAt);
BackupInfo inspectBackup(const QString& file);
QString installBackup(const QString& backupFile, const QString& databaseFile);
bool carrySession(const QString& fromDatabase, const QString& toDatabase, const QString& tokenHash);
} // namespace backup::sqlite

} // namespace qv
