#pragma once
#include <QString>

#include <functional>
#include <memory>

namespace qv::server {

namespace http {
class Router;
}
namespace db {
class Database;
}

// Settings of one service instance. Every field can also come from the command line or the
// environment (see Options.h).
struct ServiceConfig {
    QString listenHost = QStringLiteral("127.0.0.1");
    int port = 8420; // 0 picks a free port
    QString dataDir; // SQLite file lives here
    QString databaseUrl; // postgresql://... selects PostgreSQL
    QString publicUrl; // base of links that are e-mailed; the service's own address when empty
    QString smtpUrl;
    QString mailFrom;
    // GSP (e-way bills): the default base address of each provider's interface, offered until an
    // account stores its own; the key that seals stored GSP passwords (hex or Base64 of 32 bytes; a
    // key file in dataDir when empty); and how long a provider may take to answer.
    QString gspBaseUrlCleartax;
    QString gspBaseUrlVayana;
    QString gspBaseUrlCustom;
    QString secretKey;
    int gspTimeoutSec = 30;
    // WhatsApp Business Cloud API: base address (https://graph.facebook.com/v21.0), the sending
    // phone number's id and an access token; messages sent per second at most.
    QString whatsappApiUrl;
    QString whatsappPhoneNumberId;
    QString whatsappAccessToken;
    int whatsappRatePerSecond = 20;
    QString tlsCert;
    QString tlsKey;
    bool trustProxy = false; // take the client address from X-Forwarded-For (behind a reverse proxy)
    // Providers (GSP, WhatsApp) may be called over plain http:// and on loopback or private
    // addresses: for tests and the desktop's own service, never for a hosted one.
    bool allowLoopbackProviders = false;
    int maxWorkers = 64; // request threads (each holds one database connection)
    int maxConnectionsPerClient = 32; // open connections from one address (not applied behind a proxy); 0: no cap
    int requestTimeoutSec = 60; // a request's headers and body must arrive within this time
    int headerTimeoutSec = 10; // and its headers within this
    bool logRequests = true; // one line per request on stderr
    QString timeZone = QStringLiteral("Asia/Kolkata"); // the business day of figures (IANA id)
    // The desktop's own service: an account without a saved menu list holds every menu (one business
    // on its own machine), not the default list of a hosted service.
    bool everyMenuByDefault = false;
};

// The HTTP+JSON service. Runs its listener on background threads; start() returns once it
// accepts connections.
class Service {
public:
    explicit Service(ServiceConfig config);
    ~Service();
    Service(const Service&) = delete;
    Service& operator=(const Service&) = delete;

    // Routes added to the built-in ones, called at start() once the database is open. Lets tests
    // mount a resource of their own.
    using RouteRegistrar = std::function<void(http::Router&, db::Database&)>;
    void addRoutes(RouteRegistrar registrar);

    bool start(QString* error = nullptr);
    void stop();
    bool isRunning() const;
    int port() const; // the bound port, valid after start()
    QString baseUrl() const; // http(s)://host:port
    // Waits until the e-mails queued so far have been handed to the SMTP server (tests).
    void flushMail();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qv::server
