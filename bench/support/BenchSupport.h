#pragma once
#include "Service.h"

#include <QJsonObject>
#include <QString>

#include <httplib.h>

#include <vector>

// What every benchmark program needs: a service on loopback, a signed-in account, timing figures.
namespace qv::bench {

struct Figures {
    double p50 = 0, p99 = 0, max = 0;
};
// Median, 99th percentile and maximum of timings; zeros for none.
Figures figures(std::vector<double> ms);

// Loopback, a free port, data in `dataDir` or on `databaseUrl`, no request log.
server::ServiceConfig serviceConfig(const QString& dataDir, const QString& databaseUrl);
// Starts the service; prints why not on stderr.
bool start(server::Service& service);
// Registers a fresh account through `client` and answers its sign-in (token, user); an empty object
// after printing why not.
QJsonObject registerAccount(httplib::Client& client);
// The bearer header of a sign-in answer.
httplib::Headers bearer(const QJsonObject& signIn);

} // namespace qv::bench
