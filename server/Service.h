#pragma once
#include <QString>

#include <memory>

namespace qv::server {

// Settings of one service instance. Every field can also come from the command line or the
// environment (see ServiceOptions).
struct ServiceConfig {
    QString listenHost = QStringLiteral("127.0.0.1");
    int port = 8420; // 0 picks a free port
    QString dataDir; // SQLite file lives here
    QString databaseUrl; // postgresql://... selects PostgreSQL
    QString publicUrl; // base of links that are e-mailed
    QString smtpUrl;
    QString mailFrom;
    QString tlsCert;
    QString tlsKey;
};

// The HTTP+JSON service. Runs its listener on background threads; start() returns once it
// accepts connections.
class Service {
public:
    explicit Service(ServiceConfig config);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    bool start(QString* error = nullptr);
    void stop();
    bool isRunning() const;
    int port() const; // the bound port, valid after start()
    QString baseUrl() const; // http(s)://host:port

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qv::server
