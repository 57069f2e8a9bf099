#pragma once
#include <QFuture>
#include <QJsonObject>
#include <QString>

// Billing documents: "/api/invoices". Numbers in paths and the kind in "?type=" travel as URI
// components. An answer without JSON resolves as an empty object.
namespace qv::invoices {

// GET /api/invoices/latest[?type=K] → { invoice }. A blank kind sends no query.
QFuture<QJsonObject> fetchLatestInvoice(const QString& type = QStringLiteral("invoice"));
// GET /api/invoices[?type=K] → { invoices }, newest first.
QFuture<QJsonObject> listInvoices(const QString& type = QStringLiteral("invoice"));
// GET /api/invoices/{number} → { invoice }
QFuture<QJsonObject> fetchInvoice(const QString& number);
// PUT /api/invoices/{number} { payload } → { invoice }; creates or replaces the document.
QFuture<QJsonObject> saveInvoice(const QString& number, const QJsonObject& payload);
// The same PUT with If-None-Match: *: creates the document, or fails with 412 when the number is
// already stored (which stays as it was).
QFuture<QJsonObject> createInvoice(const QString& number, const QJsonObject& payload);
// GET /api/invoices?type=K&view=summary → { invoices }: the rows of a register, newest first. Each
// record's payload may be whole or hold only the fields a row reads.
QFuture<QJsonObject> listInvoiceSummaries(const QString& type = QStringLiteral("invoice"));
// POST /api/invoices/{number}/email {} → { message }
QFuture<QJsonObject> emailInvoice(const QString& number);
// POST /api/invoices/{number}/printed {} → { printCount }: one more print, this one included.
QFuture<QJsonObject> countPrint(const QString& number);

} // namespace qv::invoices
