#pragma once
#include <QString>

#include <memory>

namespace qv::server {
class Service;
}

namespace qv {

// The service run inside the desktop program when no service address is configured:
// 127.0.0.1 on a free port, its SQLite file in the per-user data folder.
class LocalService {
public:
    LocalService();
    ~LocalService();

    bool start(const QString& dataDir, QString* error);
    void stop();
    QString baseUrl() const;

    static QString defaultDataDir();

private:
    std::unique_ptr<server::Service> m_service;
};

} // namespace qv
