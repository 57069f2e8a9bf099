#pragma once
#include <QFuture>
#include <QJsonObject>
#include <QString>

// GST returns the service reads off the books: "/api/returns". A period is "2025-05" (a month) or
// "2025-Q2" (a calendar quarter).
namespace qv::returns {

// GET /api/returns/gstr1?period= → the GSTR-1 as the portal's offline tool imports it, with
// `problems`, `summary` and `totals` (core/gst/Returns.h).
QFuture<QJsonObject> gstr1(const QString& period);
// GET /api/returns/gstr3b?period= → GSTR-3B in the portal's JSON, with `summary` and `problems`.
QFuture<QJsonObject> gstr3b(const QString& period);
// GET /api/returns/register?period= → { period, rows }: the period's sales register.
QFuture<QJsonObject> salesRegister(const QString& period);

} // namespace qv::returns
