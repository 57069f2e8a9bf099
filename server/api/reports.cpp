// The financial report (sales against expenses over a range of days, with the period's sales and
// expenses) and the ledger account of one customer, both from the business figures (ledger/Figures.h).
#include "api/Fields.h"
#include "api/Registry.h"
#include "api/expenses.h"
#include "db/Database.h"
#include "format/Money.h"
#include "Service.h"
#include "http/Http.h"
#include "ledger/Figures.h"
#include "ledger/Paise.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <limits>

namespace qv::server::api {

using http::Access;
using http::Context;
using http::HttpError;

namespace {

// Sums in these reports stay in whole paise; this conversion is applied only as a value goes into
// the JSON, so no total is built from rounded fractions.
double rupees(qint64 paise) { return qv::rupeesFromPaise(paise); }

// Reads one required day from the query. Blank text and unreadable text get separate 422 messages,
// each naming the parameter, so the caller gets back a valid date or an exception.
QDate dateQuery(const Context& ctx, const char* key)
{
    const QString text = ctx.query(QLatin1String(key)).trimmed();
    if (text.isEmpty())
        throw HttpError(422, QStringLiteral("%1 is required (a date such as 2025-01-05).").arg(QLatin1String(key)));
    const QDate day = QDate::fromString(text, Qt::ISODate);
    // The length test matters because the ISO parser can accept a date with more text after it,
    // such as a timestamp. With it, 2025-01-05 passes and 2025-01-05T10:00 is refused.
    if (text.size() != 10 || !day.isValid())
        throw HttpError(422, QStringLiteral("%1 must be a date such as 2025-01-05.").arg(QLatin1String(key)));
    return day;
}

ledger::Period periodQuery(const Context& ctx, const ledger::BusinessClock& clock)
{
    const QDate first = dateQuery(ctx, "startDate");
    const QDate last = dateQuery(ctx, "endDate");
    // Equal dates are allowed and give a report of one day, as both ends of the range are
    // included.
    if (first > last)
        throw HttpError(422, QStringLiteral("The start date must not be after the end date."));
    return clock.period(first, last);
}

// Builds the heading block of the report. Either row may be absent: the fields then come out as
// empty strings and the report is still answered.
QJsonObject company(db::Sql& sql, qint64 accountId)
{
    const auto profile = sql.one(QStringLiteral("SELECT company_name, trade_brand_name, email, phone_country_code, phone FROM company_profiles WHERE account_id = ?"),
                                 {accountId});
    const auto user = sql.one(QStringLiteral("SELECT company_name, email FROM users WHERE id = ?"), {accountId});
    // Gives the trimmed text of a column, or an empty string when the row is missing, so the
    // fallbacks below need one test, isEmpty(), for an absent row, a null and a blank value.
    const auto text = [](const std::optional<db::Row>& row, const char* column) {
        return row ? row->value(QLatin1String(column)).toString().trimmed() : QString();
    };
    // The name is the first that is not blank of the profile's company name, its trade name and
    // the user's company name.
    QString name = text(profile, "company_name");
    if (name.isEmpty())
        name = text(profile, "trade_brand_name");
    if (name.isEmpty())
        name = text(user, "company_name");
    const QString phone = text(profile, "phone");
    QString phoneText = phone;
    // The country code is put in front only when both parts are there, so a lone code is never
    // shown as a phone number. Code +91 and phone 12345 give "+91 12345".
    if (!phone.isEmpty() && !text(profile, "phone_country_code").isEmpty())
        phoneText = text(profile, "phone_country_code") + QLatin1Char(' ') + phone;
    return {{QStringLiteral("name"), name}, {QStringLiteral("email"), text(profile, "email")}, {QStringLiteral("phone"), phoneText}};
}

// The rows and their sum are filled in the same loop, so the total in the summary agrees with the
// expenses listed.
struct ExpenseList {
    QJsonArray records;
    qint64 totalPaise = 0;
};

ExpenseList expensesIn(db::Sql& sql, qint64 accountId, const ledger::Period& p)
{
    ExpenseList out;
    // The dates are compared as text, which works because ISO dates sort in calendar order; both
    // ends are included. The id settles the order of expenses on the same day, so repeated
    // requests list them alike.
    for (const db::Row& row : sql.all(QStringLiteral("SELECT id, %1 FROM expenses WHERE account_id = ? AND expense_date >= ? AND expense_date <= ? "
                                                     "ORDER BY expense_date, id")
                                          .arg(columnList(expenseFields())),
                                      {accountId, p.firstText(), p.lastText()})) {
        out.records.append(rowJson(expenseFields(), row));
        // The sum is taken from the raw amount_paise column and not from the JSON record, so
        // expenseFields() must go on listing that column for the query to fetch it.
        out.totalPaise = ledger::addPaise(out.totalPaise, row.value(QStringLiteral("amount_paise")).toLongLong());
    }
    return out;
}

// A page of the period's sales: at most this many a request (a few hundred kilobytes of records).
constexpr qint64 kInvoicePage = 1000;

// Reads an optional whole number. A blank parameter gives the fallback, which is not checked
// against the range, so callers must pass one that lies within it. For limit (1 to 1000, fallback
// 1000), blank gives 1000, while 0, 1001 and "ten" give 422.
qint64 wholeQuery(const Context& ctx, const char* key, qint64 fallback, qint64 least, qint64 most)
{
    const QString text = ctx.query(QLatin1String(key)).trimmed();
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    // A number too large for 64 bits also clears ok, so it is refused here and never reaches the
    // range test as a wrapped value.
    if (!ok || n < least || n > most)
        throw HttpError(422, QStringLiteral("%1 must be a whole number from %2 to %3.").arg(QLatin1String(key)).arg(least).arg(most));
    return n;
}

// The answer is written as text: the period's sales are their stored register records, spliced.
// The totals are over the whole period; "invoices" holds the page that "invoicePage" describes.
void financial(Context& ctx)
{
    // The day limits depend on the configured time zone, so the same clock goes to the period and
    // to Figures. The query parameters are all checked before the first read of the books.
    const ledger::BusinessClock clock(ctx.config().timeZone);
    const ledger::Period period = periodQuery(ctx, clock);
    const qint64 offset = wholeQuery(ctx, "offset", 0, 0, std::numeric_limits<int>::max());
    const qint64 limit = wholeQuery(ctx, "limit", kInvoicePage, 1, kInvoicePage);
    db::Sql sql(ctx.db());
    ledger::Figures f(sql, ctx.accountId(), clock);
    const ledger::Figures::RecordPage page = f.saleRecords(period, offset, limit);
    const std::vector<QByteArray>& sales = page.records;
    // The totals are asked for separately because the page may hold only part of the sales. Adding
    // up the page's records would make salesTotal change with offset and limit.
    const ledger::SalesTotals totals = f.billTotals(period);
    const qint64 salesPaise = totals.revenuePaise;
    const ExpenseList expenses = expensesIn(sql, ctx.accountId(), period);
    // Everything except the sales goes into this object. invoiceCount is the count for the period,
    // not the page. netAmount is sales less expenses and is negative when expenses are larger.
    // hasMore compares the end of this page with the total: offset 1000 with 500 records of 1500
    // gives 1500 < 1500, so false.
    const QJsonObject rest{
        {QStringLiteral("summary"), QJsonObject{{QStringLiteral("salesTotal"), rupees(salesPaise)},
                                                {QStringLiteral("gstCollected"), rupees(totals.gstPaise)},
                                                {QStringLiteral("expenseTotal"), rupees(expenses.totalPaise)},
                                                {QStringLiteral("netAmount"), rupees(ledger::subtractPaise(salesPaise, expenses.totalPaise))},
                                                {QStringLiteral("invoiceCount"), page.total},
                                                {QStringLiteral("expenseCount"), qint64(expenses.records.size())}}},
        {QStringLiteral("invoicePage"), QJsonObject{{QStringLiteral("offset"), offset},
                                                    {QStringLiteral("limit"), limit},
                                                    {QStringLiteral("total"), page.total},
                                                    {QStringLiteral("hasMore"), offset + qint64(sales.size()) < page.total}}},
        {QStringLiteral("expenses"), expenses.records},
        {QStringLiteral("range"), QJsonObject{{QStringLiteral("startDate"), period.firstText()}, {QStringLiteral("endDate"), period.lastText()}}},
        {QStringLiteral("company"), company(sql, ctx.accountId())},
    };
    QByteArray out = QJsonDocument(rest).toJson(QJsonDocument::Compact);
    // The splice adds 13 bytes for the "invoices" opening and 2 for the end, less the brace cut
    // off, so 16 is enough. With one more byte a record for its comma, the buffer is allocated
    // once and does not grow in the loop.
    qsizetype size = out.size() + 16;
    for (const QByteArray& s : sales)
        size += s.size() + 1;
    out.reserve(size);
    // Cutting the brace reopens the object so that one more key can follow. The comma appended
    // next is valid JSON only because the object already has keys.
    out.chop(1); // the closing brace
    out += ",\"invoices\":[";
    for (size_t i = 0; i < sales.size(); ++i) {
        // The comma goes before each record but the first, so an empty page gives a plain [].
        if (i)
            out += ',';
        // The record goes in unparsed, so each one must be a complete JSON value; a damaged one
        // would spoil the whole answer.
        out += sales[i];
    }
    out += "]}";
    ctx.replyJsonText(200, out);
}

// Finds the customer the ledger is for. A blank id gets 422. One that is not a number, not
// positive, unknown or owned by another account gets the same 404, so the answer does not tell
// these cases apart.
ledger::Party partyOf(db::Sql& sql, const Context& ctx)
{
    bool ok = false;
    const qint64 id = ctx.query(QStringLiteral("customerId")).trimmed().toLongLong(&ok);
    if (ctx.query(QStringLiteral("customerId")).trimmed().isEmpty())
        throw HttpError(422, QStringLiteral("Select a customer account."));
    // The query runs only for a usable id, and the account condition keeps one business from
    // opening another's customer.
    const auto row = ok && id > 0 ? sql.one(QStringLiteral("SELECT full_name, opening_balance_type, opening_balance_paise FROM customers WHERE id = ? AND account_id = ?"),
                                            {id, ctx.accountId()})
                                  : std::nullopt;
    if (!row)
        throw HttpError(404, QStringLiteral("Customer not found"));
    const qint64 opening = row->value(QStringLiteral("opening_balance_paise")).toLongLong();
    const bool credit = row->value(QStringLiteral("opening_balance_type")).toString().trimmed().compare(QLatin1String("credit"), Qt::CaseInsensitive) == 0;
    // From here the opening balance is one signed number, with debit positive and credit negative:
    // a credit of 50000 paise becomes -50000. A type other than "credit", blank included, counts
    // as debit.
    return {row->value(QStringLiteral("full_name")).toString(), credit ? -opening : opening, id};
}

// Answers the account statement of one customer. The period is checked before the customer is
// looked up, so a request wrong in both gets the date error. Entries keep the order Figures
// returns, which the running balance on each line depends on.
void partyLedger(Context& ctx)
{
    const ledger::BusinessClock clock(ctx.config().timeZone);
    const ledger::Period period = periodQuery(ctx, clock);
    db::Sql sql(ctx.db());
    const ledger::Party party = partyOf(sql, ctx);
    ledger::Figures f(sql, ctx.accountId(), clock);
    const ledger::PartyLedger book = f.partyLedger(party, period);
    QJsonArray entries;
    for (const ledger::LedgerEntry& e : book.entries)
        entries.append(QJsonObject{{QStringLiteral("id"), e.id},
                                   {QStringLiteral("date"), e.day.toString(Qt::ISODate)},
                                   {QStringLiteral("type"), e.type},
                                   {QStringLiteral("description"), e.description},
                                   {QStringLiteral("reference"), e.reference},
                                   {QStringLiteral("debit"), rupees(e.debitPaise)},
                                   {QStringLiteral("credit"), rupees(e.creditPaise)},
                                   {QStringLiteral("balance"), rupees(e.balancePaise)}});
    // The summary figures come from the ledger and are not added up again here; the name is the
    // one read with the customer row.
    ctx.reply(200, QJsonObject{{QStringLiteral("summary"), QJsonObject{{QStringLiteral("openingBalance"), rupees(book.openingPaise)},
                                                                      {QStringLiteral("debitTotal"), rupees(book.debitPaise)},
                                                                      {QStringLiteral("creditTotal"), rupees(book.creditPaise)},
                                                                      {QStringLiteral("closingBalance"), rupees(book.closingPaise)}}},
                               {QStringLiteral("entries"), entries},
                               {QStringLiteral("customer"), QJsonObject{{QStringLiteral("fullName"), party.fullName}}},
                               {QStringLiteral("range"), QJsonObject{{QStringLiteral("startDate"), period.firstText()}, {QStringLiteral("endDate"), period.lastText()}}}});
}

} // namespace

void registerReports(http::Router& r)
{
    // Both handlers take the account from the request context and not from a query parameter.
    r.get(QStringLiteral("/api/reports/financial"), Access::User, financial);
    r.get(QStringLiteral("/api/reports/ledger"), Access::User, partyLedger);
}

} // namespace qv::server::api
