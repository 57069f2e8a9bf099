#pragma once
#include <QFuture>
#include <QJsonObject>
#include <QString>

// The figures the service computes over a period: "/api/reports".
namespace qv::reports {

// GET /api/reports/financial?startDate=&endDate=[&offset=&limit=] (limit ≤ 1000, 0 leaves it to the service)
//   → { summary: { salesTotal, expenseTotal, netAmount, invoiceCount, expenseCount },
//       invoices (a page of them), invoicePage: { offset, limit, total, hasMore },
//       expenses, range: { startDate, endDate }, company: { name, email, phone } }
QFuture<QJsonObject> financialReport(const QString& startDate, const QString& endDate, qint64 offset = 0, int limit = 0);
// GET /api/reports/ledger?customerId=&startDate=&endDate=
//   → { summary: { openingBalance, debitTotal, creditTotal, closingBalance },
//       entries: [{ id, date, type, description, reference, debit, credit, balance }] }
QFuture<QJsonObject> ledgerReport(const QString& customerId, const QString& startDate, const QString& endDate);

} // namespace qv::reports
