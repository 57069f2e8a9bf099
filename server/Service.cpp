#include "Service.h"

#include "api/Registry.h"
#include "auth/Accounts.h"
#include "db/Database.h"
#include "http/Connections.h"
#include "http/Http.h"
#include "http/Idempotency.h"
#include "http/LogWriter.h"
#include "ledger/SaleRecord.h"
#include "mail/Mailer.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>

namespace qv::server {

namespace {

// Large enough for records that carry images as data URLs (~25 MB of image, Base64-encoded).
constexpr size_t kMaxBodyBytes = 36u * 1024 * 1024;
// Bodies up to this size are read in full before a 413, so that the client gets the answer instead
// of a reset connection; larger ones are refused at once.
constexpr size_t kDrainBodyBytes = 48u * 1024 * 1024;
// After a request or answer this large, freed memory is handed back to the system.
constexpr size_t kLargeExchangeBytes = 8u * 1024 * 1024;
constexpr int kListenBacklog = 1024;

// Set by the pre-routing handler and read by the logger. Both run on the worker thread that serves
// the request, so concurrent requests do not overwrite each other's time.
thread_local std::chrono::steady_clock::time_point t_requestStart;

// Shared by handle() and by the error handler for refusals httplib makes itself. A status without
// a case still gets a text: 503 gives the server message, 409 gives "Request failed".
QString defaultMessage(int status)
{
    switch (status) {
    case 400: return QStringLiteral("The request could not be read.");
    case 401: return QStringLiteral("Please sign in to continue.");
    case 403: return QStringLiteral("You do not have access to this.");
    case 404: return QStringLiteral("Not found");
    case 405: return QStringLiteral("This method is not allowed here.");
    case 413: return QStringLiteral("The request is too large.");
    case 414: return QStringLiteral("The request address is too long.");
    case 429: return QStringLiteral("Too many requests. Please try again later.");
    default: return status >= 500 ? QStringLiteral("Something went wrong on the server. Please try again.") : QStringLiteral("Request failed");
    }
}

void logLine(const char* format, auto... args)
{
    char buf[1024];
    const int n = std::snprintf(buf, sizeof buf, format, args...);
    // Covers a formatting error and an empty text; the latter would also make line.back() below
    // invalid.
    if (n <= 0)
        return;
    // snprintf returns the length the whole text would have had, not what fitted. For a text of
    // 1500 characters n is 1500, but only 1023 are in the buffer.
    std::string line(buf, std::min<size_t>(static_cast<size_t>(n), sizeof buf - 1));
    if (line.back() != '\n')
        line += '\n'; // cut short
    http::log::write(std::move(line));
}

// Tells the client which menus the account holds on every answer, so that a change made by an
// administrator reaches an open workspace without a new sign-in.
void announceMenus(const http::Principal& principal, httplib::Response& res)
{
    if (principal.isAdmin())
        return;
    // Keys of printable ASCII without quotes or backslashes (every known key) are written as they
    // are; anything else goes through the JSON writer.
    const bool plain = std::all_of(principal.menus.begin(), principal.menus.end(), [](const QString& key) {
        return std::all_of(key.begin(), key.end(), [](QChar c) {
            return c.unicode() >= 0x20 && c.unicode() < 0x7f && c != QLatin1Char('"') && c != QLatin1Char('\\');
        });
    });
    std::string list;
    if (plain) {
        list = "[";
        for (const QString& key : principal.menus) {
            if (list.size() > 1)
                list += ',';
            list += '"' + key.toStdString() + '"';
        }
        list += ']';
    } else {
        list = QJsonDocument(QJsonArray::fromStringList(principal.menus)).toJson(QJsonDocument::Compact).toStdString();
    }
    res.set_header("X-Menu-Permissions", list);
}

} // namespace

struct Service::Impl {
    ServiceConfig config;
    std::vector<RouteRegistrar> extraRoutes;
    std::unique_ptr<db::Database> db;
    std::unique_ptr<Mailer> mailer;
    http::Router router;
    std::unique_ptr<httplib::Server> http;
    std::function<void(int)> raiseBacklog;
    std::thread thread;
    // Set by start() when it binds; 0 until then, and -1 when binding failed.
    int port = 0;
    bool tls = false;

