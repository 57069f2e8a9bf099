// Balances of documents and purchases, and the "Paid" status that follows a document's payments.
#include "api/ListResource.h"
#include "api/invoices_store.h"
#include "api/payments.h"
#include "ledger/SaleRecord.h"
#include "rules/DocumentKinds.h"

#include <QJsonDocument>

#include <algorithm>

namespace qv::server::api::payments {

namespace {

// The spelling stored when the code itself marks a document; comparisons go through isStatus
// instead, which accepts other spellings.
const QString kPaid = QStringLiteral("Paid");

// Trims and ignores case, so a stored " paid " already counts as "Paid" and reconcileDocument does
// not mark it again, which would keep "paid" as the status to restore.
bool isStatus(const QString& status, const char* name) { return status.trimmed().compare(QLatin1String(name), Qt::CaseInsensitive) == 0; }

// Only the first ten characters count, so "2025-01-05T00:00:00" gives "2025-01-05". A missing or
// impossible date gives an empty string.
QString dueDay(const QJsonObject& payload)
{
    const QString text = payload.value(QLatin1String("invoice")).toObject().value(QLatin1String("dueDate")).toString().trimmed().left(10);
    return QDate::fromString(text, Qt::ISODate).isValid() ? text : QStringLiteral("");
}

QByteArray storedText(const db::Row& row, const QString& column)
{
    // The column arrives as bytes on SQLite, because of the CAST in reconcileDocument, and
    // possibly as text elsewhere; both end as UTF-8, which the JSON parser needs.
    const QVariant v = row.value(column);
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

// The stored payload with another invoice status.
QString withStatus(const QByteArray& payloadText, const QString& status)
{
    QJsonObject payload = QJsonDocument::fromJson(payloadText).object();
    // toObject() returns a copy, so the changed invoice has to be inserted into the payload again;
    // the other fields are carried over.
    QJsonObject invoice = payload.value(QLatin1String("invoice")).toObject();
    invoice.insert(QStringLiteral("status"), status);
    payload.insert(QStringLiteral("invoice"), invoice);
    return QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact));
}

} // namespace

// Decides from the amounts stored in the row, so callers must update settled_paise and the total
// first. At most one status change is made per call.
bool reconcileDocument(db::Sql& sql, qint64 accountId, qint64 invoiceId, bool rewriteSummary)
{
    // On SQLite the payload is read as bytes: as text it would go through UTF-16 and back.
    const QString payload = sql.dialect() == db::Dialect::Sqlite ? QStringLiteral("CAST(payload AS BLOB) AS payload") : QStringLiteral("payload");
    const auto row =
        sql.one(QStringLiteral("SELECT id, invoice_number, document_type, status, status_before_paid, total_paise, settled_paise, "
                               "credited_paise, adjusted_by, client_name, created_at, updated_at, %1 FROM invoices WHERE account_id = ? AND id = ?")
                    .arg(payload),
                {accountId, invoiceId});
    if (!row)
        return false;
    const QString status = row->value(QStringLiteral("status")).toString();
    const QVariant before = row->value(QStringLiteral("status_before_paid"));
    const qint64 settled = row->value(QStringLiteral("settled_paise")).toLongLong();
    const Balance balance = rowBalance(*row);
    // Guards only the change to "Paid": cancelled documents and kinds with a saleSign of 0 are not
    // marked. Restoring an earlier status does not depend on it.
    const bool sale = billing::documentKind(row->value(QStringLiteral("document_type")).toString()).saleSign != 0 && !isStatus(status, "Cancelled");
    std::optional<QString> next;
    QVariant nextBefore = before;
    // A settled amount is required, so a document that owes nothing without any payment keeps its
    // status. With 50000 paise settled, nothing due and status "Sent", the status becomes "Paid"
    // and "Sent" is kept.
    if (sale && settled > 0 && balance.duePaise == 0 && !isStatus(status, "Paid")) {
        next = kPaid;
        nextBefore = status;
    } else if (isStatus(status, "Paid") && !before.isNull() && balance.duePaise > 0) {
        // Reached only when a status was kept: a "Paid" with status_before_paid NULL is left alone
        // even if money is due. Clearing the kept value afterwards returns the row to that
        // unmarked state.
        next = before.toString();
        nextBefore = QVariant(QMetaType::fromType<QString>());
    }
    db::Row saved = *row;
    if (next) {
        // The status lives both inside the payload and in its own column, so one UPDATE writes
        // both, together with is_paid, to keep them in agreement.
        const QString text = withStatus(storedText(*row, QStringLiteral("payload")), *next);
        sql.change(QStringLiteral("UPDATE invoices SET payload = ?, status = ?, status_before_paid = ?, is_paid = ? WHERE account_id = ? AND id = ?"),
                   {text, *next, nextBefore, isStatus(*next, "Paid"), accountId, invoiceId});
        // The row was read before the UPDATE, so the copy given to writeSummary needs the new
        // status put in.
        saved.insert(QStringLiteral("status"), *next);
    }
    if (next || rewriteSummary) {
        const QJsonObject document = QJsonDocument::fromJson(storedText(*row, QStringLiteral("payload"))).object();
        invoices::writeSummary(sql, accountId, row->value(QStringLiteral("invoice_number")).toString(), document, saved);
    }
    return next.has_value();
}

