// Billing documents (invoices, quotations, receipts, kacha and barcode bills) of the signed-in account,
// kept under their number. The document is stored as sent (its logo and signature images kept apart,
// once per account); the list figures (total, client, status) and the register's summary are derived
// from it on every save with the same totals rules as the client's document store. Saving a sale
// moves stock in the same transaction.
#include "Service.h"
#include "api/Fields.h"
#include "api/Registry.h"
#include "api/invoices_checks.h"
#include "api/invoices_notes.h"
#include "api/invoices_register.h"
#include "api/invoices_store.h"
#include "api/payments.h"
#include "db/Database.h"
#include "format/Format.h"
#include "format/Money.h"
#include "gst/Engine.h"
#include "gst/Gstin.h"
#include "gst/States.h"
#include "http/Http.h"
#include "ledger/DocumentStock.h"
#include "ledger/SaleRecord.h"
#include "ledger/SaleSums.h"
#include "rules/DocumentKinds.h"
#include "rules/Lines.h"
#include "rules/Notes.h"
#include "rules/Numbering.h"
#include "rules/Totals.h"

#include <QDate>
#include <QJsonArray>
#include <QRegularExpression>
#include <QJsonDocument>

#include <optional>

namespace qv::server::api {

using http::Access;
using http::Context;
using http::HttpError;

namespace {

const QString kNotFound = QStringLiteral("Invoice not found");

const QString kColumns = QStringLiteral("id, invoice_number, payload, logo_hash, signature_hash, status, total_paise, client_name, created_at, updated_at, "
                                        "document_type, settled_paise, credited_paise, adjusted_by");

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
    QJsonObject out{
        {QStringLiteral("invoiceNumber"), number},
        {QStringLiteral("status"), row.value(QStringLiteral("status")).toString()},
        {QStringLiteral("total"), qv::rupeesFromPaise(row.value(QStringLiteral("total_paise")).toLongLong())},
        {QStringLiteral("clientName"), row.value(QStringLiteral("client_name")).toString()},
        {QStringLiteral("createdAt"), db::isoTime(row.value(QStringLiteral("created_at"))).toString()},
        {QStringLiteral("updatedAt"), db::isoTime(row.value(QStringLiteral("updated_at"))).toString()},
        {QStringLiteral("amountPaid"), qv::rupeesFromPaise(payments::rowBalance(row).paidPaise)},
        {QStringLiteral("balanceDue"), qv::rupeesFromPaise(payments::rowBalance(row).duePaise)},
    };
    // The notes that adjust the document, as the register row names them.
    if (const QString notes = row.value(QStringLiteral("adjusted_by")).toString(); !notes.isEmpty())
        out.insert(QStringLiteral("adjustedBy"), notes);
    return out;
}

QJsonObject recordJson(const QString& number, const QJsonObject& payload, const db::Row& row)
{
    QJsonObject record = recordFields(number, row);
    record.insert(QStringLiteral("payload"), payload);
    return record;
}

// A stored JSON text column as UTF-8; SQLite hands it over as bytes (see listInvoices).
QByteArray storedText(const db::Row& row, const QString& column)
{
    const QVariant v = row.value(column);
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

QStringList imageHashes(const db::Row& row)
{
    return {row.value(QStringLiteral("logo_hash")).toString(), row.value(QStringLiteral("signature_hash")).toString()};
}

// The payload as saved: the stored one with its images put back.
QJsonObject savedPayload(const db::Row& row, const QHash<QString, QString>& images)
{
    const QJsonObject stored = QJsonDocument::fromJson(storedText(row, QStringLiteral("payload"))).object();
    return invoices::putBackImages(stored, row.value(QStringLiteral("logo_hash")).toString(), row.value(QStringLiteral("signature_hash")).toString(), images);
}

QJsonObject recordJson(db::Sql& sql, qint64 accountId, const db::Row& row)
{
    const QHash<QString, QString> images = invoices::imagesByHash(sql, accountId, imageHashes(row));
    return recordJson(row.value(QStringLiteral("invoice_number")).toString(), invoices::withExpiredEway(savedPayload(row, images), db::nowMs()), row);
}

// The account's documents of the asked kind, newest creation first: callers number a new document
// after the first entry, so an edit must not move an old document to the front. On SQLite the JSON
// columns are read as bytes: as text they would go through UTF-16 and back.
std::vector<db::Row> documentRows(db::Sql& sql, Context& ctx, QString columns, const QString& jsonColumn)
{
    if (sql.dialect() == db::Dialect::Sqlite)
        columns.replace(jsonColumn, QStringLiteral("CAST(%1 AS BLOB) AS %1").arg(jsonColumn));
    return sql.all(QStringLiteral("SELECT ") + columns
                       + QStringLiteral(" FROM invoices WHERE account_id = ? AND document_type = ? ORDER BY created_at DESC, id DESC"),
                   {ctx.accountId(), typeParam(ctx)});
}

// The list answer, reserved up front: growing a buffer of megabytes step by step copies it over and over.
template <typename PayloadOf>
QByteArray listText(const std::vector<db::Row>& rows, const QString& jsonColumn, PayloadOf payloadOf)
{
    qsizetype estimate = 32;
    for (const db::Row& row : rows) {
        const QVariant v = row.value(jsonColumn);
        estimate += (v.typeId() == QMetaType::QByteArray ? v.toByteArray().size() : v.toString().size()) + 320;
    }
    QByteArray out;
    out.reserve(estimate);
    out += "{\"invoices\":[";
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i)
            out += ',';
        invoices::appendRecordText(out, rows[i], payloadOf(rows[i]));
    }
    out += "]}";
    return out;
}

