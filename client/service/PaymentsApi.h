#pragma once
#include <QFuture>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// Money received and paid, what parties owe, and reminders: "/api/payments", "/api/reports/
// receivables|payables|dues" and "/api/receivables/reminders".
namespace qv::payments {

struct ListQuery {
    int page = 1;
    int pageSize = 20;
    QString search;
    QString direction; // "in", "out" or "" for both
};

// The fields of a create body, in the order they are sent.
const QStringList& bodyFields();

// GET /api/payments?page=&pageSize=&q=&direction= → { payments, pagination, summary: { totalIn, totalOut } }
QFuture<QJsonObject> listPayments(const ListQuery& query);
// POST /api/payments { direction, date, amount, tdsAmount, mode, reference, notes, partyId, partyName, allocations }
QFuture<QJsonObject> createPayment(const QJsonObject& body);
// DELETE /api/payments/{id}
QFuture<QJsonObject> deletePayment(qint64 id);
// GET /api/payments/open-bills?direction=&partyId= (or &partyName=) → { bills, billCount, totalDue, advance }
QFuture<QJsonObject> openBills(const QString& direction, std::optional<qint64> partyId, const QString& partyName);
// GET /api/reports/receivables (direction "in") or /payables ("out") ?asOf=&page=&pageSize=
//   → { asOf, parties, totals: { buckets, total, advance }, pagination, whatsappConfigured }
QFuture<QJsonObject> dueReport(const QString& direction, const QString& asOf, int page, int pageSize);
// GET /api/reports/dues → { toCollect: { total, … }, toPay: { total, … } }
QFuture<QJsonObject> duesSummary();
// POST /api/receivables/reminders { partyIds } → { message, results }
QFuture<QJsonObject> sendReminders(const QList<qint64>& partyIds);
// PUT /api/receivables/reminders/{partyId} { doNotRemind }
QFuture<QJsonObject> setDoNotRemind(qint64 partyId, bool doNotRemind);

} // namespace qv::payments
