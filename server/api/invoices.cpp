// Billing documents (invoices, quotations, receipts, kacha and barcode bills) of the signed-in account,
// kept under their number. The document is stored as sent; the list figures (total, client, status)
// are derived from it on every save with the same totals rules as the client's document store.
#include "api/Fields.h"
#include "api/Registry.h"
#include "format/Format.h"
#include "format/Money.h"
#include "rules/Lines.h"
#include "rules/Numbering.h"
#include "rules/Totals.h"
#include "db/Database.h"
#include "http/Http.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace qv::server::api {

using http::Access;
using http::Context;
using http::HttpError;

namespace {

const QString kNotFound = QStringLiteral("Invoice not found");

const QString kColumns = QStringLiteral("invoice_number, payload, status, total_paise, client_name, created_at, updated_at");

// The document number of a "/api/invoices/{number}" request. The route captures the rest of the
// decoded path, so a number may hold "/" (sent as "%2F").
QString numberParam(const Context& ctx) { return ctx.param(0); }

// The kind asked for by "?type="; none or an unknown one is "invoice".
QString typeParam(const Context& ctx) { return billing::normalizeKind(ctx.query(QStringLiteral("type")).trimmed()); }

QString textAt(const QJsonObject& document, const char* group, const char* field)
{
    const QJsonValue v = document.value(QLatin1String(group)).toObject().value(QLatin1String(field));
    return v.isString() ? v.toString() : QStringLiteral(""); // never null: the columns are NOT NULL
}

// The record's fields other than the payload.
QJsonObject recordFields(const QString& number, const db::Row& row)
{
    return QJsonObject{
        {QStringLiteral("invoiceNumber"), number},
        {QStringLiteral("status"), row.value(QStringLiteral("status")).toString()},
        {QStringLiteral("total"), qv::rupeesFromPaise(row.value(QStringLiteral("total_paise")).toLongLong())},
        {QStringLiteral("clientName"), row.value(QStringLiteral("client_name")).toString()},
        {QStringLiteral("createdAt"), db::isoTime(row.value(QStringLiteral("created_at"))).toString()},
        {QStringLiteral("updatedAt"), db::isoTime(row.value(QStringLiteral("updated_at"))).toString()},
    };
}

QJsonObject recordJson(const QString& number, const QJsonObject& payload, const db::Row& row)
{
    QJsonObject record = recordFields(number, row);
    record.insert(QStringLiteral("payload"), payload);
    return record;
}

// The stored payload text as UTF-8; SQLite hands it over as bytes (see listInvoices).
QByteArray payloadText(const db::Row& row)
{
    const QVariant v = row.value(QStringLiteral("payload"));
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

QJsonObject recordJson(const db::Row& row)
{
    return recordJson(row.value(QStringLiteral("invoice_number")).toString(), QJsonDocument::fromJson(payloadText(row)).object(), row);
}

// A record as JSON text with the stored payload text spliced in unparsed (it is the compact JSON that
// the save wrote), which keeps long lists cheap.
void appendRecordText(QByteArray& out, const db::Row& row)
{
    const QByteArray fields = http::jsonText(recordFields(row.value(QStringLiteral("invoice_number")).toString(), row));
    out += "{\"payload\":";
    out += payloadText(row);
    out += ',';
    out += QByteArrayView(fields).sliced(1); // the fields' "{" gave way to the payload
}

void listInvoices(Context& ctx)
{
    db::Sql sql(ctx.db());
    // Newest creation first: callers number a new document after the first entry, so an edit must
    // not move an old document to the front.
    // On SQLite the payload is read as bytes: as text it would go through UTF-16 and back.
    QString columns = kColumns;
    if (sql.dialect() == db::Dialect::Sqlite)
        columns.replace(QStringLiteral("payload"), QStringLiteral("CAST(payload AS BLOB) AS payload"));
    const std::vector<db::Row> rows = sql.all(QStringLiteral("SELECT ") + columns
                                                  + QStringLiteral(" FROM invoices WHERE account_id = ? AND document_type = ? "
                                                                   "ORDER BY created_at DESC, id DESC"),
                                              {ctx.accountId(), typeParam(ctx)});
    // Reserved up front: growing a buffer of megabytes step by step copies it over and over.
    qsizetype estimate = 32;
    for (const db::Row& row : rows) {
        const QVariant payload = row.value(QStringLiteral("payload"));
        estimate += (payload.typeId() == QMetaType::QByteArray ? payload.toByteArray().size() : payload.toString().size()) + 320;
    }
    QByteArray out;
    out.reserve(estimate);
    out += "{\"invoices\":[";
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i)
            out += ',';
        appendRecordText(out, rows[i]);
    }
    out += "]}";
    ctx.replyJsonText(200, out);
}

