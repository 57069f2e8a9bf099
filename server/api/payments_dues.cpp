// What parties owe and are owed: a payment's record as answered, a party's open bills, the
// receivables and payables reports with their age buckets, the dues summary of the dashboards, and
// the reminders the service sends over WhatsApp when it has the WhatsApp Business settings.
#include "api/Fields.h"
#include "api/payments_parts.h"
#include "Service.h"
#include "format/Money.h"
#include "format/WhatsAppNumber.h"
#include "http/Http.h"
#include "integrations/WhatsAppClient.h"
#include "ledger/Receivables.h"
#include "rules/Reminder.h"

#include <QJsonArray>

#include <algorithm>
#include <map>
#include <set>

namespace qv::server::api::paymentparts {

using http::Access;
using http::Context;
using http::HttpError;
using ledger::Side;

namespace {

// Limits only the bills listed by openBills; its count and total still cover all of them.
constexpr int kMaxOpenBills = 200;
constexpr int kDefaultPartyPage = 50;
// A larger pageSize is lowered to this without an error, whereas exceeding kMaxReminders is
// refused with 413.
constexpr int kMaxPartyPage = 100;
constexpr qsizetype kMaxReminders = 100;
// Paired by index with the ledger's bucket arrays, so the order matters. If kBuckets grew, the
// missing entries would be null pointers and the build would still succeed.
constexpr std::array<const char*, ledger::kBuckets> kBucketKeys{"0-30", "31-60", "61-90", "90+"};

// Applied only while building answers; sums are made in whole paise beforehand, so floating-point
// error does not build up.
double rupees(qint64 paise) { return qv::rupeesFromPaise(paise); }

// A party or purchase without a record is answered as JSON null, not as 0, which could be read as
// an id.
QJsonValue idValue(const QVariant& id) { return id.isNull() ? QJsonValue() : QJsonValue(id.toLongLong()); }
QJsonValue idValue(const std::optional<qint64>& id) { return id ? QJsonValue(*id) : QJsonValue(); }

// An invalid date, such as a bill without a due day, becomes an empty string.
QString dayText(const QDate& day) { return day.isValid() ? day.toString(Qt::ISODate) : QString(); }

// "?asOf=": a date such as 2025-01-05; today (the business day) when absent.
QDate asOfQuery(const Context& ctx)
{
    const QString text = ctx.query(QStringLiteral("asOf")).trimmed();
    if (text.isEmpty())
        return ledger::BusinessClock(ctx.config().timeZone).today();
    const QDate day = QDate::fromString(text, Qt::ISODate);
    // Qt's ISO parser also accepts a time after the date, so the length check is what refuses
    // "2025-01-05T10:00".
    if (text.size() != 10 || !day.isValid())
        throw HttpError(422, QStringLiteral("asOf must be a date such as 2025-01-05."));
    return day;
}

Side sideQuery(const Context& ctx)
{
    // Absent means receivable, and case and surrounding spaces are ignored; any other word is
    // refused, so a misspelt "out" cannot quietly answer with the receivables.
    const QString direction = ctx.query(QStringLiteral("direction")).trimmed().toLower();
    if (direction.isEmpty() || direction == QLatin1String("in"))
        return Side::Receivable;
    if (direction == QLatin1String("out"))
        return Side::Payable;
    throw HttpError(422, QStringLiteral("direction must be \"in\" or \"out\"."));
}

// The party a request names by "partyId" (a record of the account: 404 otherwise) or "partyName".
ledger::PartyRef partyQuery(db::Sql& sql, const Context& ctx)
{
    const QString idText = ctx.query(QStringLiteral("partyId")).trimmed();
    // partyId wins when both are given. Text that is not a number, zero or a negative id skips the
    // query and gets the same 404 as an id belonging to another account.
    if (!idText.isEmpty()) {
        bool ok = false;
        const qint64 id = idText.toLongLong(&ok);
        const auto row = ok && id > 0 ? sql.one(QStringLiteral("SELECT full_name FROM customers WHERE account_id = ? AND id = ?"), {ctx.accountId(), id})
                                      : std::nullopt;
        if (!row)
            throw HttpError(404, QStringLiteral("Party not found"));
        return {id, row->value(QStringLiteral("full_name")).toString()};
    }
    const QString name = ctx.query(QStringLiteral("partyName")).trimmed();
    http::checkLength(name, kNameChars, QStringLiteral("The party name"));
    if (name.isEmpty())
        throw HttpError(422, QStringLiteral("Select a party."));
    // A bare name is not looked up in customers, so the result carries no id and the ledger has
    // only the name to match bills with.
    return {std::nullopt, name};
}

QJsonObject billJson(const ledger::OpenBill& b, Side side)
{
    QJsonObject out{{QStringLiteral("label"), b.number},
                    {QStringLiteral("date"), dayText(b.day)},
                    {QStringLiteral("dueDate"), dayText(b.dueDay)},
                    {QStringLiteral("partyName"), b.partyName},
                    {QStringLiteral("total"), rupees(b.totalPaise)},
                    {QStringLiteral("amountPaid"), rupees(b.settledPaise)},
                    {QStringLiteral("balanceDue"), rupees(b.duePaise())}};
    // Receivables are identified by document number and payables by purchase id, the same split as
    // in allocationJson; clients use whichever key is present.
    if (side == Side::Receivable)
        out.insert(QStringLiteral("documentNumber"), b.number);
    else
        out.insert(QStringLiteral("purchaseId"), b.id);
    return out;
}

QJsonObject bucketsJson(const std::array<qint64, ledger::kBuckets>& buckets)
{
    QJsonObject out;
    for (size_t i = 0; i < buckets.size(); ++i)
        out.insert(QLatin1String(kBucketKeys[i]), rupees(buckets[i]));
    return out;
}

// The empty braces on the array matter: without them the buckets would start with undefined
// values. The advance is reported beside the total and not subtracted from it.
struct Totals {
    std::array<qint64, ledger::kBuckets> buckets{};
    qint64 total = 0;
    qint64 advance = 0;
    QJsonObject json() const
    {
        return {{QStringLiteral("buckets"), bucketsJson(buckets)}, {QStringLiteral("total"), rupees(total)}, {QStringLiteral("advance"), rupees(advance)}};
    }
};

// Callers pass the complete party list, not one page of it, so the totals stay the same while the
// user turns pages.
Totals totalsOf(const std::vector<ledger::PartyDues>& parties)
{
    Totals t;
    for (const ledger::PartyDues& p : parties) {
        for (size_t i = 0; i < t.buckets.size(); ++i)
            t.buckets[i] += p.bucketPaise[i];
        t.total += p.totalPaise;
        t.advance += p.advancePaise;
    }
    return t;
}

// Loaded once per request as a set of customer ids, so that checking each party needs no query of
// its own.
std::set<qint64> doNotRemind(db::Sql& sql, qint64 accountId)
{
    std::set<qint64> out;
    for (const db::Row& row : sql.all(QStringLiteral("SELECT customer_id FROM party_reminders WHERE account_id = ? AND do_not_remind = TRUE"), {accountId}))
        out.insert(row.value(QStringLiteral("customer_id")).toLongLong());
    return out;
}

// Unlike asOf, a bad value is not an error: missing, non-numeric, zero and negative values give
// the fallback, and large ones are lowered to max. For example, pageSize=500 gives 100 and page=-2
// gives 1.
qint64 positiveQuery(const Context& ctx, const char* key, qint64 fallback, qint64 max)
{
    bool ok = false;
    const qint64 n = ctx.query(QLatin1String(key)).trimmed().toLongLong(&ok);
    return ok && n > 0 ? std::min(n, max) : fallback;
}

// GET /api/reports/receivables (or /payables) ?asOf=&page=&pageSize= : per party, the largest
// total first, a page at a time, with the totals of every party.
void dueReport(Context& ctx, Side side)
{
    const QDate asOf = asOfQuery(ctx);
    // The upper limit keeps the page arithmetic below far inside 64 bits: a billion pages of at
    // most 100 rows is 10^11.
    const qint64 page = positiveQuery(ctx, "page", 1, 1'000'000'000);
    const qint64 pageSize = positiveQuery(ctx, "pageSize", kDefaultPartyPage, kMaxPartyPage);
    db::Sql sql(ctx.db());
    // Dues are computed for all parties even when one page is asked for, because the totals and
    // the page count need them; paging happens in memory below.
    const std::vector<ledger::PartyDues> parties = ledger::partyDues(sql, ctx.accountId(), ledger::BusinessClock(ctx.config().timeZone), side, asOf);
    const std::set<qint64> quiet = doNotRemind(sql, ctx.accountId());
    QJsonArray rows;
    // Page 3 with 50 per page covers indexes 100 to 149. A page past the end gives an empty list,
    // not an error.
    for (qint64 i = (page - 1) * pageSize; i < qint64(parties.size()) && i < page * pageSize; ++i) {
        const ledger::PartyDues& p = parties[size_t(i)];
        // A party without a customer record has a null partyId and is reported with doNotRemind
        // false, since the mark is stored by customer id.
        rows.append(QJsonObject{{QStringLiteral("key"), p.key},
                                {QStringLiteral("partyId"), idValue(p.partyId)},
                                {QStringLiteral("name"), p.name},
                                {QStringLiteral("buckets"), bucketsJson(p.bucketPaise)},
                                {QStringLiteral("total"), rupees(p.totalPaise)},
                                {QStringLiteral("advance"), rupees(p.advancePaise)},
                                {QStringLiteral("bills"), p.bills},
                                {QStringLiteral("oldestBillDate"), dayText(p.oldestDay)},
                                {QStringLiteral("oldestBillNumber"), p.oldestNumber},
                                {QStringLiteral("doNotRemind"), p.partyId && quiet.count(*p.partyId) > 0}});
    }
    const qint64 total = qint64(parties.size());
    // totalPages rounds up and is at least 1: 101 parties at 50 per page give 150 / 50 = 3, and no
    // parties give 1. The WhatsApp flag is false for payables, as reminders go only to parties
    // that owe.
    ctx.reply(200, QJsonObject{{QStringLiteral("asOf"), dayText(asOf)},
                               {QStringLiteral("parties"), rows},
                               {QStringLiteral("totals"), totalsOf(parties).json()},
                               {QStringLiteral("pagination"), QJsonObject{{QStringLiteral("page"), page},
                                                                          {QStringLiteral("pageSize"), pageSize},
                                                                          {QStringLiteral("total"), total},
                                                                          {QStringLiteral("totalPages"), std::max<qint64>(1, (total + pageSize - 1) / pageSize)}}},
                               {QStringLiteral("whatsappConfigured"), side == Side::Receivable && WhatsAppClient(ctx.config()).configured()}});
}

// GET /api/reports/dues?asOf= : the totals of both reports.
void duesSummary(Context& ctx)
{
    const QDate asOf = asOfQuery(ctx);
    db::Sql sql(ctx.db());
    // One clock and one asOf serve both sides, so the two totals describe the same day.
    const ledger::BusinessClock clock(ctx.config().timeZone);
    ctx.reply(200, QJsonObject{{QStringLiteral("asOf"), dayText(asOf)},
                               {QStringLiteral("toCollect"), totalsOf(ledger::partyDues(sql, ctx.accountId(), clock, Side::Receivable, asOf)).json()},
                               {QStringLiteral("toPay"), totalsOf(ledger::partyDues(sql, ctx.accountId(), clock, Side::Payable, asOf)).json()}});
}

// Tries the profile's company name, then its brand name, then the company name on the user. Blank
// values are skipped, and the result is empty when none of them is filled in.
QString businessName(db::Sql& sql, qint64 accountId)
{
    const auto profile = sql.one(QStringLiteral("SELECT company_name, trade_brand_name FROM company_profiles WHERE account_id = ?"), {accountId});
    for (const char* column : {"company_name", "trade_brand_name"})
        if (profile && !profile->value(QLatin1String(column)).toString().trimmed().isEmpty())
            return profile->value(QLatin1String(column)).toString().trimmed();
    const auto user = sql.one(QStringLiteral("SELECT company_name FROM users WHERE id = ?"), {accountId});
    return user ? user->value(QStringLiteral("company_name")).toString().trimmed() : QString();
}

// The default bank account's UPI ID ("" for none).
QString defaultUpiId(db::Sql& sql, qint64 accountId)
{
    // If several accounts are marked as default, the lowest id wins, so the choice is the same
    // each time.
    const auto row = sql.one(QStringLiteral("SELECT upi_id FROM bank_accounts WHERE account_id = ? AND is_default = TRUE ORDER BY id LIMIT 1"), {accountId});
    return row ? row->value(QStringLiteral("upi_id")).toString().trimmed() : QString();
}

// POST /api/receivables/reminders {"partyIds": [...]} : a WhatsApp message to each party with its
// open bills and a UPI link; parties marked "do not remind", without a number or owing nothing are
// left out with the reason.
void sendReminders(Context& ctx)
{
    // Checked before the body is read, so a service without the settings answers 503 whatever was
    // posted. The work then runs in three passes: prepare a target per id, send all messages in
    // one call, and match the outcomes to the targets.
    const WhatsAppClient client(ctx.config());
    if (!client.configured())
        throw HttpError(503, QStringLiteral("WhatsApp sending is not configured on this service. Missing settings: %1.")
                                 .arg(client.missingSettings().join(QStringLiteral(", "))));
    const std::optional<QJsonArray> ids = ctx.body().array(QStringLiteral("partyIds"));
    if (!ids || ids->isEmpty())
        throw HttpError(422, QStringLiteral("Choose the parties to remind."));
    if (ids->size() > kMaxReminders)
        throw HttpError(413, QStringLiteral("At most %1 parties can be reminded at once.").arg(kMaxReminders));
    db::Sql sql(ctx.db());
    const ledger::BusinessClock clock(ctx.config().timeZone);
    const QDate today = clock.today();
    const std::set<qint64> quiet = doNotRemind(sql, ctx.accountId());
    const QString business = businessName(sql, ctx.accountId());
    const QString upiId = defaultUpiId(sql, ctx.accountId());

    // An empty problem means the message is to be sent, and text is filled in only then. The later
    // passes decide by problem alone.
    struct Target {
        qint64 id;
        QString name;
        QString phone;
        QString problem;
        QString text;
    };
    std::vector<Target> targets;
    for (const QJsonValue& v : *ids) {
        // Refuses strings, fractions such as 12.5, and ids below 1. This pass sends nothing, so
        // one bad id rejects the whole request before any message has gone out.
        if (!v.isDouble() || v.toDouble() != double(v.toInteger()) || v.toInteger() <= 0)
            throw HttpError(422, QStringLiteral("partyIds must be record ids."));
        const qint64 id = v.toInteger();
        Target t{id, {}, {}, {}, {}};
        const auto row = sql.one(QStringLiteral("SELECT full_name, phone_country_code, phone FROM customers WHERE account_id = ? AND id = ?"),
                                 {ctx.accountId(), id});
        // An unknown id does not stop the others: it becomes a target with a problem and appears
        // in the results in its place.
        if (!row) {
            t.problem = QStringLiteral("Party not found");
            targets.push_back(t);
            continue;
        }
        t.name = row->value(QStringLiteral("full_name")).toString().trimmed();
        // The code may be stored as "+91", so the plus is removed before it is passed on; a blank
        // one falls back to 91.
        QString code = row->value(QStringLiteral("phone_country_code")).toString();
        code.remove(QLatin1Char('+'));
        t.phone = qv::whatsapp::normaliseWhatsAppNumber(row->value(QStringLiteral("phone")).toString(), code.trimmed().isEmpty() ? QStringLiteral("91") : code.trimmed());
        const ledger::PartyRef party{id, t.name};
        // Uses the same side, day and party as the bills added below, so that the advance and the
        // bills belong together in the message.
        reminders::Dues dues{t.name, business, {}, ledger::partyAdvance(sql, ctx.accountId(), clock, Side::Receivable, today, party), upiId};
        for (const ledger::OpenBill& b : ledger::openBills(sql, ctx.accountId(), clock, Side::Receivable, today, party))
            dues.bills.append({b.number, b.day, b.duePaise()});
        // The first match is the reason reported, so a party that is marked and also owes nothing
        // is answered as marked. The message is written only when no reason applies.
        if (quiet.count(id))
            t.problem = QStringLiteral("Marked \"do not remind\".");
        else if (reminders::totalDuePaise(dues) <= 0)
            t.problem = QStringLiteral("Nothing is due.");
        else if (t.phone.size() < 8 || t.phone.size() > 15)
            t.problem = QStringLiteral("No WhatsApp number.");
        else
            t.text = reminders::message(dues);
        targets.push_back(t);
    }
    // Holds only the targets without a problem, in the order of targets; the matching below
    // depends on that order.
    std::vector<WhatsAppClient::Message> messages;
    for (const Target& t : targets)
        if (t.problem.isEmpty())
            messages.push_back({t.phone, t.text});
    const std::vector<WhatsAppClient::Outcome> outcomes = client.sendAll(messages);
    QJsonArray results;
    size_t next = 0;
    int sent = 0;
    const qint64 now = db::nowMs();
    for (const Target& t : targets) {
        // Takes the next outcome only for targets that were sent. If the second of three has no
        // number, the first uses outcomes[0], the second gets its own reason and the third uses
        // outcomes[1]. This needs sendAll to return one outcome per message, in order.
        const WhatsAppClient::Outcome o = t.problem.isEmpty() ? outcomes[next++] : WhatsAppClient::Outcome{false, t.problem};
        QJsonObject result{{QStringLiteral("partyId"), t.id}, {QStringLiteral("name"), t.name}, {QStringLiteral("sent"), o.sent}};
        if (!o.sent)
            result.insert(QStringLiteral("error"), o.error);
        if (o.sent) {
            ++sent;
            // On an existing row only reminded_at changes, so a "do not remind" mark set while the
            // messages were going out is kept; FALSE applies to new rows only. Failed sends leave
            // the last reminder time as it was.
            sql.exec(QStringLiteral("INSERT INTO party_reminders (account_id, customer_id, do_not_remind, reminded_at) VALUES (?, ?, FALSE, ?) "
                                    "ON CONFLICT (account_id, customer_id) DO UPDATE SET reminded_at = excluded.reminded_at"),
                     {ctx.accountId(), t.id, now});
        }
        results.append(result);
    }
    // The answer is 200 even when nothing was sent; callers have to look at each result's "sent"
    // and "error".
    ctx.reply(200, QJsonObject{{QStringLiteral("message"), QStringLiteral("Reminders sent: %1 of %2.").arg(sent).arg(targets.size())},
                               {QStringLiteral("results"), results}});
}

// PUT /api/receivables/reminders/<partyId> {"doNotRemind": true|false}
void setDoNotRemind(Context& ctx)
{
    const qint64 id = ctx.idParam(0);
    const std::optional<bool> quiet = ctx.body().boolean(QStringLiteral("doNotRemind"));
    // A missing value is refused instead of being read as false, which would lift a mark by
    // accident.
    if (!quiet)
        throw HttpError(422, QStringLiteral("doNotRemind must be true or false."));
    db::Sql sql(ctx.db());
    // Ties the customer to this account before writing, so a mark cannot be stored for another
    // account's party.
    if (!sql.one(QStringLiteral("SELECT id FROM customers WHERE account_id = ? AND id = ?"), {ctx.accountId(), id}))
        throw HttpError(404, QStringLiteral("Party not found"));
    // The counterpart of the statement in sendReminders: on an existing row only the mark changes,
    // and the time of the last reminder survives.
    sql.exec(QStringLiteral("INSERT INTO party_reminders (account_id, customer_id, do_not_remind) VALUES (?, ?, ?) "
                            "ON CONFLICT (account_id, customer_id) DO UPDATE SET do_not_remind = excluded.do_not_remind"),
             {ctx.accountId(), id, *quiet});
    ctx.reply(200, QJsonObject{{QStringLiteral("partyId"), id}, {QStringLiteral("doNotRemind"), *quiet}});
}

QJsonObject allocationJson(const db::Row& a)
{
    QJsonObject out{{QStringLiteral("amount"), rupees(a.value(QStringLiteral("amount_paise")).toLongLong())},
                    {QStringLiteral("tdsAmount"), rupees(a.value(QStringLiteral("tds_paise")).toLongLong())}};
    // A filled purchase_id decides that the allocation belongs to a purchase; otherwise it is
    // answered by its document number.
    if (!a.value(QStringLiteral("purchase_id")).isNull())
        out.insert(QStringLiteral("purchaseId"), a.value(QStringLiteral("purchase_id")).toLongLong());
    else
        out.insert(QStringLiteral("documentNumber"), a.value(QStringLiteral("document_number")).toString());
    return out;
}

} // namespace

// Answers in the order of ids, which the caller chooses, and leaves out ids that are not payments
// of this account. Payments and allocations are read with one query each, however many ids there
// are.
QJsonArray paymentsJson(db::Sql& sql, qint64 accountId, const std::vector<qint64>& ids)
{
    QJsonArray out;
    // Needed because the list would otherwise become "IN ()", which is not valid standard SQL.
    if (ids.empty())
        return out;
    QVariantList params{accountId};
    for (qint64 id : ids)
        params << id;
    // One placeholder per id, such as "?,?,?" for three. Both queries take the account first and
    // the ids after it, so they can share params.
    const QString marks = QStringList(qsizetype(ids.size()), QStringLiteral("?")).join(QLatin1Char(','));
    // The first query has no ORDER BY, so rows are kept by id and put into the requested order by
    // the last loop.
    std::map<qint64, db::Row> rows;
    for (db::Row& row : sql.all(QStringLiteral("SELECT id, %1, party_id, allocated_paise, purchase_id, created_at FROM payments WHERE account_id = ? AND id IN (%2)")
                                    .arg(columnList(paymentFields()), marks),
                                params))
        rows.emplace(row.value(QStringLiteral("id")).toLongLong(), std::move(row));
    std::map<qint64, QJsonArray> allocations;
    for (const db::Row& a : sql.all(QStringLiteral("SELECT payment_id, purchase_id, document_number, amount_paise, tds_paise FROM payment_allocations "
                                                   "WHERE account_id = ? AND payment_id IN (%1) ORDER BY id")
                                        .arg(marks),
                                    params))
        allocations[a.value(QStringLiteral("payment_id")).toLongLong()].append(allocationJson(a));
    for (qint64 id : ids) {
        const auto it = rows.find(id);
        if (it == rows.end())
            continue;
        const db::Row& row = it->second;
        QJsonObject p = rowJson(paymentFields(), row);
        // Tax deducted at source settles bills as well as the money does. With 98000 paise paid,
        // 2000 deducted and 90000 allocated, the advance is 100000 - 90000 = 10000.
        const qint64 settled = row.value(QStringLiteral("amount_paise")).toLongLong() + row.value(QStringLiteral("tds_paise")).toLongLong();
        const qint64 allocated = row.value(QStringLiteral("allocated_paise")).toLongLong();
        p.insert(QStringLiteral("partyId"), idValue(row.value(QStringLiteral("party_id"))));
        p.insert(QStringLiteral("purchaseId"), idValue(row.value(QStringLiteral("purchase_id"))));
        // A payment without allocations gets an empty array here, because operator[] creates the
        // missing entry.
        p.insert(QStringLiteral("allocations"), allocations[id]);
        p.insert(QStringLiteral("allocatedAmount"), rupees(allocated));
        p.insert(QStringLiteral("advance"), rupees(std::max<qint64>(0, settled - allocated)));
        p.insert(QStringLiteral("createdAt"), db::isoTime(row.value(QStringLiteral("created_at"))).toString());
        out.append(p);
    }
    return out;
}

QJsonObject paymentJson(db::Sql& sql, qint64 accountId, qint64 id)
{
    // An id that is not found gives an empty object rather than an error, so the caller has to
    // check for it.
    const QJsonArray one = paymentsJson(sql, accountId, {id});
    return one.isEmpty() ? QJsonObject() : one.first().toObject();
}

void openBills(Context& ctx)
{
    // The side and the date are checked before the database is opened, so a malformed request
    // fails without a query.
    const Side side = sideQuery(ctx);
    const QDate asOf = asOfQuery(ctx);
    db::Sql sql(ctx.db());
    const ledger::PartyRef party = partyQuery(sql, ctx);
    const ledger::BusinessClock clock(ctx.config().timeZone);
    const std::vector<ledger::OpenBill> bills = ledger::openBills(sql, ctx.accountId(), clock, side, asOf, party);
    QJsonArray out;
    qint64 due = 0;
    for (const ledger::OpenBill& b : bills) {
        // Added before the limit is tested: with 250 open bills, 200 are listed while billCount is
        // 250 and totalDue covers them all.
        due += b.duePaise();
        if (out.size() < kMaxOpenBills)
            out.append(billJson(b, side));
    }
    ctx.reply(200, QJsonObject{{QStringLiteral("asOf"), dayText(asOf)},
                               {QStringLiteral("party"), QJsonObject{{QStringLiteral("id"), idValue(party.id)}, {QStringLiteral("name"), party.name}}},
                               {QStringLiteral("bills"), out},
                               {QStringLiteral("billCount"), qint64(bills.size())},
                               {QStringLiteral("totalDue"), rupees(due)},
                               {QStringLiteral("advance"), rupees(ledger::partyAdvance(sql, ctx.accountId(), clock, side, asOf, party))}});
}

void registerDues(http::Router& r)
{
    // The two reports share one handler, and the lambda fixes the side; unlike openBills, they do
    // not read "direction" from the query.
    r.get(QStringLiteral("/api/reports/receivables"), Access::User, [](Context& ctx) { dueReport(ctx, Side::Receivable); });
    r.get(QStringLiteral("/api/reports/payables"), Access::User, [](Context& ctx) { dueReport(ctx, Side::Payable); });
    r.get(QStringLiteral("/api/reports/dues"), Access::User, duesSummary);
    r.post(QStringLiteral("/api/receivables/reminders"), Access::User, sendReminders);
    // The captured digits are what setDoNotRemind reads with idParam(0), so the group has to stay
    // the first one in the pattern.
    r.put(QStringLiteral("/api/receivables/reminders/(\\d+)"), Access::User, setDoNotRemind);
}

} // namespace qv::server::api::paymentparts
