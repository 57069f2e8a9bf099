#pragma once
#include "Service.h"

#include <QString>
#include <QTemporaryDir>

class QProcess;

#include <memory>
#include <vector>

namespace qv::server::db {
class Database;
}

namespace qv::test {

// A fresh service for one test: in-process on 127.0.0.1 (free port) with an empty SQLite file in a
// temporary folder, or, when QUORVIX_TEST_BACKEND=postgres, an empty database created for it on the
// cluster named by QUORVIX_TEST_PG_URL (dropped again afterwards).
class TestService {
public:
    TestService();
    ~TestService();

    // Adjust before start(): SMTP, public URL and the like.
    server::ServiceConfig& config() { return m_config; }

    bool start(QString* error = nullptr);
    void stop();
    QString baseUrl() const;
    QString dataDir() const { return m_dir.path(); }
    QString backend() const { return m_backend; }
    QString databaseUrl() const { return m_config.databaseUrl; }

    // Extra routes (a resource of the test's own), mounted at start().
    void addRoutes(server::Service::RouteRegistrar registrar) { m_registrars.push_back(std::move(registrar)); }
    // Waits until the e-mails queued so far have reached the SMTP server.
    void flushMail();
    // A connection of the test's own to the service's database (same file or PostgreSQL database),
    // for arranging states that no request can make (an expired session, a deactivated account …).
    std::unique_ptr<server::db::Database> openDatabase();
    // Clears every rate-limit counter, for tests that register more accounts than one address may.
    void forgetRateLimits();

    // "sqlite" or "postgres", from QUORVIX_TEST_BACKEND.
    static QString backendFromEnvironment();

private:
    bool createPostgresDatabase(QString* error);
    void dropPostgresDatabase();

    QTemporaryDir m_dir;
    QString m_backend;
    QString m_pgDatabase;
    server::ServiceConfig m_config;
    std::unique_ptr<server::Service> m_service;
    std::vector<server::Service::RouteRegistrar> m_registrars;
};

// Starts the quorvix-server binary on 127.0.0.1 with a fresh data folder and stops it again.
class ServiceProcess {
public:
    ServiceProcess();
    ~ServiceProcess();
    bool start(const QStringList& extraArgs = {}, QString* error = nullptr);
    void stop();
    QString baseUrl() const { return m_baseUrl; }
    QString dataDir() const { return m_dir.path(); }
    // After stop(): how the process ended.
    int exitCode() const { return m_exitCode; }
    // Everything the process wrote to stderr (the request log), complete after stop().
    QString errorOutput() const { return m_stderr; }
    bool exitedNormally() const { return m_exitedNormally; }

private:
    int m_exitCode = -1;
    QString m_stderr;
    bool m_exitedNormally = false;
    QTemporaryDir m_dir;
    QProcess* m_process = nullptr;
    QString m_baseUrl;
};

} // namespace qv::test

// Starts a TestService inside a test function, or fails the test.
#define QV_START_SERVICE(svc)                                                                       \
    do {                                                                                             \
        QString qvStartError_;                                                                      \
        if (!(svc).start(&qvStartError_)) {                                                          \
            if ((svc).backend() == QLatin1String("postgres") && qvStartError_.startsWith(QLatin1String("SKIP"))) \
                QSKIP(qPrintable(qvStartError_));                                                    \
            QFAIL(qPrintable(qvStartError_));                                                        \
        }                                                                                            \
    } while (false)
