/*
 * Computes an account's sales, stock, purchase and party figures over a Period. The constructor
 * runs recordMissingSales and then ensureSums, so the queries that follow can rely on both. Sales
 * with an issue day come largely from the sums tables, those with an empty issue_date from their
 * own rows by creation time, and the two parts are added. Items and line groups are read once and
 * kept in the object, so one Figures does not notice later changes to them. Credit notes carry a
 * negative sale_sign and lower the amounts without counting as bills.
 */
#include "ledger/Figures.h"

#include "ledger/LineMatch.h"
#include "ledger/Paise.h"
#include "ledger/PartyMoves.h"
#include "ledger/SaleRecord.h"
#include "ledger/SaleSums.h"
#include "rules/DocumentKinds.h"

#include <QSqlQuery>

#include <algorithm>
#include <cmath>
#include <tuple>

namespace qv::server::ledger {

namespace {

// The account's rows of `table` dated in the period (by issue day, else by creation time) as the
// derived table "d" of `columns`, `filter` (" AND …") applying to both: two index ranges joined. An
// OR of the two is planned as a scan of the whole account when the bounds are parameters.
struct Dated {
    // Starts with " FROM", so a caller only puts its SELECT list in front; params holds the values
    // for the placeholders in the order they stand in the text.
    QString from;
    QVariantList params;
};

Dated dated(qint64 account, const Period& p, const QString& table, const QString& columns, const QString& filter = {},
            const QVariantList& filterParams = {})
{
    const QString branch = QStringLiteral("SELECT %1 FROM %2 WHERE account_id = ?%3 AND ").arg(columns, table, filter);
    QVariantList params{account};
    // The branch text is used twice, so the account and the filter values are bound twice too,
    // each time ahead of that branch's own bounds.
    params << filterParams << p.firstText() << p.lastText() << account << filterParams << p.fromMs << p.toMs;
    // No row can come out of both branches: an empty issue_date sorts before any ISO day and so
    // fails the first one. That is why UNION ALL needs no removal of duplicates.
    return {QStringLiteral(" FROM (") + branch + QStringLiteral("issue_date >= ? AND issue_date <= ? UNION ALL ") + branch
                + QStringLiteral("issue_date = '' AND created_at >= ? AND created_at < ?) AS d"),
            params};
}

const QString kSales = QStringLiteral(" AND is_sale = TRUE");
// Bills are the sales that add; a credit note takes its figures off the sales it counts with.
const QString kBills = QStringLiteral(" AND is_sale = TRUE AND sale_sign > 0");
// The CASE has no ELSE, so a credit note yields NULL and is not counted, while its amounts still
// enter the signed sums of the same query.
const QString kBillCount = QStringLiteral("COUNT(CASE WHEN sale_sign > 0 THEN 1 END)");
const QString kSignedTaxable = QStringLiteral("taxable_paise * sale_sign");
const QString kSignedTax = QStringLiteral("tax_paise * sale_sign");
const QString kSignedTotal = QStringLiteral("total_paise * sale_sign");

// The undated sales, read through their covering index: SQLite's planner prefers the wider index
// on the issue day, which sends it to every document's row.
QString undatedSales(db::Dialect dialect)
{
    // INDEXED BY is binding in SQLite: the statement fails to prepare if that index is absent or
    // cannot serve the query. Queries built on this must keep conditions the index fits.
    return dialect == db::Dialect::Sqlite ? QStringLiteral("invoices INDEXED BY invoices_undated_sales") : QStringLiteral("invoices");
}

qint64 paiseOf(double quantity, qint64 pricePaise) { return ledger::paiseOf(roundQuantity(quantity) * static_cast<double>(pricePaise)); }

} // namespace

// Brings quantities to six decimals, so sums of binary fractions compare and print as expected:
// 0.1 + 0.2 becomes 0.3.
double roundQuantity(double q)
{
    // Adding 0.0 turns a negative zero, as from rounding -0.0000001, into plain zero.
    const double rounded = std::round(q * 1e6) / 1e6 + 0.0;
    return std::isfinite(rounded) ? rounded : 0; // never stored now; rows from before the bounds
}

// Stock below zero is valued at nothing, so an oversold item does not lower the total value of the
// others.
qint64 StockItem::costValuePaise() const { return paiseOf(std::max(stock, 0.0), purchasePaise); }

qint64 StockItem::saleValuePaise() const { return paiseOf(std::max(stock, 0.0), sellingPaise); }

// Without a reorder level an item is never low. With a level of 5, a stock of 5 is low and 5.5 is
// not; a stock of 0 is out of stock instead, so the two states exclude each other.
bool StockItem::lowStock() const { return reorderLevel && stock > 0 && stock <= *reorderLevel; }

bool StockItem::outOfStock() const { return stock <= 0; }

qint64 SalesTotals::profitPaise() const { return subtractPaise(revenuePaise, costPaise); }

Figures::Figures(db::Sql& sql, qint64 accountId, const BusinessClock& clock)
    : m_sql(sql)
    , m_accountId(accountId)
    , m_clock(clock)
{
    recordMissingSales(sql, accountId);
    ensureSums(sql, accountId);
}

const std::vector<StockItem>& Figures::stockItems()
{
    // The optional tells "not read yet" from "no items", so an account without items is not
    // queried again on each call.
    if (m_items)
        return *m_items;
    m_items.emplace();
    const auto rows = m_sql.all(QStringLiteral("SELECT id, item_type, product_name, barcode, opening_quantity, purchase_price_paise, selling_price_paise, "
                                               "reorder_level FROM items WHERE account_id = ? ORDER BY id"),
                                {m_accountId});
    for (const db::Row& row : rows) {
        const qint64 id = row.value(QStringLiteral("id")).toLongLong();
        const qint64 purchase = row.value(QStringLiteral("purchase_price_paise")).toLongLong();
        // Prices and names are kept for services as well, before the skip below: they hold no
        // stock but are sold, and groupCost and itemSales look them up.
        m_pricesOfAll[id] = purchase;
        m_named[id] = {row.value(QStringLiteral("product_name")).toString(), row.value(QStringLiteral("barcode")).toString()};
        if (isServiceType(row.value(QStringLiteral("item_type")).toString()))
            continue;
        // A NULL level stays empty rather than becoming 0, which is what lowStock checks first.
        const QVariant reorder = row.value(QStringLiteral("reorder_level"));
        m_items->push_back({id, row.value(QStringLiteral("product_name")).toString(), row.value(QStringLiteral("barcode")).toString(),
                            roundQuantity(row.value(QStringLiteral("opening_quantity")).toDouble()), purchase,
                            row.value(QStringLiteral("selling_price_paise")).toLongLong(),
                            reorder.isNull() ? std::nullopt : std::optional<double>(reorder.toDouble())});
    }
    // The rows arrive by id and the sort is stable, so names that differ only in case keep the
    // order of their ids.
    std::stable_sort(m_items->begin(), m_items->end(), [](const StockItem& a, const StockItem& b) {
        return a.name.compare(b.name, Qt::CaseInsensitive) < 0;
    });
    // Built only after the sort, since it stores positions in the sorted list.
    for (size_t i = 0; i < m_items->size(); ++i)
        m_itemIndex[(*m_items)[i].id] = i;
    return *m_items;
}

// Gives null for a service as well as for an unknown id, because only stock items are indexed;
// named also finds services. The pointer leads into the kept list and lives as long as it does.
const StockItem* Figures::item(qint64 id)
{
    // This call also fills m_itemIndex, so it has to come before the lookup.
    const std::vector<StockItem>& items = stockItems();
    const auto it = m_itemIndex.find(id);
    return it == m_itemIndex.end() ? nullptr : &items[it->second];
}

const Figures::Named* Figures::named(qint64 id)
{
    stockItems();
    const auto it = m_named.find(id);
    return it == m_named.end() ? nullptr : &it->second;
}

// Dated sales from the sums, the others from their own rows.
const std::vector<Figures::LineGroup>& Figures::lineGroups(const Period& p)
{
    // The two instants identify the period, so sales and itemSales over the same one share a
    // single read.
    const std::pair<qint64, qint64> key{p.fromMs, p.toMs};
    if (const auto it = m_lineGroups.find(key); it != m_lineGroups.end())
        return it->second;
    const db::Dialect dialect = m_sql.dialect();
    QVariantList params;
    // Fills params with the values for the placeholders in its text, so it must run before the
    // query is sent.
    const QString ranges = sumRangesSql(m_accountId, sumRanges(p), params);
    const QString sums = QStringLiteral("SELECT item_id AS item, SUM(quantity) AS quantity, %1 AS revenue, %2 AS known_cost, SUM(uncosted_quantity) AS uncosted, "
                                        "SUM(bills) AS bills FROM sale_item_sums WHERE %3 GROUP BY item_id HAVING SUM(bills) <> 0")
                             .arg(sumSql(dialect, QStringLiteral("revenue_paise")), sumSql(dialect, QStringLiteral("cost_paise")), ranges);
    // Lines without an item are gathered under id 0. They still count in the totals of sales,
    // while itemSales drops them unless an item is named under that id.
    const QString undated = QStringLiteral("SELECT COALESCE(item_id, 0) AS item, SUM(quantity) AS quantity, %1 AS revenue, %2 AS known_cost, "
                                           "SUM(uncosted_quantity) AS uncosted, COUNT(*) AS bills FROM sale_items "
                                           "WHERE account_id = ? AND issue_date = '' AND created_at >= ? AND created_at < ? GROUP BY COALESCE(item_id, 0)")
                                .arg(sumSql(dialect, QStringLiteral("revenue_paise")), sumSql(dialect, QStringLiteral("cost_paise")));
    // Both queries use the same column names, so one function can merge them; an item sold both on
    // dated and undated documents ends up in one group.
    std::map<qint64, LineGroup> groups;
    const auto add = [&](const std::vector<db::Row>& rows) {
        for (const db::Row& row : rows) {
            const qint64 item = row.value(QStringLiteral("item")).toLongLong();
            LineGroup& g = groups[item];
            g.itemId = item;
            g.quantity += row.value(QStringLiteral("quantity")).toDouble();
            g.revenuePaise = addPaise(g.revenuePaise, sumPaise(row.value(QStringLiteral("revenue"))));
            g.knownCostPaise = addPaise(g.knownCostPaise, sumPaise(row.value(QStringLiteral("known_cost"))));
            g.quantityWithoutCost += row.value(QStringLiteral("uncosted")).toDouble();
            g.bills += row.value(QStringLiteral("bills")).toLongLong();
        }
    };
    add(m_sql.all(sums, params));
    add(m_sql.all(undated, {m_accountId, p.fromMs, p.toMs}));
    std::vector<LineGroup>& out = m_lineGroups[key];
    for (auto& [item, g] : groups) {
        // Rounded once after both parts are added, so the small errors of adding doubles do not
        // reach the callers.
        g.quantity = roundQuantity(g.quantity);
        g.quantityWithoutCost = roundQuantity(g.quantityWithoutCost);
        out.push_back(g);
    }
    return out;
}

// Quantity sold without a recorded cost is valued at the item's present purchase price. With 1200
// paise known and 3 pieces uncosted at 400, the cost is 2400. If the item is gone, only the known
// part counts. A changed purchase price therefore changes the cost of such past sales.
qint64 Figures::groupCost(const LineGroup& g)
{
    stockItems();
    const auto price = m_pricesOfAll.find(g.itemId);
    return addPaise(g.knownCostPaise, price == m_pricesOfAll.end() ? 0 : paiseOf(g.quantityWithoutCost, price->second));
}

// Revenue is the taxable amount, with GST kept apart. Items sold and cost stay at their defaults
// here; sales fills them from the lines.
SalesTotals Figures::billTotals(const Period& p)
{
    SalesTotals out;
    const db::Dialect dialect = m_sql.dialect();
    QVariantList params;
    const QString ranges = sumRangesSql(m_accountId, sumRanges(p), params);
    // An aggregate without GROUP BY returns one row even when nothing matches, which is why the
    // result is dereferenced directly. The sums are NULL then, and a NULL bill count reads as 0.
    const db::Row dated = *m_sql.one(QStringLiteral("SELECT SUM(bills) AS bills, %1 AS revenue, %2 AS gst FROM sale_bill_sums WHERE %3")
                                         .arg(sumSql(dialect, QStringLiteral("revenue_paise")), sumSql(dialect, QStringLiteral("tax_paise")), ranges),
                                     params);
    const db::Row undated = *m_sql.one(QStringLiteral("SELECT %3 AS bills, %1 AS revenue, %2 AS gst FROM %4 WHERE account_id = ? AND is_sale = TRUE "
                                                      "AND issue_date = '' AND created_at >= ? AND created_at < ?")
                                           .arg(sumSql(dialect, kSignedTaxable), sumSql(dialect, kSignedTax), kBillCount, undatedSales(dialect)),
                                       {m_accountId, p.fromMs, p.toMs});
    out.bills = dated.value(QStringLiteral("bills")).toLongLong() + undated.value(QStringLiteral("bills")).toLongLong();
    out.revenuePaise = addPaise(sumPaise(dated.value(QStringLiteral("revenue"))), sumPaise(undated.value(QStringLiteral("revenue"))));
    out.gstPaise = addPaise(sumPaise(dated.value(QStringLiteral("gst"))), sumPaise(undated.value(QStringLiteral("gst"))));
    return out;
}

SalesTotals Figures::sales(const Period& p)
{
    SalesTotals out = billTotals(p);
    // Every group counts here, also those whose item no longer exists, so itemsSold can exceed the
    // sum over itemSales.
    for (const LineGroup& g : lineGroups(p)) {
        out.itemsSold += g.quantity;
        out.costPaise = addPaise(out.costPaise, groupCost(g));
    }
    out.itemsSold = roundQuantity(out.itemsSold);
    return out;
}

std::vector<ItemSales> Figures::itemSales(const Period& p)
{
    std::vector<ItemSales> out;
    for (const LineGroup& g : lineGroups(p)) {
        // Besides skipping items that are gone, this makes sure m_named has an entry for each id
        // the comparison below looks up.
        if (named(g.itemId))
            out.push_back({g.itemId, g.quantity, g.revenuePaise, groupCost(g), g.bills});
    }
    // Ties by name, then by id.
    std::sort(out.begin(), out.end(), [this](const ItemSales& a, const ItemSales& b) {
        // Exact comparison of doubles works as a tie check because lineGroups has already rounded
        // the quantities.
        if (a.quantity != b.quantity)
            return a.quantity > b.quantity;
        const int byName = m_named[a.itemId].name.compare(m_named[b.itemId].name, Qt::CaseInsensitive);
        return byName != 0 ? byName < 0 : a.itemId < b.itemId;
    });
    return out;
}

// Purchases are placed by creation time alone; there is no issue day in this query.
PurchaseTotals Figures::purchases(const Period& p)
{
    PurchaseTotals out;
    const auto rows = m_sql.all(QStringLiteral("SELECT supplier_name, COUNT(*) AS n, %1 AS total FROM purchases "
                                               "WHERE account_id = ? AND created_at >= ? AND created_at < ? GROUP BY supplier_name")
                                    .arg(sumSql(m_sql.dialect(), QStringLiteral("total_paise"))),
                                {m_accountId, p.fromMs, p.toMs});
    // The query groups by the name as stored, so names that differ only in outer spaces come as
    // separate rows and are joined here after trimming. Blank names share the entry "Unknown".
    std::map<QString, qint64> bySupplier;
    for (const db::Row& row : rows) {
        out.count += row.value(QStringLiteral("n")).toLongLong();
        const qint64 total = sumPaise(row.value(QStringLiteral("total")));
        out.totalPaise = addPaise(out.totalPaise, total);
        const QString name = row.value(QStringLiteral("supplier_name")).toString().trimmed();
        qint64& supplier = bySupplier[name.isEmpty() ? QStringLiteral("Unknown") : name];
        supplier = addPaise(supplier, total);
    }
    for (const auto& [name, total] : bySupplier)
        out.bySupplier.push_back({name, total});
    // The map hands over suppliers ordered by name, and the stable sort keeps that order among
    // equal totals.
    std::stable_sort(out.bySupplier.begin(), out.bySupplier.end(), [](const SupplierTotal& a, const SupplierTotal& b) { return a.totalPaise > b.totalPaise; });
    return out;
}

// Selects bills by the period but counts them under the local hour they were created in. It tries
// the cheap way first, shifting stored quarter hours by one fixed offset, and falls back to
// reading each bill's row when no single offset fits.
std::array<qint64, 24> Figures::billsByHour(const Period& p)
{
    std::array<qint64, 24> out{};
    // Dated sales by the quarter hour of their creation time (UTC) from the sums; undated ones from their rows.
    QVariantList params;
    const QString ranges = sumRangesSql(m_accountId, sumRanges(p), params);
    const auto quarters = m_sql.all(QStringLiteral("SELECT quarter, SUM(bills) AS n, MIN(first_created) AS first, MAX(last_created) AS last FROM sale_bill_sums "
                                                   "WHERE %1 GROUP BY quarter HAVING SUM(bills) <> 0")
                                        .arg(ranges),
                                    params);
    const QString undated = QStringLiteral(" FROM %1 WHERE account_id = ? AND is_sale = TRUE AND sale_sign > 0 AND issue_date = '' AND created_at >= ? AND created_at < ?")
                                .arg(undatedSales(m_sql.dialect()));
    const QVariantList undatedParams{m_accountId, p.fromMs, p.toMs};
    const db::Row span = *m_sql.one(QStringLiteral("SELECT MIN(created_at) AS first, MAX(created_at) AS last") + undated, undatedParams);
    std::optional<qint64> first;
    std::optional<qint64> last;
    // Widens the range of creation times seen so far. MIN and MAX over no rows are NULL, so a
    // source without bills leaves the range alone.
    const auto widen = [&](const QVariant& a, const QVariant& b) {
        if (a.isNull())
            return;
        first = std::min(first.value_or(a.toLongLong()), a.toLongLong());
        last = std::max(last.value_or(b.toLongLong()), b.toLongLong());
    };
    widen(span.value(QStringLiteral("first")), span.value(QStringLiteral("last")));
    for (const db::Row& row : quarters)
        widen(row.value(QStringLiteral("first")), row.value(QStringLiteral("last")));
    // Neither source had a bill, so all hours stay 0 and there is no range to ask an offset for.
    if (!first)
        return out;
    // Hours from quarters when the zone keeps one offset over the documents' creation times (a
    // dated document may have been created long before or after its day).
    const std::optional<int> offset = m_clock.fixedOffsetMs(*first, *last);
    constexpr qint64 kQuarter = 15 * 60 * 1000;
    constexpr qint64 kDay = 24 * 60 * 60 * 1000;
    // The shifted times must not be negative: SQL remainders keep the sign, and a negative bucket
    // would index outside the array. Checking the earliest time covers the later ones.
    if (offset && *first + *offset >= 0) {
        for (const db::Row& row : quarters) {
            // Quarter 80 starts at 20:00 UTC; with an offset of 19800000 ms (5:30) it is 25:30,
            // which wraps to 01:30 and counts under hour 1. Adding kDay before the second
            // remainder brings a negative result back into the day.
            const qint64 local = ((row.value(QStringLiteral("quarter")).toLongLong() * kQuarter + *offset) % kDay + kDay) % kDay;
            out[size_t(local / 3600000)] += row.value(QStringLiteral("n")).toLongLong();
        }
        // Undated bills are shifted by their exact creation time, not by quarter, and add to the
        // same 24 counters.
        for (const db::Row& row : m_sql.all(QStringLiteral("SELECT (created_at + %1) / 3600000 % 24 AS bucket, COUNT(*) AS n").arg(*offset)
                                                + undated + QStringLiteral(" GROUP BY bucket"),
                                            undatedParams))
            out[size_t(row.value(QStringLiteral("bucket")).toLongLong())] += row.value(QStringLiteral("n")).toLongLong();
        return out;
    }
    // Else by the quarter hours of every sale's own creation time: every time zone's offset is a
    // whole number of quarter hours.
    const Dated all = dated(m_accountId, p, QStringLiteral("invoices"), QStringLiteral("created_at / %1 AS bucket").arg(kQuarter), kBills);
    // hourOf applies the offset in force at that bucket's own instant, so bills on either side of
    // a clock change each land in their proper hour.
    for (const db::Row& row : m_sql.all(QStringLiteral("SELECT bucket, COUNT(*) AS n") + all.from + QStringLiteral(" GROUP BY bucket"), all.params))
        out[size_t(m_clock.hourOf(row.value(QStringLiteral("bucket")).toLongLong() * kQuarter))] += row.value(QStringLiteral("n")).toLongLong();
    return out;
}

// Picks the day with the most bills, then the higher revenue. Dated and undated sales are gathered
// per day first, so a day that has both is judged on their sum.
std::optional<QDate> Figures::busiestDay(const Period& p)
{
    struct Day {
        qint64 bills = 0;
        qint64 revenue = 0;
    };
    std::map<QDate, Day> days;
    // Should neither day convert, the fallbacks 0 and -1 form a range that matches no row.
    const std::optional<qint64> firstDay = dayNumber(p.firstText());
    const std::optional<qint64> lastDay = dayNumber(p.lastText());
    // first_day counts days from this date, so 0 is 1 January 1970 and 31 is 1 February.
    const QDate epoch(1970, 1, 1);
    // span = 1 takes the rows that cover a single day. The HAVING keeps a day with revenue but a
    // bill count of 0, such as one with only credit notes.
    const auto dated = m_sql.all(QStringLiteral("SELECT first_day, SUM(bills) AS n, %1 AS total FROM sale_bill_sums "
                                                "WHERE account_id = ? AND span = 1 AND first_day >= ? AND first_day <= ? GROUP BY first_day HAVING SUM(bills) <> 0 OR %1 <> 0")
                                     .arg(sumSql(m_sql.dialect(), QStringLiteral("revenue_paise"))),
                                 {m_accountId, firstDay.value_or(0), lastDay.value_or(-1)});
    for (const db::Row& row : dated) {
        Day& d = days[epoch.addDays(row.value(QStringLiteral("first_day")).toLongLong())];
        d.bills += row.value(QStringLiteral("n")).toLongLong();
        d.revenue = addPaise(d.revenue, sumPaise(row.value(QStringLiteral("total"))));
    }
    const auto undated = m_sql.all(QStringLiteral("SELECT created_at, taxable_paise, sale_sign FROM %1 WHERE account_id = ? AND is_sale = TRUE AND issue_date = '' "
                                                  "AND created_at >= ? AND created_at < ?")
                                       .arg(undatedSales(m_sql.dialect())),
                                   {m_accountId, p.fromMs, p.toMs});
    for (const db::Row& row : undated) {
        Day& d = days[m_clock.dayOf(row.value(QStringLiteral("created_at")).toLongLong())];
        const int sign = row.value(QStringLiteral("sale_sign")).toInt() < 0 ? -1 : 1;
        // A credit note adds no bill but still lowers the day's revenue, which can decide a tie.
        d.bills += sign > 0 ? 1 : 0;
        d.revenue = addPaise(d.revenue, sign * row.value(QStringLiteral("taxable_paise")).toLongLong());
    }
    std::optional<QDate> best;
    Day top;
    for (const auto& [day, d] : days) {
        // Days come in date order and both comparisons are strict, so on a full tie the earliest
        // day stays. The first day is taken whatever its figures, so the result is empty only when
        // no day was gathered.
        if (!best || d.bills > top.bills || (d.bills == top.bills && d.revenue > top.revenue)) {
            best = day;
            top = d;
        }
    }
    return best;
}

// Items still in stock without a "sale" movement since the period began. There is no upper bound,
// so a sale after the period's last day also keeps an item off the list.
std::vector<StockItem> Figures::deadStock(const Period& p)
{
    std::set<qint64> sold;
    for (const db::Row& row : m_sql.all(QStringLiteral("SELECT DISTINCT item_id FROM stock_movements WHERE account_id = ? AND reason = 'sale' AND created_at >= ?"),
                                        {m_accountId, p.fromMs}))
        sold.insert(row.value(QStringLiteral("item_id")).toLongLong());
    std::vector<StockItem> out;
    for (const StockItem& i : stockItems()) {
        if (i.stock > 0 && !sold.count(i.id))
            out.push_back(i);
    }
    // Largest stock first; equal stocks keep the name order of stockItems.
    std::stable_sort(out.begin(), out.end(), [](const StockItem& a, const StockItem& b) { return a.stock > b.stock; });
    return out;
}

std::vector<Sale> Figures::salesIn(const Period& p, const QString& partyKey)
{
    // Null and empty differ here: a null key takes in all parties, while an empty one that is not
    // null still filters on client_key = ''.
    const bool party = !partyKey.isNull();
    const Dated d = dated(m_accountId, p, QStringLiteral("invoices"), QStringLiteral("id, invoice_number, document_type, issue_date, created_at, total_paise, taxable_paise, sale_sign, is_paid, settled_paise"),
                          kSales + (party ? QStringLiteral(" AND client_key = ?") : QString()), party ? QVariantList{partyKey} : QVariantList{});
    std::vector<Sale> out;
    for (const db::Row& row : m_sql.all(QStringLiteral("SELECT *") + d.from, d.params)) {
        const QString issue = row.value(QStringLiteral("issue_date")).toString();
        const qint64 created = row.value(QStringLiteral("created_at")).toLongLong();
        // A sale without an issue day is placed on the business day it was created. Any positive
        // settled amount sets the flag for payments, which partyLedger relies on.
        out.push_back({row.value(QStringLiteral("id")).toLongLong(), row.value(QStringLiteral("invoice_number")).toString(),
                       row.value(QStringLiteral("document_type")).toString(),
                       issue.isEmpty() ? m_clock.dayOf(created) : QDate::fromString(issue, Qt::ISODate), created,
                       row.value(QStringLiteral("total_paise")).toLongLong(), row.value(QStringLiteral("taxable_paise")).toLongLong(),
                       row.value(QStringLiteral("is_paid")).toBool(),
                       row.value(QStringLiteral("settled_paise")).toLongLong() > 0, row.value(QStringLiteral("sale_sign")).toInt() < 0 ? -1 : 1});
    }
    // The id comes last so that sales of one day and one creation time still have a fixed order.
    std::sort(out.begin(), out.end(), [](const Sale& a, const Sale& b) {
        return std::tie(a.day, a.createdAt, a.id) < std::tie(b.day, b.createdAt, b.id);
    });
    return out;
}

// The period's keys are read and ordered first; only the page's summaries are read.
Figures::RecordPage Figures::saleRecords(const Period& p, qint64 offset, qint64 limit)
{
    struct Key {
        qint64 day; // Julian day
        qint64 createdAt;
        qint64 id;
    };
    std::vector<Key> keys;
    // The same filter and key order as salesIn, so pages follow the order of that list.
    const Dated d = dated(m_accountId, p, QStringLiteral("invoices"), QStringLiteral("id, issue_date, created_at"), kSales);
    // Many rows: read by position, without a named row each.
    QSqlQuery q = m_sql.exec(QStringLiteral("SELECT id, issue_date, created_at") + d.from, d.params);
    // Values are read by position, so the column order of the SELECT above must stay id, issue
    // day, creation time.
    while (q.next()) {
        const QString issue = q.value(1).toString();
        const qint64 created = q.value(2).toLongLong();
        keys.push_back({(issue.isEmpty() ? m_clock.dayOf(created) : QDate::fromString(issue, Qt::ISODate)).toJulianDay(), created, q.value(0).toLongLong()});
    }
    RecordPage out;
    out.total = qint64(keys.size());
    // A page past the end still reports the total, with no records. Leaving here also keeps the
    // iterators below within the list.
    if (offset >= out.total || limit <= 0)
        return out;
    const auto first = keys.begin() + offset;
    const auto last = keys.begin() + std::min(out.total, offset + limit);
    const auto earlier = [](const Key& a, const Key& b) { return std::tie(a.day, a.createdAt, a.id) < std::tie(b.day, b.createdAt, b.id); };
    // Moves all earlier keys in front of the page, so the partial sort needs to order the page
    // alone. For offset 100 and limit 50 out of 1000, only places 100 to 149 end up sorted.
    std::nth_element(keys.begin(), first, keys.end(), earlier);
    std::partial_sort(first, last, keys.end(), earlier);

    // The IN query returns rows in no promised order, so each id remembers its place on the page.
    std::unordered_map<qint64, size_t> position;
    QStringList marks;
    QVariantList params{m_accountId};
    for (auto k = first; k != last; ++k) {
        position[k->id] = size_t(k - first);
        marks << QStringLiteral("?");
        params << k->id;
    }
    // On SQLite the JSON text is read as bytes: as text it would go through UTF-16 and back.
    const QString column = m_sql.dialect() == db::Dialect::Sqlite ? QStringLiteral("CAST(summary AS BLOB) AS summary") : QStringLiteral("summary");
    std::vector<QByteArray> page(position.size());
    // Prepared afresh: the statement's shape follows the page's size, not worth keeping.
    // "+account_id": SQLite would otherwise scan the account's entries of an index on account_id
    // rather than look up the page's ids.
    QSqlQuery rows = m_sql.exec(QStringLiteral("SELECT id, %1 FROM invoices WHERE +account_id = ? AND id IN (%2)").arg(column, marks.join(QLatin1Char(','))), params);
    while (rows.next()) {
        const QVariant v = rows.value(1);
        // The value may arrive as bytes or as text depending on the column's type; both end up as
        // UTF-8.
        page[position.at(rows.value(0).toLongLong())] = v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
    }
    for (QByteArray& text : page)
        if (!text.isEmpty()) // every save writes one
            out.records.push_back(std::move(text));
    return out;
}

// Sales are debits; a sale marked "Paid" without payments set against it is also credited on its
// day. Payments and purchases come from the party's own records (PartyMoves.h). Entries of one day
// keep the order they were made in.
PartyLedger Figures::partyLedger(const Party& party, const Period& p)
{
    const QString key = ledger::partyKey(party.fullName);
    PartyLedger out;
    const db::Dialect dialect = m_sql.dialect();
    // For '' the test issue_date < first day is also true, so the inner condition lets an undated
    // sale in only if it was created before the period starts. A sale marked paid with nothing
    // settled appears on both sides and cancels out, as it does among the entries below.
    const db::Row before = *m_sql.one(QStringLiteral("SELECT %1 AS debit, %2 AS credit "
                                                     "FROM invoices WHERE account_id = ? AND client_key = ? AND is_sale = TRUE AND "
                                                     "(issue_date < ? AND (issue_date <> '' OR created_at < ?))")
                                          .arg(sumSql(dialect, kSignedTotal),
                                               sumSql(dialect, QStringLiteral("CASE WHEN is_paid = TRUE AND settled_paise = 0 AND sale_sign > 0 THEN total_paise ELSE 0 END"))),
                                      {m_accountId, key, p.firstText(), p.fromMs});
    PartyMoves moves = partyMoves(m_sql, m_accountId, party, p, m_clock);
    // For example an opening of 1000, debits of 5000, credits of 2000 and -500 from the party's
    // own earlier moves give 3500.
    out.openingPaise = addPaise(subtractPaise(addPaise(party.openingPaise, sumPaise(before.value(QStringLiteral("debit")))),
                                              sumPaise(before.value(QStringLiteral("credit")))),
                                moves.beforePaise);
    for (const Sale& s : salesIn(p, key)) {
        const QString reference = s.number;
        const QString description = QStringLiteral("%1 %2").arg(billing::documentKind(s.kind).label, s.number);
        if (s.sign < 0) {
            // A credit note is a credit to the buyer's account, whatever its status says.
            moves.moves.push_back(
                {s.createdAt, {QStringLiteral("sale-%1").arg(s.id), s.day, QStringLiteral("Credit Note"), description, reference, 0, s.totalPaise, 0}});
            continue;
        }
        moves.moves.push_back({s.createdAt, {QStringLiteral("sale-%1").arg(s.id), s.day, QStringLiteral("Sale"), description, reference, s.totalPaise, 0, 0}});
        // With payments set against the sale, their own entries already come from partyMoves, and
        // a second credit here would count the money twice.
        if (s.paid && !s.hasPayments)
            moves.moves.push_back({s.createdAt, {QStringLiteral("payment-%1").arg(s.id), s.day, QStringLiteral("Payment"), QStringLiteral("Payment received"),
                                                 reference, 0, s.totalPaise, 0}});
    }
    // The sort must be stable: a sale and its implied payment share day and creation time, and the
    // debit was added first.
    std::stable_sort(moves.moves.begin(), moves.moves.end(), [](const PartyMove& a, const PartyMove& b) {
        return std::tie(a.entry.day, a.createdAt) < std::tie(b.entry.day, b.createdAt);
    });
    qint64 balance = out.openingPaise;
    for (PartyMove& m : moves.moves) {
        // The balance follows the sorted order, so it can only be filled in now. From 3500, a sale
        // of 1180 gives 4680 and its payment brings it back to 3500.
        balance = subtractPaise(addPaise(balance, m.entry.debitPaise), m.entry.creditPaise);
        out.debitPaise = addPaise(out.debitPaise, m.entry.debitPaise);
        out.creditPaise = addPaise(out.creditPaise, m.entry.creditPaise);
        m.entry.balancePaise = balance;
        out.entries.push_back(std::move(m.entry));
    }
    out.closingPaise = balance;
    return out;
}

// Works over all accounts, so missing sale records are filled in for all of them before is_sale is
// read. An account without any sale has no entry in the map.
std::map<qint64, qint64> revenueByAccount(db::Sql& sql)
{
    recordAllMissingSales(sql);
    std::map<qint64, qint64> out;
    for (const db::Row& row : sql.all(QStringLiteral("SELECT account_id, %1 AS revenue FROM invoices WHERE is_sale = TRUE GROUP BY account_id")
                                          .arg(sumSql(sql.dialect(), kSignedTaxable))))
        out[row.value(QStringLiteral("account_id")).toLongLong()] = sumPaise(row.value(QStringLiteral("revenue")));
    return out;
}

qint64 gstCollected(db::Sql& sql)
{
    // Credit notes take their tax off the sum. The aggregate gives one row even without sales, so
    // the result can be dereferenced.
    return sumPaise(sql.one(QStringLiteral("SELECT %1 AS gst FROM invoices WHERE is_sale = TRUE").arg(sumSql(sql.dialect(), kSignedTax)))
                        ->value(QStringLiteral("gst")));
}

} // namespace qv::server::ledger