bool documentSaved(db::Sql& sql, qint64 accountId, const QString& number, const QJsonObject& payload)
{
    const auto row = sql.one(QStringLiteral("SELECT id, settled_paise FROM invoices WHERE account_id = ? AND invoice_number = ?"), {accountId, number});
    if (!row)
        return false;
    const qint64 id = row->value(QStringLiteral("id")).toLongLong();
    const QString status = payload.value(QLatin1String("invoice")).toObject().value(QLatin1String("status")).toString();
    // A status the user chose (anything but "Paid") is the one to give back when a payment goes.
    if (isStatus(status, "Paid"))
        sql.change(QStringLiteral("UPDATE invoices SET due_date = ? WHERE id = ?"), {dueDay(payload), id});
    else
        sql.change(QStringLiteral("UPDATE invoices SET due_date = ?, status_before_paid = NULL WHERE id = ?"), {dueDay(payload), id});
    // Neither change in reconcileDocument can apply here: marking needs a settled amount, and
    // restoring needs the status "Paid".
    if (row->value(QStringLiteral("settled_paise")).toLongLong() == 0 && !isStatus(status, "Paid"))
        return false;
    // Also covers an edited total: a document marked "Paid" at 50000 paise and saved again at
    // 80000 owes 30000, so it gets its kept status back.
    return reconcileDocument(sql, accountId, id, false);
}

void recordPurchasePayment(db::Sql& sql, qint64 accountId, qint64 purchaseId, std::optional<qint64> supplierId, const QString& supplierName,
                           qint64 paidPaise, qint64 totalPaise, const QDate& day)
{
    if (paidPaise <= 0)
        return;
    // Paying 120000 paise on a total of 100000 allocates 100000; the payment row still holds the
    // full 120000, and the difference is the advance.
    const qint64 allocated = std::min(paidPaise, totalPaise);
    const QString reference = QStringLiteral("Purchase #%1").arg(purchaseId);
    const qint64 now = db::nowMs();
    const QString name = supplierName.trimmed();
    // The returned id links the allocation row below to this payment. No transaction is opened
    // here, so the caller must supply one to keep the three writes together.
    const qint64 payment = sql.insert(
        QStringLiteral("INSERT INTO payments (account_id, direction, payment_date, amount_paise, tds_paise, allocated_paise, mode, reference, notes, "
                       "party_id, party_name, party_key, purchase_id, search_text, created_at, updated_at) "
                       "VALUES (?, 'out', ?, ?, 0, ?, 'Other', ?, '', ?, ?, ?, ?, ?, ?, ?) RETURNING id"),
        {accountId, day.toString(Qt::ISODate), paidPaise, allocated, reference, supplierId ? QVariant(*supplierId) : QVariant(QMetaType::fromType<qlonglong>()),
         name, ledger::partyKey(name), purchaseId, searchText({name, reference}), now, now});
    // With a total of zero the whole payment stays an advance, with no allocation row.
    if (allocated <= 0)
        return;
    sql.change(QStringLiteral("INSERT INTO payment_allocations (account_id, payment_id, purchase_id, amount_paise, tds_paise) VALUES (?, ?, ?, ?, 0)"),
               {accountId, payment, purchaseId, allocated});
    // settled_paise is a running sum, so it must grow by exactly the amount of the allocation just
    // inserted.
    sql.change(QStringLiteral("UPDATE purchases SET settled_paise = settled_paise + ? WHERE account_id = ? AND id = ?"), {allocated, accountId, purchaseId});
}

} // namespace qv::server::api::payments