// "?view=summary" without a page: the records as the saves wrote them, joined; each holds the record fields and a
// payload of only what a register row reads, so its size does not grow with lines or images. The
// stored bytes go into the answer as they are, read in place on SQLite; only a record with a
// generated e-way bill is parsed, to mark it expired. "&limit=N" keeps the newest N (at most 10,000)
// and says with "more": true that older ones were left out.
void listSummaries(Context& ctx)
{
    const qint64 now = db::nowMs();
    if (invoices::wantsRegisterPage(ctx))
        return invoices::listRegisterPage(ctx, typeParam(ctx), now);
    constexpr qint64 kMaxLimit = 10000;
    std::optional<qint64> limit;
    if (const QString given = ctx.query(QStringLiteral("limit")); !given.isEmpty()) {
        bool ok = false;
        limit = given.trimmed().toLongLong(&ok);
        if (!ok || *limit < 1 || *limit > kMaxLimit)
            throw HttpError(400, QStringLiteral("limit must be a whole number from 1 to %1.").arg(kMaxLimit));
    }
    db::Sql sql(ctx.db());
    QByteArray out;
    out.reserve(64 * 1024);
    out += "{\"invoices\":[";
    const qsizetype opening = out.size();
    QVariantList params{ctx.accountId(), typeParam(ctx)};
    if (limit)
        params << *limit + 1; // one more than wanted tells whether there are more
    qint64 seen = 0;
    bool more = false;
    sql.eachText(QStringLiteral("SELECT summary FROM invoices WHERE account_id = ? AND document_type = ? ORDER BY created_at DESC, id DESC")
                     + (limit ? QStringLiteral(" LIMIT ?") : QString()),
                 params, [&](QByteArrayView stored) {
                     if (limit && ++seen > *limit) {
                         more = true;
                         return;
                     }
                     if (stored.isEmpty())
                         return; // every save writes one; never emit a broken list
                     if (out.size() > opening)
                         out += ',';
                     if (invoices::mayHaveGeneratedEway(stored))
                         out += invoices::withExpiredEway(stored.toByteArray(), true, now);
                     else
                         out += stored;
                 });
    out += "]";
    if (limit)
        out += more ? ",\"more\":true" : ",\"more\":false";
    out += "}";
    ctx.replyJsonText(200, out);
}

// Whole documents. A stored payload without images is spliced as stored; one whose images were
// kept apart is read and written again with them put back.
void listInvoices(Context& ctx)
{
    if (ctx.query(QStringLiteral("view")) == QLatin1String("summary"))
        return listSummaries(ctx);
    db::Sql sql(ctx.db());
    const QString column = QStringLiteral("payload");
    const std::vector<db::Row> rows = documentRows(sql, ctx, kColumns, column);
    QStringList hashes;
    for (const db::Row& row : rows)
        hashes << imageHashes(row);
    const QHash<QString, QString> images = invoices::imagesByHash(sql, ctx.accountId(), hashes);
    const qint64 now = db::nowMs();
    ctx.replyJsonText(200, listText(rows, column, [&](const db::Row& row) {
        if (imageHashes(row).join(QString()).isEmpty())
            return invoices::withExpiredEway(storedText(row, column), false, now);
        return QJsonDocument(invoices::withExpiredEway(savedPayload(row, images), now)).toJson(QJsonDocument::Compact);
    }));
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
    ctx.reply(200, QJsonObject{{QStringLiteral("invoice"), recordJson(sql, ctx.accountId(), *row)}});
}