    // Plain HTTP and the built-in HTTPS get the same guarded server (deadlines, per-address cap,
    // 503 when busy).
    bool createServer(QString* error)
    {
        http::ConnectionLimits limits;
        limits.perAddress = config.trustProxy ? 0 : config.maxConnectionsPerClient;
        limits.headerSeconds = std::max(1, std::min(config.headerTimeoutSec, config.requestTimeoutSec));
        limits.requestSeconds = std::max(1, config.requestTimeoutSec);
        limits.workers = static_cast<size_t>(std::max(4, config.maxWorkers));
        auto server = std::make_unique<http::GuardedServer>(limits);
        std::string why;
        if (tls && !server->useTls(config.tlsCert.toStdString(), config.tlsKey.toStdString(), &why)) {
            *error = QStringLiteral("cannot use the TLS certificate \"%1\" and key \"%2\": %3").arg(config.tlsCert, config.tlsKey, QString::fromStdString(why));
            return false;
        }
        raiseBacklog = [s = server.get()](int n) { s->raiseBacklog(n); };
        http = std::move(server);
        return true;
    }

    QString clientAddress(const httplib::Request& req) const
    {
        // The header is read only with trustProxy, since a client can write it itself. "a, b"
        // gives "b"; a missing header or a blank last entry falls back to the peer address of the
        // connection.
        if (config.trustProxy) {
            const std::string fwd = req.get_header_value("X-Forwarded-For");
            if (!fwd.empty()) {
                // The last entry is the one our own proxy added.
                const QString last = QString::fromStdString(fwd).split(QLatin1Char(',')).last().trimmed();
                if (!last.isEmpty())
                    return last;
            }
        }
        return QString::fromStdString(req.remote_addr);
    }

    void dispatch(const httplib::Request& req, httplib::Response& res)
    {
        // httplib has already read the whole body when it calls the handler, so this marks the end
        // of the receiving phase.
        http::GuardedServer::requestRead();
        handle(req, res);
        // content_length_: the size of an answer sent from a content provider (large lists).
        if (req.body.size() + res.body.size() + res.content_length_ > kLargeExchangeBytes)
            http::GuardedServer::largeExchange();
    }

