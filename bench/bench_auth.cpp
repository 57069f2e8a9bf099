// Load on the account endpoints: GET /api/auth/me and POST /api/auth/login against an in-process
// service on SQLite (default) or PostgreSQL (--database URL).
//   bench_auth [--seconds N] [--connections N] [--database postgresql://…] [--log]
#include "Service.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <httplib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Latencies are in milliseconds and `seconds` is the measured wall time. A failed request counts
// in `requests` and in the percentiles as well as in `failures`.
struct Result {
    size_t requests = 0;
    size_t failures = 0;
    double seconds = 0;
    double p50 = 0, p99 = 0, max = 0;
};

// `connections` keep-alive clients, each sending requests back to back for `seconds`.
template <typename Send>
Result hammer(const std::string& host, int port, int connections, double seconds, Send send)
{
    // One list per thread, sized before the first thread starts: each thread appends to its own
    // list, so no lock is needed and no list moves while a thread holds a reference to it.
    std::vector<std::vector<double>> latencies(static_cast<size_t>(connections));
    std::atomic<size_t> failures{0};
    const auto end = Clock::now() + std::chrono::duration<double>(seconds);
    const auto start = Clock::now();
    std::vector<std::thread> threads;
    for (int c = 0; c < connections; ++c) {
        // `c` is copied because the loop goes on changing it. The rest is taken by reference,
        // which holds because the threads are joined before the function returns. `send` is one
        // object called from all threads at once, so it must not change shared state.
        threads.emplace_back([&, c] {
            httplib::Client client(host, port);
            client.set_tcp_nodelay(true);
            client.set_keep_alive(true);
            auto& mine = latencies[static_cast<size_t>(c)];
            // The deadline is checked between requests, so a thread's last request may finish
            // after `end`.
            while (Clock::now() < end) {
                const auto t0 = Clock::now();
                if (!send(client))
                    ++failures;
                mine.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
            }
        });
    }
    for (auto& t : threads)
        t.join();
    Result r;
    // Taken after the joins, so requests that overran the deadline are in the time as well as in
    // the count, and the rate stays right.
    r.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    std::vector<double> all;
    for (auto& l : latencies)
        all.insert(all.end(), l.begin(), l.end());
    std::sort(all.begin(), all.end());
    r.requests = all.size();
    r.failures = failures;
    // Without samples the percentiles stay 0 and no index is taken into an empty list.
    if (!all.empty()) {
        r.p50 = all[all.size() / 2];
        // Integer arithmetic: 1000 samples give index 990, the 991st smallest. With up to 100
        // samples it is the last index, so p99 then equals max.
        r.p99 = all[std::min(all.size() - 1, all.size() * 99 / 100)];
        r.max = all.back();
    }
    return r;
}

void report(const char* what, const Result& r)
{
    std::printf("%-34s %8zu requests %7.0f req/s  p50 %6.2f ms  p99 %6.2f ms  max %7.2f ms  failures %zu\n", what, r.requests,
                static_cast<double>(r.requests) / r.seconds, r.p50, r.p99, r.max, r.failures);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    double seconds = 10;
    int connections = 8;
    QString database;
    bool log = false;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--seconds") && i + 1 < args.size())
            seconds = args[++i].toDouble();
        else if (args[i] == QLatin1String("--connections") && i + 1 < args.size())
            connections = args[++i].toInt();
        else if (args[i] == QLatin1String("--database") && i + 1 < args.size())
            database = args[++i];
        else if (args[i] == QLatin1String("--log"))
            log = true;
        else {
            std::fprintf(stderr, "usage: bench_auth [--seconds N] [--connections N] [--database URL] [--log]\n");
            return 2;
        }
    }

    // Declared before the service, so it is destroyed after it and the directory outlasts the
    // database kept in it.
    QTemporaryDir dir;
    qv::server::ServiceConfig config;
    config.listenHost = QStringLiteral("127.0.0.1");
    // Port 0 leaves the choice of a free port to the system; the real one is read from
    // service.port() after the start.
    config.port = 0;
    config.dataDir = dir.path();
    config.databaseUrl = database;
    config.logRequests = log;
    qv::server::Service service(config);
    QString error;
    if (!service.start(&error)) {
        std::fprintf(stderr, "cannot start the service: %s\n", qPrintable(error));
        return 1;
    }
    const std::string host = "127.0.0.1";
    const int port = service.port();
    std::printf("backend %s, %d connections, %.0f s per run, request log %s\n", database.isEmpty() ? "SQLite" : "PostgreSQL",
                connections, seconds, log ? "on" : "off");

    // One account (a fresh database may hold others from earlier runs on PostgreSQL).
    const std::string email = "bench-" + std::to_string(QDateTime::currentMSecsSinceEpoch()) + "@example.test";
    const std::string password = "Bench#Pass2025";
    httplib::Client setup(host, port);
    // The JSON is joined by hand, which works because none of the values holds a quote or a
    // backslash.
    const std::string reg = "{\"fullName\":\"Bench\",\"email\":\"" + email + "\",\"password\":\"" + password + "\"}";
    auto r = setup.Post("/api/auth/register", reg, "application/json");
    if (!r || r->status != 201) {
        std::fprintf(stderr, "register failed: %s\n", r ? r->body.c_str() : "no answer");
        return 1;
    }
    const std::string token = QJsonDocument::fromJson(QByteArray::fromStdString(r->body)).object().value(QStringLiteral("token")).toString().toStdString();
    // Captured by reference in the calls below and shared by the client threads, which only read
    // it.
    const httplib::Headers auth{{"Authorization", "Bearer " + token}};

    // Warm-up: opens the worker threads' database connections.
    hammer(host, port, connections, 1, [&](httplib::Client& c) {
        auto res = c.Get("/api/auth/me", auth);
        return res && res->status == 200;
    });
    report("GET /api/auth/me", hammer(host, port, connections, seconds, [&](httplib::Client& c) {
               auto res = c.Get("/api/auth/me", auth);
               return res && res->status == 200;
           }));

    const std::string login = "{\"identifier\":\"" + email + "\",\"password\":\"" + password + "\"}";
    // Hashing is processor work, so connections beyond the hardware threads would mostly measure
    // waiting: 8 connections on 4 threads become 4. hardware_concurrency() may give 0, hence the
    // floor of 2.
    const int loginConnections = std::min(connections, static_cast<int>(std::max(2u, std::thread::hardware_concurrency())));
    const Result l = hammer(host, port, loginConnections, seconds, [&](httplib::Client& c) {
        auto res = c.Post("/api/auth/login", login, "application/json");
        return res && res->status == 200;
    });
    report("POST /api/auth/login (Argon2id)", l);
    const double busyCores = std::min<double>(loginConnections, std::max(2u, std::thread::hardware_concurrency()));
    // Assumes each connection kept one core busy for the whole run: 10 s on 4 cores for 800
    // sign-ins gives 10 * 4 / 800 * 1000 = 50 ms. The 64 MiB is fixed text, not a measurement.
    std::printf("login cost: ~%.0f ms of one core and 64 MiB per sign-in (Argon2id, libsodium interactive limits)\n",
                l.requests ? l.seconds * busyCores / static_cast<double>(l.requests) * 1000 : 0.0);
    service.stop();
    return 0;
}