void fetchInvoice(Context& ctx)
{
    db::Sql sql(ctx.db());
    const auto row = sql.one(QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM invoices WHERE account_id = ? AND invoice_number = ?"),
                             {ctx.accountId(), numberParam(ctx)});
    if (!row)
        throw HttpError(404, kNotFound);
    ctx.reply(200, QJsonObject{{QStringLiteral("invoice"), recordJson(sql, ctx.accountId(), *row)}});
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

// The buyer's GSTIN, when the document carries one, and the place of supply must be real ones.
void checkGst(const QJsonObject& payload)
{
    const QString gstin = gst::cleanGstin(qv::toText(payload.value(QLatin1String("client")).toObject().value(QLatin1String("gstin"))));
    if (!gstin.isEmpty()) {
        if (const gst::GstinProblem problem = gst::checkGstin(gstin); problem != gst::GstinProblem::None)
            throw HttpError(422, gst::gstinProblemText(problem, QStringLiteral("The customer's GSTIN")));
    }
    const QJsonObject invoice = payload.value(QLatin1String("invoice")).toObject();
    const QString place = qv::toText(invoice.value(QLatin1String("placeOfSupply"))).trimmed();
    if (!place.isEmpty() && gst::normalizeStateCode(place).isEmpty())
        throw HttpError(422, QStringLiteral("The place of supply must be a GST State code, as 29 for Karnataka."));

    // An export: its kind, a buyer outside India, and the shipping bill as the customs portal writes it.
    const QString exportType = qv::toText(invoice.value(QLatin1String("exportType"))).trimmed();
    if (exportType.isEmpty())
        return;
    if (!gst::exportTypes().contains(exportType.toUpper()))
        throw HttpError(422, QStringLiteral("The export type must be WPAY (with payment of IGST) or WOPAY (under bond or LUT)."));
    if (!gstin.isEmpty())
        throw HttpError(422, QStringLiteral("An export goes to a buyer outside India, who has no GSTIN: remove the customer's GSTIN or the export."));
    static const QRegularExpression billForm(QStringLiteral("^[A-Za-z0-9/-]{0,20}$"));
    static const QRegularExpression portForm(QStringLiteral("^([A-Za-z0-9]{6})?$"));
    if (!billForm.match(qv::toText(invoice.value(QLatin1String("shippingBillNumber"))).trimmed()).hasMatch())
        throw HttpError(422, QStringLiteral("The shipping bill number may have at most 20 letters, digits, \"-\" and \"/\"."));
    if (!portForm.match(qv::toText(invoice.value(QLatin1String("portCode"))).trimmed()).hasMatch())
        throw HttpError(422, QStringLiteral("The port code has 6 letters and digits, as INNSA1."));
    const QString billDate = qv::toText(invoice.value(QLatin1String("shippingBillDate"))).trimmed();
    if (!billDate.isEmpty() && !QDate::fromString(billDate, Qt::ISODate).isValid())
        throw HttpError(422, QStringLiteral("The shipping bill date must be a date, as 2027-01-15."));
}

// A tax invoice's number: at most 16 letters, digits, "-" and "/".
bool isTaxInvoiceNumber(const QString& number)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9/-]{1,16}$"));
    return form.match(number).hasMatch();
}

// The upsert's tail: "If-None-Match: *" asks to create only, so a document already stored under the
// number stays as it is (a new bill must never replace an old one of the same number).
QString onConflict(bool createOnly)
{
    return createOnly ? QStringLiteral("DO NOTHING ")
                      : QStringLiteral("DO UPDATE SET document_type = excluded.document_type, payload = excluded.payload, "
                                       "status = excluded.status, client_name = excluded.client_name, total_paise = excluded.total_paise, "
                                       "logo_hash = excluded.logo_hash, signature_hash = excluded.signature_hash, "
                                       "original_number = excluded.original_number, updated_at = excluded.updated_at ");
}

QString compactText(const QJsonObject& object) { return QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)); }

// The e-way bill belongs to the e-way routes: a save whose payload carries none keeps the stored one
// (an editor that never read it must not drop a bill that is live at the portal). Read under the
// save's transaction, locked on PostgreSQL, so that a bill generated meanwhile is not lost either.
QJsonObject withStoredEwayBill(db::Sql& sql, qint64 accountId, const QString& number, QJsonObject payload)
{
    const QJsonValue given = payload.value(QLatin1String("ewayBill"));
    if (!given.isUndefined() && !given.isNull())
        return payload;
    const bool sqlite = sql.dialect() == db::Dialect::Sqlite;
    const auto row = sql.one(QStringLiteral("SELECT ") + (sqlite ? QStringLiteral("CAST(payload AS BLOB) AS payload") : QStringLiteral("payload"))
                                 + QStringLiteral(" FROM invoices WHERE account_id = ? AND invoice_number = ?")
                                 + (sqlite ? QString() : QStringLiteral(" FOR UPDATE")),
                             {accountId, number});
    if (!row)
        return payload;
    const QJsonValue stored = QJsonDocument::fromJson(storedText(*row, QStringLiteral("payload"))).object().value(QLatin1String("ewayBill"));
    if (stored.isObject())
        payload.insert(QStringLiteral("ewayBill"), stored);
    return payload;
}