void latestInvoice(Context& ctx)
{
    db::Sql sql(ctx.db());
    const auto row = sql.one(QStringLiteral("SELECT ") + kColumns
                                 + QStringLiteral(" FROM invoices WHERE account_id = ? AND document_type = ? "
                                                  "ORDER BY created_at DESC, id DESC LIMIT 1"),
                             {ctx.accountId(), typeParam(ctx)});
    if (!row)
        throw HttpError(404, kNotFound);
    ctx.reply(200, QJsonObject{{QStringLiteral("invoice"), recordJson(*row)}});
}

void fetchInvoice(Context& ctx)
{
    db::Sql sql(ctx.db());
    const auto row = sql.one(QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM invoices WHERE account_id = ? AND invoice_number = ?"),
                             {ctx.accountId(), numberParam(ctx)});
    if (!row)
        throw HttpError(404, kNotFound);
    ctx.reply(200, QJsonObject{{QStringLiteral("invoice"), recordJson(*row)}});
}

// The document's number as a path gives it, checked before the body is read.
QString numberToSave(const Context& ctx)
{
    const QString number = numberParam(ctx);
    if (number.trimmed().isEmpty())
        throw HttpError(400, QStringLiteral("The document needs a number."));
    // "/api/invoices/latest" reads the newest document, so a document of that number could never be read.
    if (number == QLatin1String("latest"))
        throw HttpError(422, QStringLiteral("\"latest\" cannot be used as a document number."));
    http::checkLength(number, kIdentifierChars, QStringLiteral("The document number"));
    return number;
}

// Amounts that would raise the total instead of lowering it: a negative discount, quantity or rate.
void checkAmounts(const QJsonObject& payload)
{
    if (qv::toNumber(payload.value(QLatin1String("payment")).toObject().value(QLatin1String("discount"))) < 0)
        throw HttpError(422, QStringLiteral("The discount must not be negative."));
    const QJsonArray items = payload.value(QLatin1String("items")).toArray();
    for (qsizetype i = 0; i < items.size(); ++i) {
        const QJsonObject item = items.at(i).toObject();
        if (!billing::lineCounts(item))
            continue;
        for (const char* field : {"quantity", "rate"}) {
            if (qv::toNumber(item.value(QLatin1String(field))) < 0)
                throw HttpError(422, QStringLiteral("Line %1: the %2 must not be negative.").arg(i + 1).arg(QLatin1String(field)));
        }
    }
}

// Creates the document or replaces the stored one; the number is its identity within the account.
void saveInvoice(Context& ctx)
{
    const QString number = numberToSave(ctx);
    const QJsonValue payloadValue = ctx.body().object().value(QStringLiteral("payload"));
    if (!payloadValue.isObject())
        throw HttpError(400, QStringLiteral("The document to save is missing: send it as the object \"payload\"."));
    const QJsonObject payload = payloadValue.toObject();
    checkAmounts(payload);

    const QString kind = billing::normalizeKind(payload.value(QLatin1String("documentType")).toString());
    const qint64 totalPaise = billing::computeTotals(payload).totalPaise;
    const qint64 now = db::nowMs();

    // "If-None-Match: *" asks to create only: a document already stored under the number stays as it
    // is and the save answers 412 (a new bill must never replace an old one of the same number).
    const bool createOnly = ctx.header("If-None-Match").trimmed() == QLatin1String("*");
    const QString onConflict = createOnly ? QStringLiteral("DO NOTHING ")
                                          : QStringLiteral("DO UPDATE SET document_type = excluded.document_type, "
                                                           "payload = excluded.payload, status = excluded.status, client_name = excluded.client_name, "
                                                           "total_paise = excluded.total_paise, updated_at = excluded.updated_at ");

    // One statement: concurrent saves of a number serialise on the (account, number) key, and a
    // reader sees either the previous row or the new one, never a mix.
    db::Sql sql(ctx.db());
    const auto row = sql.one(
        QStringLiteral("INSERT INTO invoices (account_id, invoice_number, document_type, payload, status, client_name, "
                       "total_paise, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) "
                       "ON CONFLICT (account_id, invoice_number) ")
            + onConflict + QStringLiteral("RETURNING status, total_paise, client_name, created_at, updated_at"),
        {ctx.accountId(), number, kind, QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)),
         textAt(payload, "invoice", "status"), textAt(payload, "client", "name"), totalPaise, now, now});
    if (!row && createOnly)
        throw HttpError(412, QStringLiteral("A document numbered %1 already exists.").arg(number));
    if (!row)
        throw std::runtime_error("invoice upsert returned no row");
    ctx.reply(200, QJsonObject{{QStringLiteral("invoice"), recordJson(number, payload, *row)}});
}

} // namespace

void registerInvoices(http::Router& r)
{
    r.get(QStringLiteral("/api/invoices"), Access::User, listInvoices);
    // Before the number routes: "latest" is not a document number.
    r.get(QStringLiteral("/api/invoices/latest"), Access::User, latestInvoice);
    // The decoded path may hold "/" from an encoded number, hence ".+".
    r.get(QStringLiteral("/api/invoices/(.+)"), Access::User, fetchInvoice);
    r.put(QStringLiteral("/api/invoices/(.+)"), Access::User, saveInvoice);
}

} // namespace qv::server::api
