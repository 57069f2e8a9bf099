/*
 * Sets up and signs in to a local service for the benchmarks, and condenses their timings. A
 * program builds a configuration, starts the service with it, registers an account over HTTP and
 * turns the answer into the header for its further requests. Failures are printed here and
 * returned as false or an empty object, so callers only have to stop.
 */
#include "BenchSupport.h"

#include <QDateTime>
#include <QJsonDocument>

#include <algorithm>
#include <cstdio>

namespace qv::bench {

Figures figures(std::vector<double> ms)
{
    if (ms.empty())
        return {};
    std::sort(ms.begin(), ms.end());
    // The index is rounded down and capped at the last element. Up to 100 timings p99 equals the
    // maximum: for 10, 10 * 99 / 100 is 9, the last index.
    return {ms[ms.size() / 2], ms[std::min(ms.size() - 1, ms.size() * 99 / 100)], ms.back()};
}

server::ServiceConfig serviceConfig(const QString& dataDir, const QString& databaseUrl)
{
    server::ServiceConfig config;
    config.listenHost = QStringLiteral("127.0.0.1");
    // Port 0 lets the system pick a free one, so the real port is known only after the start.
    config.port = 0;
    config.dataDir = dataDir;
    config.databaseUrl = databaseUrl;
    config.logRequests = false;
    return config;
}

bool start(server::Service& service)
{
    QString error;
    if (service.start(&error))
        return true;
    std::fprintf(stderr, "cannot start the service: %s\n", qPrintable(error));
    return false;
}

QJsonObject registerAccount(httplib::Client& client)
{
    // The time in milliseconds makes the address new on each run, since a database given by URL
    // may still hold earlier accounts.
    const std::string email = "bench-" + std::to_string(QDateTime::currentMSecsSinceEpoch()) + "@example.test";
    auto reg = client.Post("/api/auth/register", "{\"fullName\":\"Bench\",\"email\":\"" + email + "\",\"password\":\"Bench#Pass2025\"}",
                           "application/json");
    if (!reg || reg->status != 201) {
        std::fprintf(stderr, "register failed: %s\n", reg ? reg->body.c_str() : "no answer");
        return {};
    }
    return QJsonDocument::fromJson(QByteArray::fromStdString(reg->body)).object();
}

httplib::Headers bearer(const QJsonObject& signIn)
{
    return {{"Authorization", "Bearer " + signIn.value(QStringLiteral("token")).toString().toStdString()}};
}

} // namespace qv::bench