// Creates the document or replaces the stored one; the number is its identity within the account.
// The stock moves in the same transaction.
void saveInvoice(Context& ctx)
{
    const QString number = numberToSave(ctx);
    const QJsonValue payloadValue = ctx.body().object().value(QStringLiteral("payload"));
    if (!payloadValue.isObject())
        throw HttpError(400, QStringLiteral("The document to save is missing: send it as the object \"payload\"."));
    QJsonObject payload = payloadValue.toObject();
    invoices::checkAmounts(payload);
    checkGst(payload);

    const QString kind = billing::normalizeKind(payload.value(QLatin1String("documentType")).toString());
    const billing::DocumentKind& documentKind = billing::documentKind(kind);
    const qint64 now = db::nowMs();
    const bool createOnly = ctx.header("If-None-Match").trimmed() == QLatin1String("*");

    // The upsert is one statement: concurrent saves of a number serialise on the (account, number)
    // key, and a reader sees either the previous row or the new one, never a mix.
    db::Sql sql(ctx.db());
    db::Transaction tx(sql);
    // Before the document is written: a fill of the account's figures waits for the save, or it for the fill.
    ledger::lockSums(sql, ctx.accountId(), ledger::SumsLock::Shared);
    // New tax invoices, barcode bills and notes only: documents stored under longer numbers still save.
    if ((kind == QLatin1String("invoice") || kind == QLatin1String("barcode") || documentKind.refersToOriginal) && !isTaxInvoiceNumber(number)
        && !sql.one(QStringLiteral("SELECT 1 FROM invoices WHERE account_id = ? AND invoice_number = ?"), {ctx.accountId(), number}))
        throw HttpError(422, QStringLiteral("An invoice number may have at most 16 characters: letters, digits, \"-\" and \"/\"."));
    // A note takes its buyer, registration and place of supply from the invoice it adjusts, so its
    // figures are computed after.
    const QString adjustedBefore = notes::storedOriginal(sql, ctx.accountId(), number);
    if (documentKind.refersToOriginal)
        payload = notes::prepareNote(sql, ctx.accountId(), ledger::BusinessClock(ctx.config().timeZone), number, kind, std::move(payload));
    const QString adjusted = documentKind.refersToOriginal ? billing::originalNumber(payload) : QString();
    const qint64 totalPaise = billing::computeTotals(payload).totalPaise;
    invoices::checkTotal(totalPaise);
    if (!createOnly)
        notes::checkAdjusted(sql, ctx.accountId(), number, kind, payload, totalPaise);
    if (!createOnly)
        payload = withStoredEwayBill(sql, ctx.accountId(), number, std::move(payload));
    const invoices::StoredPayload stored = invoices::takeOutImages(sql, ctx.accountId(), payload);
    const auto row =
        sql.one(QStringLiteral("INSERT INTO invoices (account_id, invoice_number, document_type, payload, status, client_name, total_paise, "
                               "logo_hash, signature_hash, original_number, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) "
                               "ON CONFLICT (account_id, invoice_number) ")
                    + onConflict(createOnly)
                    + QStringLiteral(
                        "RETURNING id, status, total_paise, client_name, created_at, updated_at, document_type, settled_paise, credited_paise, adjusted_by"),
                {ctx.accountId(), number, kind, compactText(stored.payload), textAt(payload, "invoice", "status"), textAt(payload, "client", "name"),
                 totalPaise, stored.logoHash, stored.signatureHash, adjusted.isEmpty() ? QStringLiteral("") : adjusted, now, now});
    if (!row && createOnly)
        throw HttpError(412, QStringLiteral("A document numbered %1 already exists.").arg(number));
    if (!row)
        throw std::runtime_error("invoice upsert returned no row");
    invoices::writeSummary(sql, ctx.accountId(), number, payload, *row);
    ledger::applyDocumentStock(sql, ctx.accountId(), number, kind, payload);
    ledger::recordSale(sql, ctx.accountId(), number, kind, payload, totalPaise);
    if (adjustedBefore != adjusted)
        notes::refreshOriginal(sql, ctx.accountId(), adjustedBefore);
    notes::refreshOriginal(sql, ctx.accountId(), adjusted);
    if (payments::documentSaved(sql, ctx.accountId(), number, payload)) {
        // Its payments changed the status: answer the document as stored.
        const auto current = sql.one(QStringLiteral("SELECT ") + kColumns + QStringLiteral(" FROM invoices WHERE account_id = ? AND invoice_number = ?"),
                                    {ctx.accountId(), number});
        tx.commit();
        ctx.reply(200, QJsonObject{{QStringLiteral("invoice"), recordJson(sql, ctx.accountId(), *current)}});
        return;
    }
    tx.commit();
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
    registerInvoiceEmail(r);
    registerInvoicePrints(r);
}

} // namespace qv::server::api
