/*
 * Keeps an account's sales added up in runs of 1, 8 and 64 days, per quarter hour of creation and
 * per item, so that a long period is read from a few rows. A save subtracts the document's stored
 * share and adds its new one, while a rebuild derives everything from invoices and sale_items;
 * both must reach the same totals. A row in sale_sums_built marks an account whose sums exist, and
 * until then shares are not applied. For reading, ensureSums builds what is absent, and sumRanges
 * with sumRangesSql picks runs that cover a period without overlap. Writers take lockSums first,
 * inside their transaction.
 */
#include "ledger/SaleSums.h"

#include <QDate>
#include <QStringList>

namespace qv::server::ledger {

namespace {

// Each length divides the next, so a longer run is made of whole shorter ones. rebuildSums and
// sumRanges name 8 and 64 themselves and must change along with this list.
constexpr int kSpans[] = {1, 8, 64};
constexpr qint64 kQuarterMs = 15 * 60 * 1000;
constexpr qint64 kQuartersPerDay = 96;
const qint64 kEpochJulian = QDate(1970, 1, 1).toJulianDay();

// First day of the run that holds `day`. Day 19 in runs of 8 gives 19 - 3 = 16. C++ keeps the sign
// of the dividend in %, so the added span is needed for days before 1970: day -3 gives -3 - 5 =
// -8, not 0.
qint64 runStart(qint64 day, int span) { return day - ((day % span) + span) % span; }

// Quarter hour of the day, 0 to 95, with no time zone applied: 35100000 ms (09:45) / 900000 gives
// 39. It comes from the creation time, while the day of a sum comes from the issue date.
qint64 quarterOf(qint64 createdAt) { return ((createdAt / kQuarterMs) % kQuartersPerDay + kQuartersPerDay) % kQuartersPerDay; }

// The ISO day in `column` as days since 1970-01-01.
QString dayNumberSql(db::Dialect dialect, const QString& column)
{
    // Must agree with dayNumber, or rebuilt and applied sums would land on different days.
    // SQLite's julianday counts from noon, hence the half: 1970-01-02 is 2440588.5 and gives 1.
    if (dialect == db::Dialect::Sqlite)
        return QStringLiteral("CAST(julianday(%1) - 2440587.5 AS INTEGER)").arg(column);
    return QStringLiteral("(CAST(%1 AS DATE) - DATE '1970-01-01')").arg(column);
}

// The same arithmetic as runStart, written in SQL, where % also keeps the sign of the dividend.
// `day` is pasted in twice, so it has to be a plain expression such as a column name.
QString runStartSql(const QString& day, int span)
{
    const QString s = QString::number(span);
    return QLatin1Char('(') + day + QStringLiteral(" - ((") + day + QStringLiteral(" % ") + s + QStringLiteral(") + ") + s + QStringLiteral(") % ") + s + QLatin1Char(')');
}

bool built(db::Sql& sql, qint64 accountId)
{
    return sql.one(QStringLiteral("SELECT account_id FROM sale_sums_built WHERE account_id = ?"), {accountId}).has_value();
}

// The advisory lock's first key; the second is the account.
constexpr int kSumsLockKey = 7316101;

} // namespace

// The lock belongs to the transaction and is released when that ends, so there is no unlock; taken
// outside one, it would be gone after its own statement. Shared holders run side by side, and
// Alone waits for all others. The IS NULL test turns the function's void result into an ordinary
// column.
void lockSums(db::Sql& sql, qint64 accountId, SumsLock mode)
{
    if (sql.dialect() != db::Dialect::Postgres)
        return;
    // Two 32-bit keys: accounts that share the low bits only wait on each other.
    sql.one(QStringLiteral("SELECT %1(%2, CAST(? AS INTEGER)) IS NULL AS locked")
                .arg(mode == SumsLock::Alone ? QStringLiteral("pg_advisory_xact_lock") : QStringLiteral("pg_advisory_xact_lock_shared"))
                .arg(kSumsLockKey),
            {qint32(quint32(quint64(accountId)))});
}

// Days since 1970-01-01, so "1970-01-10" gives 9; an empty or invalid day gives none.
std::optional<qint64> dayNumber(const QString& isoDay)
{
    if (isoDay.isEmpty())
        return std::nullopt;
    const QDate d = QDate::fromString(isoDay, Qt::ISODate);
    return d.isValid() ? std::optional<qint64>(d.toJulianDay() - kEpochJulian) : std::nullopt;
}

// What the sums currently hold for a document, rebuilt from its own rows, so it must be read
// before those are overwritten. Without saved figures, a sale flag or a valid day, the share stays
// uncounted and applyShare ignores it.
SaleShare storedShare(db::Sql& sql, qint64 invoiceId)
{
    SaleShare out;
    const auto row = sql.one(QStringLiteral("SELECT is_sale, issue_date, created_at, sale_sign, taxable_paise, tax_paise, figures_saved FROM invoices WHERE id = ?"),
                             {invoiceId});
    if (!row || !row->value(QStringLiteral("figures_saved")).toBool() || !row->value(QStringLiteral("is_sale")).toBool())
        return out;
    const std::optional<qint64> day = dayNumber(row->value(QStringLiteral("issue_date")).toString());
    if (!day)
        return out;
    out = {true, *day, row->value(QStringLiteral("created_at")).toLongLong(), row->value(QStringLiteral("sale_sign")).toInt(),
           row->value(QStringLiteral("taxable_paise")).toLongLong(), row->value(QStringLiteral("tax_paise")).toLongLong(), {}};
    // A NULL item_id reads as 0, the key under which the sums keep lines that match no item.
    for (const db::Row& r : sql.all(QStringLiteral("SELECT item_id, quantity, revenue_paise, cost_paise, uncosted_quantity FROM sale_items WHERE invoice_id = ?"),
                                    {invoiceId}))
        out.items[r.value(QStringLiteral("item_id")).toLongLong()] = {r.value(QStringLiteral("quantity")).toDouble(), r.value(QStringLiteral("revenue_paise")).toLongLong(),
                                                                      r.value(QStringLiteral("cost_paise")).toLongLong(),
                                                                      r.value(QStringLiteral("uncosted_quantity")).toDouble()};
    return out;
}

void applyShare(db::Sql& sql, qint64 accountId, const SaleShare& share, int direction)
{
    // Sums not built yet are left alone: the later build reads this document from its own rows,
    // and adding it here as well would count it twice.
    if (!share.counted || !built(sql, accountId))
        return;
    // For the bill's amounts only. Taking out (-1) a credit note (-1) of 50000 paise gives k = 1
    // and adds the 50000 back. The item parts already carry their sign and are multiplied by
    // `direction` alone.
    const qint64 k = qint64(direction) * share.sign;
    const QString least = sql.dialect() == db::Dialect::Sqlite ? QStringLiteral("MIN") : QStringLiteral("LEAST");
    const QString greatest = sql.dialect() == db::Dialect::Sqlite ? QStringLiteral("MAX") : QStringLiteral("GREATEST");
    for (const int span : kSpans) {
        const qint64 first = runStart(share.day, span);
        // Adds to the run's row or creates it. Only a document with a positive sign counts as a
        // bill; a credit note changes the amounts but adds 0. first_created and last_created can
        // only widen, even when a share is taken out, so after that they are outer bounds rather
        // than exact times.
        sql.change(QStringLiteral("INSERT INTO sale_bill_sums (account_id, span, first_day, quarter, bills, revenue_paise, tax_paise, first_created, last_created) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (account_id, span, first_day, quarter) DO UPDATE SET "
                                  "bills = sale_bill_sums.bills + excluded.bills, revenue_paise = sale_bill_sums.revenue_paise + excluded.revenue_paise, "
                                  "tax_paise = sale_bill_sums.tax_paise + excluded.tax_paise, "
                                  "first_created = %1(sale_bill_sums.first_created, excluded.first_created), "
                                  "last_created = %2(sale_bill_sums.last_created, excluded.last_created)")
                       .arg(least, greatest),
                   {accountId, span, first, quarterOf(share.createdAt), share.sign > 0 ? qint64(direction) : qint64(0), k * share.taxablePaise, k * share.taxPaise, share.createdAt,
                    share.createdAt});
        // Here `bills` counts the documents that hold the item, credit notes included, unlike in
        // sale_bill_sums. The COUNT(*) in rebuildSums does the same.
        for (const auto& [item, part] : share.items)
            sql.change(QStringLiteral("INSERT INTO sale_item_sums (account_id, span, first_day, item_id, quantity, revenue_paise, cost_paise, uncosted_quantity, bills) "
                                      "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (account_id, span, first_day, item_id) DO UPDATE SET "
                                      "quantity = sale_item_sums.quantity + excluded.quantity, "
                                      "revenue_paise = sale_item_sums.revenue_paise + excluded.revenue_paise, "
                                      "cost_paise = sale_item_sums.cost_paise + excluded.cost_paise, "
                                      "uncosted_quantity = sale_item_sums.uncosted_quantity + excluded.uncosted_quantity, "
                                      "bills = sale_item_sums.bills + excluded.bills"),
                       {accountId, span, first, item, double(direction) * part.quantity, direction * part.revenuePaise, direction * part.costPaise,
                        double(direction) * part.uncostedQuantity,
                        qint64(direction)});
    }
}

// Needs a surrounding transaction with the Alone lock, since the sums are empty between the
// deletes and the inserts, and a save applied meanwhile could be lost or counted twice.
void rebuildSums(db::Sql& sql, qint64 accountId)
{
    const db::Dialect dialect = sql.dialect();
    sql.change(QStringLiteral("DELETE FROM sale_item_sums WHERE account_id = ?"), {accountId});
    sql.change(QStringLiteral("DELETE FROM sale_bill_sums WHERE account_id = ?"), {accountId});
    const QString itemDay = dayNumberSql(dialect, QStringLiteral("s.issue_date"));
    const QString billDay = dayNumberSql(dialect, QStringLiteral("issue_date"));
    // Needs no test for a sale, because sale_items has rows only for sales. Rows without an issue
    // day are left out, just as applyShare leaves out a share without a day.
    sql.change(QStringLiteral("INSERT INTO sale_item_sums (account_id, span, first_day, item_id, quantity, revenue_paise, cost_paise, uncosted_quantity, bills) "
                              "SELECT CAST(? AS BIGINT), 1, first_day, item, SUM(quantity), SUM(revenue_paise), SUM(cost_paise), "
                              "SUM(uncosted_quantity), COUNT(*) FROM (SELECT %1 AS first_day, COALESCE(s.item_id, 0) AS item, "
                              "s.quantity, s.revenue_paise, s.cost_paise, s.uncosted_quantity FROM sale_items s "
                              "WHERE s.account_id = ? AND s.issue_date <> '') AS d GROUP BY first_day, item")
                   .arg(itemDay),
               {accountId, accountId});
    // COUNT skips the NULL that the CASE yields for a credit note, so the bill count matches
    // applyShare. The quarter expression repeats quarterOf.
    sql.change(QStringLiteral("INSERT INTO sale_bill_sums (account_id, span, first_day, quarter, bills, revenue_paise, tax_paise, first_created, last_created) "
                              "SELECT CAST(? AS BIGINT), 1, first_day, quarter, COUNT(CASE WHEN sign > 0 THEN 1 END), SUM(sign * taxable_paise), SUM(sign * tax_paise), MIN(created_at), "
                              "MAX(created_at) FROM (SELECT %1 AS first_day, ((created_at / %2) % %3 + %3) % %3 AS quarter, sale_sign AS sign, taxable_paise, "
                              "tax_paise, created_at FROM invoices WHERE account_id = ? AND is_sale = TRUE AND issue_date <> '') AS d GROUP BY first_day, quarter")
                   .arg(billDay)
                   .arg(kQuarterMs)
                   .arg(kQuartersPerDay),
               {accountId, accountId});
    // The longer runs from the days.
    for (const int span : {8, 64}) {
        // Both lengths read the one-day rows only; without the span = 1 condition, the 64-day runs
        // would add the 8-day rows on top of the days.
        const QString first = runStartSql(QStringLiteral("first_day"), span);
        sql.change(QStringLiteral("INSERT INTO sale_item_sums (account_id, span, first_day, item_id, quantity, revenue_paise, cost_paise, uncosted_quantity, bills) "
                                  "SELECT account_id, %1, %2, item_id, SUM(quantity), SUM(revenue_paise), SUM(cost_paise), SUM(uncosted_quantity), SUM(bills) "
                                  "FROM sale_item_sums WHERE account_id = ? AND span = 1 GROUP BY account_id, %2, item_id")
                       .arg(span)
                       .arg(first),
                   {accountId});
        sql.change(QStringLiteral("INSERT INTO sale_bill_sums (account_id, span, first_day, quarter, bills, revenue_paise, tax_paise, first_created, last_created) "
                                  "SELECT account_id, %1, %2, quarter, SUM(bills), SUM(revenue_paise), SUM(tax_paise), MIN(first_created), MAX(last_created) "
                                  "FROM sale_bill_sums WHERE account_id = ? AND span = 1 GROUP BY account_id, %2, quarter")
                       .arg(span)
                       .arg(first),
                   {accountId});
    }
    // ensureSums inserts this mark before it calls here, while recordMissingSales may not have one
    // yet.
    if (!built(sql, accountId))
        sql.change(QStringLiteral("INSERT INTO sale_sums_built (account_id) VALUES (?)"), {accountId});
}

void ensureSums(db::Sql& sql, qint64 accountId)
{
    if (built(sql, accountId))
        return;
    db::Transaction tx(sql);
    // The unlocked check above is just the quick way out. Under the lock, the insert decides who
    // builds: 0 changed rows mean the sums are there already. The mark and the sums are committed
    // together, so no other transaction sees one without the other.
    lockSums(sql, accountId, SumsLock::Alone);
    // Another request may have built them meanwhile: the insert then changes nothing.
    if (sql.change(QStringLiteral("INSERT INTO sale_sums_built (account_id) VALUES (?) ON CONFLICT (account_id) DO NOTHING"), {accountId}) == 0)
        return;
    rebuildSums(sql, accountId);
    tx.commit();
}

// Covers the period from its first day on with the longest run that starts there and still fits.
// Days 5 to 80 become single days 5-7, runs of 8 starting at 8 to 72, and day 80: 13 runs for 76
// days. An unreadable or reversed period gives no ranges.
std::vector<SumRange> sumRanges(const Period& p)
{
    std::vector<SumRange> out;
    const std::optional<qint64> a = dayNumber(p.firstText());
    const std::optional<qint64> b = dayNumber(p.lastText());
    if (!a || !b)
        return out;
    for (qint64 d = *a; d <= *b;) {
        int span = 1;
        for (const int s : {64, 8}) {
            if (runStart(d, s) == d && d + s - 1 <= *b) {
                span = s;
                break;
            }
        }
        // Neighbouring runs of equal length join into one range. `last` is the first day of the
        // range's last run, not the last day covered: runs of 8 from 8 to 72 reach day 79.
        if (!out.empty() && out.back().span == span && out.back().last + span == d)
            out.back().last = d;
        else
            out.push_back({span, d, d});
        d += span;
    }
    return out;
}

QString sumRangesSql(qint64 accountId, const std::vector<SumRange>& ranges, QVariantList& params)
{
    QStringList parts;
    for (const SumRange& r : ranges) {
        // Comparing first_day with r.last is right because that is itself the start of a run. The
        // values go to the end of `params`, so placeholders that stand earlier in the caller's
        // statement must have been added before.
        parts << QStringLiteral("(account_id = ? AND span = ? AND first_day >= ? AND first_day <= ?)");
        params << accountId << r.span << r.first << r.last;
    }
    // No ranges must match no rows; an empty condition would break the statement or let every row
    // through. The outer brackets keep the ORs together when the caller adds an AND.
    return parts.isEmpty() ? QStringLiteral("1 = 0") : QStringLiteral("(") + parts.join(QStringLiteral(" OR ")) + QStringLiteral(")");
}

} // namespace qv::server::ledger
