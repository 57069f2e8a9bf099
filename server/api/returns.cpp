// GST returns of a period ("?period=2025-05", or "2025-Q2" for a quarter): GSTR-1 as the portal's
// offline tool imports it, GSTR-3B in the portal's JSON, both with their checks and summaries, and
// the period's sales register. The shapes and sums are core/gst/Returns.h; this file reads the books.
#include "api/Registry.h"
#include "db/Database.h"
#include "format/Format.h"
#include "gst/Gstin.h"
#include "gst/Returns.h"
#include "gst/States.h"
#include "http/Http.h"
#include "ledger/BusinessClock.h"
#include "ledger/SaleRecord.h"
#include "Service.h"

#include <QJsonDocument>
#include <QSet>

namespace qv::server::api {

using http::Access;
using http::Context;
using http::HttpError;

namespace {

namespace returns = gst::returns;

// An absent or unreadable period ends the request with 422, so the code after it can rely on a
// real first and last day.
returns::Period periodQuery(const Context& ctx)
{
    const auto period = returns::parsePeriod(ctx.query(QStringLiteral("period")));
    if (!period)
        throw HttpError(422, QStringLiteral("period must be a month such as 2025-05, or a quarter such as 2025-Q2 (April to June)."));
    return *period;
}

// Gives the column as UTF-8 bytes, the form the JSON parser takes. SQLite delivers bytes because
// of the cast in blobbed(), and other databases deliver text, so both types are handled.
QByteArray storedText(const db::Row& row, const char* column)
{
    const QVariant v = row.value(QLatin1String(column));
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
}

// Text that is empty, broken or not a JSON object gives an empty object and no error, so one bad
// payload leaves a document without details but does not stop the return.
QJsonObject storedObject(const db::Row& row, const char* column) { return QJsonDocument::fromJson(storedText(row, column)).object(); }

// Both marks take the column's name, and the alias keeps that name after the cast, so
// storedObject() finds "payload" under either dialect.
QString blobbed(const db::Sql& sql, const char* column)
{
    // SQLite hands JSON text over as bytes this way, without a round trip through UTF-16.
    return sql.dialect() == db::Dialect::Sqlite ? QStringLiteral("CAST(%1 AS BLOB) AS %1").arg(QLatin1String(column)) : QLatin1String(column);
}

// Reads the business's own registration. With no profile row the seller keeps its default values
// and the return is still built.
returns::Seller sellerOf(db::Sql& sql, qint64 accountId)
{
    returns::Seller seller;
    if (const auto row = sql.one(QStringLiteral("SELECT gstin, state_code, turnover_above_5cr, registration_type FROM company_profiles WHERE account_id = ?"),
                                 {accountId})) {
        seller.gstin = gst::cleanGstin(row->value(QStringLiteral("gstin")).toString());
        seller.state = gst::normalizeStateCode(row->value(QStringLiteral("state_code")).toString());
        seller.turnoverAboveFiveCrore = row->value(QStringLiteral("turnover_above_5cr")).toBool();
        // gst::registration() reads the type from a nested company object, so the single column is
        // wrapped in that shape.
        seller.registration = gst::registration(
            QJsonObject{{QStringLiteral("company"), QJsonObject{{QStringLiteral("registrationType"), row->value(QStringLiteral("registration_type")).toString()}}}});
    }
    // A GSTIN begins with the two-digit code of its state, so it can stand in when the profile has
    // no usable state. This must come after the GSTIN has been read and cleaned.
    if (seller.state.isEmpty())
        seller.state = gst::gstinStateCode(seller.gstin);
    return seller;
}

// Turns an invoices row into the form the returns work on. The row must hold the columns that
// loadBooks() lists.
returns::Document documentOf(const db::Row& row, const ledger::BusinessClock& clock)
{
    const QString issued = row.value(QStringLiteral("issue_date")).toString();
    // A document without an issue date is dated by its creation time in the business's time zone.
    // With the clock on Indian time (UTC+5:30), one created at 20:00 UTC on 30 April belongs to 1
    // May, and so to May's return.
    const QDate day = issued.isEmpty() ? clock.dayOf(row.value(QStringLiteral("created_at")).toLongLong()) : QDate::fromString(issued, Qt::ISODate);
    return {row.value(QStringLiteral("invoice_number")).toString(), day, storedObject(row, "payload"),
            row.value(QStringLiteral("document_type")).toString()};
}

// Gathers what a return needs in a fixed order: the period's documents first, then the originals
// and customer GSTINs that those documents point to, then the purchases.
returns::Books loadBooks(db::Sql& sql, qint64 accountId, const returns::Period& period, const ledger::BusinessClock& clock)
{
    // This has to run before the query below, which chooses documents by issue_date.
    ledger::recordMissingSales(sql, accountId); // issue days of documents saved before they were kept
    returns::Books books;
    books.seller = sellerOf(sql, accountId);
    books.period = period;
    const ledger::Period p = clock.period(period.first, period.last);
    // One list serves the period's documents and the originals, since documentOf() reads both.
    const QString columns = QStringLiteral("invoice_number, document_type, created_at, issue_date, ") + blobbed(sql, "payload");
    // A dated document is chosen by its day, with both ends included; an undated one by its
    // creation time, from fromMs up to but not including toMs. The outer brackets matter: AND
    // binds tighter than OR, so without them undated rows of other accounts would be picked up.
    for (const db::Row& row : sql.all(QStringLiteral("SELECT %1 FROM invoices WHERE account_id = ? AND ((issue_date >= ? AND issue_date <= ?) "
                                                     "OR (issue_date = '' AND created_at >= ? AND created_at < ?)) ORDER BY id")
                                          .arg(columns),
                                      {accountId, p.firstText(), p.lastText(), p.fromMs, p.toMs}))
        books.documents << documentOf(row, clock);

    // The invoices the period's notes correct, of whatever period.
    QSet<QString> originals;
    // Holds names trimmed and case-folded, because the match with the customer list below is by
    // name.
    QSet<QString> unregisteredBuyers;
    for (const returns::Document& d : std::as_const(books.documents)) {
        const QJsonObject invoice = d.payload.value(QLatin1String("invoice")).toObject();
        // A set is used, so several notes against one invoice cost a single lookup. Documents that
        // name no original are passed over.
        if (const QString n = toText(invoice.value(QLatin1String("originalNumber"))).trimmed(); !n.isEmpty())
            originals.insert(n);
        const QJsonObject client = d.payload.value(QLatin1String("client")).toObject();
        if (gst::cleanGstin(toText(client.value(QLatin1String("gstin")))).isEmpty())
            unregisteredBuyers.insert(toText(client.value(QLatin1String("name"))).trimmed().toCaseFolded());
    }
    // An original that is not in the books is left out of the map without an error, so whoever
    // reads books.originals must expect a number to be missing.
    for (const QString& number : std::as_const(originals))
        if (const auto row = sql.one(QStringLiteral("SELECT %1 FROM invoices WHERE account_id = ? AND invoice_number = ?").arg(columns), {accountId, number}))
            books.originals.insert(number, documentOf(*row, clock));

    // Customers with a GSTIN whom a bill of the period names without one.
    if (!unregisteredBuyers.isEmpty())
        for (const db::Row& row : sql.all(QStringLiteral("SELECT full_name, gstin FROM customers WHERE account_id = ? AND party_type = 'customer' AND gstin <> ''"),
                                          {accountId})) {
            // The key is folded just as the buyers' names were: "Asha Stores " on a bill and "ASHA
            // STORES" in the customer list both become "asha stores". A change to one side must be
            // made to the other.
            const QString key = row.value(QStringLiteral("full_name")).toString().trimmed().toCaseFolded();
            if (unregisteredBuyers.contains(key))
                books.partyGstins.insert(key, gst::cleanGstin(row.value(QStringLiteral("gstin")).toString()));
        }

    // Purchases follow the same dating rule as documents, with bill_date in place of issue_date,
    // so a bill without a date falls in the period in which it was entered.
    for (const db::Row& row : sql.all(QStringLiteral("SELECT id, supplier_name, created_at, bill_date, %1 FROM purchases WHERE account_id = ? "
                                                     "AND ((bill_date >= ? AND bill_date <= ?) OR (bill_date = '' AND created_at >= ? AND created_at < ?)) "
                                                     "ORDER BY id")
                                          .arg(blobbed(sql, "payload")),
                                      {accountId, p.firstText(), p.lastText(), p.fromMs, p.toMs})) {
        const QString billDate = row.value(QStringLiteral("bill_date")).toString();
        books.purchases << returns::Purchase{row.value(QStringLiteral("id")).toLongLong(), row.value(QStringLiteral("supplier_name")).toString(),
                                             billDate.isEmpty() ? clock.dayOf(row.value(QStringLiteral("created_at")).toLongLong())
                                                                : QDate::fromString(billDate, Qt::ISODate),
                                             storedObject(row, "payload")};
    }
    return books;
}

// The shared first step of the three handlers. The period is parsed before any table is read, so a
// bad request costs no query.
returns::Books booksOf(Context& ctx, db::Sql& sql)
{
    const returns::Period period = periodQuery(ctx);
    return loadBooks(sql, ctx.accountId(), period, ledger::BusinessClock(ctx.config().timeZone));
}

void gstr1(Context& ctx)
{
    db::Sql sql(ctx.db());
    ctx.reply(200, returns::gstr1(booksOf(ctx, sql)));
}

void gstr3b(Context& ctx)
{
    db::Sql sql(ctx.db());
    ctx.reply(200, returns::gstr3b(booksOf(ctx, sql)));
}

// The books are kept in a variable because the answer needs both the period's key and the rows
// made from them.
void salesRegister(Context& ctx)
{
    db::Sql sql(ctx.db());
    const returns::Books books = booksOf(ctx, sql);
    ctx.reply(200, QJsonObject{{QStringLiteral("period"), books.period.key()}, {QStringLiteral("rows"), returns::salesRegister(books)}});
}

} // namespace

void registerReturns(http::Router& r)
{
    // The three routes read the same books for a period and differ in what they make of them.
    r.get(QStringLiteral("/api/returns/gstr1"), Access::User, gstr1);
    r.get(QStringLiteral("/api/returns/gstr3b"), Access::User, gstr3b);
    r.get(QStringLiteral("/api/returns/register"), Access::User, salesRegister);
}

} // namespace qv::server::api