    void handle(const httplib::Request& req, httplib::Response& res)
    {
        try {
            if (req.body.size() > kMaxBodyBytes)
                throw http::HttpError(413, defaultMessage(413));
            const http::Router::Match m = router.match(req.method, req.path);
            if (!m.handler)
                throw http::HttpError(m.pathKnown ? 405 : 404, defaultMessage(m.pathKnown ? 405 : 404));
            http::Context ctx(req, res, *db, *mailer, config, m.params, clientAddress(req));
            if (m.access != http::Access::Public) {
                ctx.setPrincipal(auth::authenticate(*db, ctx.bearerToken(), config.everyMenuByDefault));
                if (m.access == http::Access::Admin && !ctx.principal().isAdmin())
                    throw http::HttpError(403, QStringLiteral("Administrator access required."));
                if (m.access == http::Access::User)
                    announceMenus(ctx.principal(), res);
                auth::requireMenuAccess(ctx.principal(), req.method, QString::fromStdString(req.path));
            }
            // Creates of a signed-in account are answered once per Idempotency-Key.
            if (m.access != http::Access::Public && req.method == "POST")
                http::runIdempotent(ctx, *m.handler);
            else
                (*m.handler)(ctx);
        } catch (const http::HttpError& e) {
            http::setJson(res, e.status(), http::messageObject(e.message()));
        } catch (const std::exception& e) {
            logLine("error in %s %s: %s\n", req.method.c_str(), req.path.c_str(), e.what());
            http::setJson(res, 500, http::messageObject(defaultMessage(500)));
        }
    }
};

Service::Service(ServiceConfig config)
    : d(std::make_unique<Impl>())
{
    d->config = std::move(config);
}

Service::~Service() { stop(); }

// Has to be called before start(), which is where the registrars run.
void Service::addRoutes(RouteRegistrar registrar) { d->extraRoutes.push_back(std::move(registrar)); }

bool Service::start(QString* error)
{
    auto fail = [&](const QString& message) {
        if (error)
            *error = message;
        d->http.reset();
        d->mailer.reset();
        d->db.reset();
        return false;
    };
    QString dbError;
    d->db = db::Database::open({d->config.dataDir, d->config.databaseUrl}, &dbError);
    if (!d->db)
        return fail(dbError);
    try {
        // After an upgrade, the figures of documents saved before they were kept: before any request.
        db::Sql sql(*d->db);
        ledger::recordAllMissingSales(sql);
    } catch (const std::exception& e) {
        http::log::write(std::string("figures: not filled in at start (the first figures request fills them in): ") + e.what() + "\n");
    }
    d->mailer = std::make_unique<Mailer>(d->config.smtpUrl, d->config.mailFrom);

    d->router = http::Router();
    api::registerRoutes(d->router);
    for (const auto& registrar : d->extraRoutes)
        registrar(d->router, *d->db);
    // The starting thread (the GUI thread in local mode) does not keep a connection.
    d->db->releaseThreadConnection();

    d->tls = !d->config.tlsCert.isEmpty() || !d->config.tlsKey.isEmpty();
    QString serverError;
    if (!d->createServer(&serverError))
        return fail(serverError);
    httplib::Server& srv = *d->http;
    srv.set_tcp_nodelay(true);
    // Idle kept-alive connections (held by the reactor, not a worker) are closed after a few seconds.
    srv.set_keep_alive_timeout(5);
    srv.set_keep_alive_max_count(10000);
    srv.set_read_timeout(30);
    srv.set_write_timeout(30);
    srv.set_payload_max_length(kDrainBodyBytes);
    srv.set_pre_routing_handler([](const httplib::Request&, httplib::Response& res) {
        t_requestStart = std::chrono::steady_clock::now();
        return http::GuardedServer::headersRead(res) ? httplib::Server::HandlerResponse::Unhandled : httplib::Server::HandlerResponse::Handled;
    });
    const auto handler = [this](const httplib::Request& req, httplib::Response& res) { d->dispatch(req, res); };
    for (const char* pattern : {".*"}) {
        srv.Get(pattern, handler);
        srv.Post(pattern, handler);
        srv.Put(pattern, handler);
        srv.Patch(pattern, handler);
        srv.Delete(pattern, handler);
        srv.Options(pattern, handler);
    }
    srv.set_error_handler(httplib::Server::HandlerWithResponse([](const httplib::Request&, httplib::Response& res) {
        if (!res.body.empty())
            return httplib::Server::HandlerResponse::Unhandled;
        http::setJson(res, res.status, http::messageObject(defaultMessage(res.status)));
        return httplib::Server::HandlerResponse::Handled;
    }));
    srv.set_exception_handler([](const httplib::Request&, httplib::Response& res, std::exception_ptr) {
        http::setJson(res, 500, http::messageObject(defaultMessage(500)));
    });
    if (d->config.logRequests) {
        srv.set_logger([](const httplib::Request& req, const httplib::Response& res) {
            const auto elapsed = std::chrono::steady_clock::now() - t_requestStart;
            const double ms = std::chrono::duration<double, std::milli>(elapsed).count();
            // Path only: query strings can carry tokens.
            logLine("%s %s %d %.1fms\n", req.method.c_str(), req.path.c_str(), res.status, ms);
        });
    }

    const std::string host = d->config.listenHost.toStdString();
    d->port = d->config.port == 0 ? srv.bind_to_any_port(host)
                                  : (srv.bind_to_port(host, d->config.port) ? d->config.port : -1);
    if (d->port <= 0)
        return fail(QStringLiteral("cannot listen on %1:%2").arg(d->config.listenHost).arg(d->config.port));
    d->raiseBacklog(kListenBacklog);
    if (d->config.publicUrl.isEmpty())
        d->config.publicUrl = baseUrl();
    d->thread = std::thread([this] { d->http->listen_after_bind(); });
    while (!d->http->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return true;
}

// Can be called repeatedly or without a start(), as the destructor calls it again after an
// explicit stop().
void Service::stop()
{
    if (d->http)
        d->http->stop(); // stops accepting; requests in progress finish and commit first
    // The listener thread uses d->http, so it has to end before the server is destroyed.
    if (d->thread.joinable())
        d->thread.join();
    d->http.reset();
    d->mailer.reset(); // sends what is still queued
    d->db.reset();
    http::log::flush();
}

bool Service::isRunning() const { return d->http && d->http->is_running(); }
int Service::port() const { return d->port; }

QString Service::baseUrl() const
{
    return QStringLiteral("%1://%2:%3").arg(d->tls ? QStringLiteral("https") : QStringLiteral("http"), d->config.listenHost).arg(d->port);
}

void Service::flushMail()
{
    if (d->mailer)
        d->mailer->flush();
}

} // namespace qv::server
