/*
 * Three reads that differ only in their path; the period is encoded but not checked here, so a
 * malformed one goes to the service as typed.
 */
#include "service/ReturnsApi.h"

#include "service/Request.h"

namespace qv::returns {

namespace {

QFuture<QJsonObject> ofPeriod(const char* path, const QString& period)
{
    // "2025-Q2" passes through the encoding unchanged.
    return api::call(QLatin1String(path) + QLatin1Char('?') + formQuery({{QStringLiteral("period"), period}}));
}

} // namespace

QFuture<QJsonObject> gstr1(const QString& period) { return ofPeriod("/api/returns/gstr1", period); }
QFuture<QJsonObject> gstr3b(const QString& period) { return ofPeriod("/api/returns/gstr3b", period); }
QFuture<QJsonObject> salesRegister(const QString& period) { return ofPeriod("/api/returns/register", period); }

} // namespace qv::returns
