/*
 * Works out, as of a chosen day, which sales or purchases are still owed, how late they are and
 * what credit each party holds. Settlements are summed again from allocations of payments dated up
 * to that day, so a past day can be asked for. openBills yields the bills oldest first; partyDues
 * folds them into one row per name key, adds the advances and then looks up missing record ids.
 * partyAdvance takes one party's share from the same list of advances.
 */
#include "ledger/Receivables.h"

#include "ledger/SaleRecord.h"

#include <algorithm>
#include <map>
#include <tuple>

namespace qv::server::ledger {

namespace {

// Each name takes one bound parameter and databases limit how many a statement may have, so long
// lists are split.
constexpr qsizetype kNamesPerQuery = 500;

// Σ allocations with their tax per bill, over the payments dated up to the day.
QString settledAsOf(const char* billColumn)
{
    // The column name becomes part of the SQL text, so pass only a fixed name, as the callers here
    // do. The text needs two bound values, the account and then the day. Deducted tax settles a
    // bill like money: an allocation of 900 with 100 tax settles 1000.
    return QStringLiteral("SELECT a.%1 AS bill, SUM(a.amount_paise + a.tds_paise) AS settled FROM payment_allocations a "
                          "JOIN payments p ON p.id = a.payment_id WHERE a.account_id = ? AND a.%1 IS NOT NULL AND p.payment_date <= ? GROUP BY a.%1")
        .arg(QLatin1String(billColumn));
}

// Σ live credit notes per document number they adjust, over the notes dated up to the day.
QString creditedAsOf()
{
    // Needs three bound values: the account, the day as ISO text and the instant the day ends. ISO
    // dates sort as text in date order, so plain comparison works. A note without an issue date
    // counts by its creation time.
    return QStringLiteral("SELECT original_number AS bill, SUM(total_paise) AS credited FROM invoices WHERE account_id = ? AND is_sale = TRUE "
                          "AND sale_sign < 0 AND original_number <> '' AND ((issue_date <> '' AND issue_date <= ?) OR (issue_date = '' AND created_at < ?)) "
                          "GROUP BY original_number");
}

QDate dayOf(const QString& text) { return QDate::fromString(text, Qt::ISODate); }

bool partyMatches(const OpenBill& bill, const PartyRef& party)
{
    // Ids decide only when both sides have one; a purchase without a supplier id can still match
    // by name.
    if (party.id && bill.partyId)
        return *party.id == *bill.partyId;
    return bill.partyKey == partyKey(party.name);
}

std::vector<OpenBill> openSales(db::Sql& sql, qint64 accountId, const BusinessClock& clock, const QDate& asOf, const std::optional<PartyRef>& party)
{
    // The query below filters on stored sale columns such as is_sale and client_key, so this call
    // has to come before it.
    recordMissingSales(sql, accountId);
    const QString day = asOf.toString(Qt::ISODate);
    // The start of the next day serves as an exclusive bound, so an undated sale created at any
    // moment of asOf is included.
    const qint64 dayEnd = clock.startOf(asOf.addDays(1));
    // Values are bound in the order the placeholders appear in the finished SQL: two for the
    // settled subquery, three for the credited one, three for the outer query, then the party key.
    // Moving a join means reordering this list.
    QVariantList params{accountId, day, accountId, day, dayEnd, accountId, day, dayEnd};
    QString filter;
    if (party) {
        filter = QStringLiteral(" AND i.client_key = ?");
        params << partyKey(party->name);
    }
    // A sale marked paid without payments is paid; the others owe their total less what was settled and
    // what the credit notes dated up to the day take off. A credit note owes nothing itself.
    const auto rows = sql.all(QStringLiteral("SELECT i.id, i.invoice_number, i.client_name, i.client_key, i.issue_date, i.created_at, i.due_date, "
                                             "i.total_paise, COALESCE(s.settled, 0) AS settled, COALESCE(c.credited, 0) AS credited "
                                             "FROM invoices i LEFT JOIN (%1) s ON s.bill = i.id LEFT JOIN (%2) c ON c.bill = i.invoice_number "
                                             "WHERE i.account_id = ? AND i.is_sale = TRUE AND i.sale_sign > 0 AND (i.is_paid = FALSE OR i.settled_paise > 0) "
                                             "AND ((i.issue_date <> '' AND i.issue_date <= ?) OR (i.issue_date = '' AND i.created_at < ?))%3")
                                  .arg(settledAsOf("invoice_id"), creditedAsOf(), filter),
                              params);
    std::vector<OpenBill> out;
    for (const db::Row& row : rows) {
        OpenBill b;
        b.id = row.value(QStringLiteral("id")).toLongLong();
        b.number = row.value(QStringLiteral("invoice_number")).toString();
        b.partyName = row.value(QStringLiteral("client_name")).toString().trimmed();
        b.partyKey = row.value(QStringLiteral("client_key")).toString();
        b.createdAt = row.value(QStringLiteral("created_at")).toLongLong();
        const QString issue = row.value(QStringLiteral("issue_date")).toString();
        b.day = issue.isEmpty() ? clock.dayOf(b.createdAt) : dayOf(issue);
        const QDate due = dayOf(row.value(QStringLiteral("due_date")).toString());
        // A missing or unreadable due date makes the bill due on its own day, so its lateness
        // counts from there.
        b.dueDay = due.isValid() ? due : b.day;
        b.totalPaise = row.value(QStringLiteral("total_paise")).toLongLong();
        b.settledPaise = row.value(QStringLiteral("settled")).toLongLong();
        b.creditedPaise = row.value(QStringLiteral("credited")).toLongLong();
        // The query also lets through sales marked paid that have payments, because the amounts as
        // of the day decide. A bill paid in full on 10 May is still open when asked for 1 May, as
        // that payment is not in the settled sum.
        if (b.duePaise() > 0)
            out.push_back(std::move(b));
    }
    return out;
}

std::vector<OpenBill> openPurchases(db::Sql& sql, qint64 accountId, const BusinessClock& clock, const QDate& asOf, const std::optional<PartyRef>& party)
{
    QVariantList params{accountId, asOf.toString(Qt::ISODate), accountId, clock.startOf(asOf.addDays(1))};
    QString filter;
    // This only narrows the read. Rows without a supplier id stay in, since they may belong to the
    // party by name, and partyMatches makes the final choice below.
    if (party && party->id) {
        filter = QStringLiteral(" AND (p.supplier_id = ? OR p.supplier_id IS NULL)");
        params << *party->id;
    }
    const auto rows = sql.all(QStringLiteral("SELECT p.id, p.supplier_id, p.supplier_name, p.created_at, p.total_paise, COALESCE(s.settled, 0) AS settled "
                                             "FROM purchases p LEFT JOIN (%1) s ON s.bill = p.id WHERE p.account_id = ? AND p.created_at < ?%2")
                                  .arg(settledAsOf("purchase_id"), filter),
                              params);
    std::vector<OpenBill> out;
    for (const db::Row& row : rows) {
        OpenBill b;
        b.id = row.value(QStringLiteral("id")).toLongLong();
        b.number = QStringLiteral("Purchase #%1").arg(b.id);
        b.partyName = row.value(QStringLiteral("supplier_name")).toString().trimmed();
        b.partyKey = partyKey(b.partyName);
        const QVariant supplier = row.value(QStringLiteral("supplier_id"));
        if (!supplier.isNull())
            b.partyId = supplier.toLongLong();
        b.createdAt = row.value(QStringLiteral("created_at")).toLongLong();
        b.day = clock.dayOf(b.createdAt);
        // The purchase rows read here bring no due date, so lateness runs from the day of entry.
        b.dueDay = b.day;
        b.totalPaise = row.value(QStringLiteral("total_paise")).toLongLong();
        b.settledPaise = row.value(QStringLiteral("settled")).toLongLong();
        if (b.duePaise() > 0 && (!party || partyMatches(b, *party)))
            out.push_back(std::move(b));
    }
    return out;
}

// Credit in a party's favour that is not set against a bill, from a payment's unallocated rest or
// from credit notes. Those from credit notes have no partyId and are told apart by key alone.
struct Advance {
    QString key;
    QString name;
    std::optional<qint64> partyId;
    qint64 paise = 0;
};

// What credit notes dated up to the day take off sales beyond what those sales still owed (a sale
// marked paid without payments owes nothing): the buyer's credit, kept as an advance.
std::vector<Advance> creditBeyondDue(db::Sql& sql, qint64 accountId, const BusinessClock& clock, const QDate& asOf)
{
    const QString day = asOf.toString(Qt::ISODate);
    const qint64 dayEnd = clock.startOf(asOf.addDays(1));
    // The credited subquery comes first in this SQL, so its three values are bound before the two
    // of the settled one, the reverse of openSales.
    const auto rows = sql.all(QStringLiteral("SELECT i.client_name, i.client_key, i.total_paise, i.is_paid, i.settled_paise AS paid_now, "
                                             "COALESCE(s.settled, 0) AS settled, c.credited FROM invoices i "
                                             "JOIN (%2) c ON c.bill = i.invoice_number LEFT JOIN (%1) s ON s.bill = i.id "
                                             "WHERE i.account_id = ? AND i.is_sale = TRUE AND i.sale_sign > 0 "
                                             "AND ((i.issue_date <> '' AND i.issue_date <= ?) OR (i.issue_date = '' AND i.created_at < ?)) "
                                             "ORDER BY i.id")
                                  .arg(settledAsOf("invoice_id"), creditedAsOf()),
                              {accountId, day, dayEnd, accountId, day, accountId, day, dayEnd});
    std::vector<Advance> out;
    for (const db::Row& row : rows) {
        const qint64 total = row.value(QStringLiteral("total_paise")).toLongLong();
        // paid_now is the sale's stored settled figure, not limited to the day. When it is above
        // 0, the paid mark is set aside and the payments dated up to the day count instead.
        const bool markedPaid = row.value(QStringLiteral("is_paid")).toBool() && row.value(QStringLiteral("paid_now")).toLongLong() == 0;
        const qint64 settled = markedPaid ? total : row.value(QStringLiteral("settled")).toLongLong();
        // With a total of 1000, 800 settled and 500 credited, 200 of the credit covers what was
        // owed and 300 is left over. The floor at 0 keeps an oversettled sale from swelling this:
        // with 1200 settled the result is 500, not 700.
        const qint64 beyond = row.value(QStringLiteral("credited")).toLongLong() - std::max<qint64>(0, total - settled);
        if (beyond > 0)
            out.push_back({row.value(QStringLiteral("client_key")).toString(), row.value(QStringLiteral("client_name")).toString().trimmed(), std::nullopt, beyond});
    }
    return out;
}

std::vector<Advance> advances(db::Sql& sql, qint64 accountId, const BusinessClock& clock, Side side, const QDate& asOf)
{
    // The advance is the part of a payment, tax included, not yet allocated: 1000 received with
    // 100 tax and 700 allocated leaves 400.
    const auto rows = sql.all(QStringLiteral("SELECT party_id, party_name, party_key, amount_paise + tds_paise - allocated_paise AS advance FROM payments "
                                             "WHERE account_id = ? AND direction = ? AND payment_date <= ? AND amount_paise + tds_paise > allocated_paise "
                                             "ORDER BY payment_date, id"),
                              {accountId, side == Side::Receivable ? QStringLiteral("in") : QStringLiteral("out"), asOf.toString(Qt::ISODate)});
    std::vector<Advance> out;
    for (const db::Row& row : rows) {
        const QVariant id = row.value(QStringLiteral("party_id"));
        out.push_back({row.value(QStringLiteral("party_key")).toString(), row.value(QStringLiteral("party_name")).toString(),
                       id.isNull() ? std::nullopt : std::optional<qint64>(id.toLongLong()), row.value(QStringLiteral("advance")).toLongLong()});
    }
    if (side == Side::Receivable) {
        for (Advance& a : creditBeyondDue(sql, accountId, clock, asOf))
            out.push_back(std::move(a));
    }
    return out;
}

// Record ids for the parties known by name only: the account's parties of those exact names, the
// side's type preferred.
void findRecords(db::Sql& sql, qint64 accountId, Side side, std::map<QString, PartyDues>& parties)
{
    QStringList names;
    for (const auto& [key, p] : parties)
        if (!p.partyId && !p.name.isEmpty())
            names << p.name;
    const QString wanted = side == Side::Receivable ? QStringLiteral("customer") : QStringLiteral("vendor");
    for (qsizetype from = 0; from < names.size(); from += kNamesPerQuery) {
        const QStringList chunk = names.mid(from, kNamesPerQuery);
        QVariantList params{accountId};
        for (const QString& n : chunk)
            params << n;
        const QString marks = QStringList(chunk.size(), QStringLiteral("?")).join(QLatin1Char(','));
        for (const db::Row& row : sql.all(QStringLiteral("SELECT id, full_name, party_type FROM customers WHERE account_id = ? AND full_name IN (%1) ORDER BY id")
                                              .arg(marks),
                                          params)) {
            // Names are queried as written but parties are keyed by partyKey, so each record found
            // is converted back to its key.
            const auto it = parties.find(partyKey(row.value(QStringLiteral("full_name")).toString()));
            if (it == parties.end())
                continue;
            const bool preferred = row.value(QStringLiteral("party_type")).toString() == wanted;
            // The first record fills the gap, and any later one of the wanted type replaces it.
            // For receivables, vendor 3, customer 5 and customer 8 of one name end with 8; a
            // vendor 9 after them would change nothing.
            if (!it->second.partyId || preferred)
                it->second.partyId = row.value(QStringLiteral("id")).toLongLong();
        }
    }
}

} // namespace

std::vector<OpenBill> openBills(db::Sql& sql, qint64 accountId, const BusinessClock& clock, Side side, const QDate& asOf,
                                const std::optional<PartyRef>& party)
{
    std::vector<OpenBill> out = side == Side::Receivable ? openSales(sql, accountId, clock, asOf, party) : openPurchases(sql, accountId, clock, asOf, party);
    // Creation time and id break ties within a day, giving a stable order. partyDues depends on
    // the oldest bill coming first.
    std::sort(out.begin(), out.end(), [](const OpenBill& a, const OpenBill& b) { return std::tie(a.day, a.createdAt, a.id) < std::tie(b.day, b.createdAt, b.id); });
    return out;
}

int bucketOf(const QDate& due, const QDate& asOf)
{
    // The count is negative for a bill not yet due, which lands in bucket 0 with those up to 30
    // days late. Due on 1 March, a bill is 30 days late on 31 March (bucket 0) and 31 days late on
    // 1 April (bucket 1).
    const qint64 late = due.daysTo(asOf);
    if (late <= 30)
        return 0;
    if (late <= 60)
        return 1;
    if (late <= 90)
        return 2;
    return 3;
}

std::vector<PartyDues> partyDues(db::Sql& sql, qint64 accountId, const BusinessClock& clock, Side side, const QDate& asOf)
{
    std::map<QString, PartyDues> parties;
    // Finds or creates the row for a key; the first non-empty name and the first id seen are kept.
    // A party with an advance but no open bill therefore gets a row too, with a total of 0.
    const auto partyOf = [&parties](const QString& key, const QString& name, const std::optional<qint64>& id) -> PartyDues& {
        PartyDues& p = parties[key];
        p.key = key;
        if (p.name.isEmpty())
            p.name = name.trimmed();
        if (!p.partyId)
            p.partyId = id;
        return p;
    };
    for (const OpenBill& b : openBills(sql, accountId, clock, side, asOf)) {
        PartyDues& p = partyOf(b.partyKey, b.partyName, b.partyId);
        p.bucketPaise[size_t(bucketOf(b.dueDay, asOf))] += b.duePaise();
        p.totalPaise += b.duePaise();
        // Bills arrive oldest first, so the first one counted for a party is its oldest by bill
        // day, though the buckets go by due day.
        if (p.bills++ == 0) {
            p.oldestDay = b.day;
            p.oldestNumber = b.number;
        }
    }
    // Advances are kept beside the total and not taken off it, so a party can show both.
    for (const Advance& a : advances(sql, accountId, clock, side, asOf))
        partyOf(a.key, a.name, a.partyId).advancePaise += a.paise;
    // Runs after both loops, so that ids carried by purchases or payments are already in place and
    // only the remaining gaps are looked up by name.
    findRecords(sql, accountId, side, parties);
    std::vector<PartyDues> out;
    for (auto& [key, p] : parties)
        out.push_back(std::move(p));
    std::sort(out.begin(), out.end(), [](const PartyDues& a, const PartyDues& b) {
        // Parties owing nothing but holding an advance sort to the end, by name.
        if (a.totalPaise != b.totalPaise)
            return a.totalPaise > b.totalPaise;
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    return out;
}

qint64 partyAdvance(db::Sql& sql, qint64 accountId, const BusinessClock& clock, Side side, const QDate& asOf, const PartyRef& party)
{
    const QString key = partyKey(party.name);
    qint64 sum = 0;
    // Credit-note advances have no id, so they are matched by name key even when the party asked
    // for has one.
    for (const Advance& a : advances(sql, accountId, clock, side, asOf))
        if ((party.id && a.partyId) ? *party.id == *a.partyId : a.key == key)
            sum += a.paise;
    return sum;
}

} // namespace qv::server::ledger
