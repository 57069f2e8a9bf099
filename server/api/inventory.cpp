// The four inventory answers of the signed-in account, each read from the business figures
// (ledger/Figures.h): the stock dashboard, the stock movements, the inventory reports and the sales
// analytics of a period of days. Money is answered in rupees.
#include "api/Registry.h"
#include "api/admin_common.h"
#include "db/Database.h"
#include "format/Money.h"
#include "Service.h"
#include "http/Http.h"
#include "ledger/Figures.h"
#include "ledger/Paise.h"

#include <QJsonArray>

#include <algorithm>

namespace qv::server::api {

using http::Access;
using http::Context;
using http::HttpError;
using ledger::Figures;
using ledger::StockItem;

namespace {

// The dashboard's fixed window for top sellers and dead stock; the client cannot change it, but is
// told it as deadStockDays.
constexpr int kDashboardDays = 30;
constexpr int kDefaultDays = 30;
// A longer period is refused, not shortened: days=365 passes and days=366 gives 422.
constexpr int kMaxDays = 365;
constexpr int kListLength = 10; // best and slowest sellers
constexpr int kDefaultMovements = 200;
// A larger limit is lowered to this without an error.
constexpr int kMaxMovements = 1000;

// Sums are kept in whole paise and converted only when the answer is built, so no rounding builds
// up in totals: 12345 paise become 123.45.
double rupees(qint64 paise) { return qv::rupeesFromPaise(paise); }

// A whole number from the query between 1 and `most`; `fallback` when absent; 422 otherwise.
int countQuery(const Context& ctx, const char* key, int fallback, int most, bool capped)
{
    // `capped` decides what happens above `most`. For movements, limit=5000 becomes 1000; for a
    // period, days=400 is refused. Zero, a negative number or text that is no number gives 422
    // either way.
    const QString text = ctx.query(QLatin1String(key)).trimmed();
    // An empty or blank value is treated like an absent one.
    if (text.isEmpty())
        return fallback;
    bool ok = false;
    const qint64 n = text.toLongLong(&ok);
    // The number is compared as 64 bits and cut to `most` before it becomes an int, so a large
    // value cannot wrap. One too large even for 64 bits fails to parse and is refused.
    if (ok && n >= 1 && (n <= most || capped))
        return int(std::min<qint64>(n, most));
    // This message names no upper limit, because a capped value has none that leads to an error.
    if (capped)
        throw HttpError(422, QStringLiteral("%1 must be a whole number of at least 1.").arg(QLatin1String(key)));
    throw HttpError(422, QStringLiteral("%1 must be a whole number from 1 to %2.").arg(QLatin1String(key)).arg(most));
}

int daysQuery(const Context& ctx) { return countQuery(ctx, "days", kDefaultDays, kMaxDays, false); }

// The configured time zone goes into the clock, which then decides the days of a period.
ledger::BusinessClock clockOf(const Context& ctx) { return ledger::BusinessClock(ctx.config().timeZone); }

QJsonObject nameStock(const StockItem& i) { return {{QStringLiteral("name"), i.name}, {QStringLiteral("stock"), i.stock}}; }

// The default for `most` lets the whole list through, as the reports want; the dashboard passes
// kListLength.
QJsonArray nameStockList(const std::vector<StockItem>& items, size_t most = SIZE_MAX)
{
    QJsonArray out;
    for (size_t n = 0; n < items.size() && n < most; ++n)
        out.append(nameStock(items[n]));
    return out;
}

// Combines three views: the stock as it is now, the sales and purchases of today, and a 30-day
// window for top sellers and dead stock. One Figures object serves them all, so they share the
// same account and clock.
void dashboard(Context& ctx)
{
    db::Sql sql(ctx.db());
    Figures f(sql, ctx.accountId(), clockOf(ctx));
    const ledger::Period today = f.clock().lastDays(1);
    const ledger::Period month = f.clock().lastDays(kDashboardDays);
    ledger::PaiseSum stockValue;
    int low = 0;
    int out = 0;
    for (const StockItem& i : f.stockItems()) {
        stockValue += i.costValuePaise();
        // Each test adds 0 or 1. The two counts are independent, so a product that meets both
        // conditions is counted in both.
        low += i.lowStock();
        out += i.outOfStock();
    }
    const ledger::SalesTotals sales = f.sales(today);
    QJsonArray top;
    // The first ten are taken in the order itemSales gives them, with no sorting here; what counts
    // as top therefore rests on that order. named() is expected to know every item listed.
    for (const ledger::ItemSales& s : f.itemSales(month)) {
        if (top.size() == kListLength)
            break;
        top.append(QJsonObject{{QStringLiteral("name"), f.named(s.itemId)->name}, {QStringLiteral("quantity"), s.quantity}});
    }
    ctx.reply(200, QJsonObject{
                       {QStringLiteral("totalProducts"), qint64(f.stockItems().size())},
                       {QStringLiteral("stockValue"), rupees(stockValue.value())},
                       {QStringLiteral("lowStockItems"), low},
                       {QStringLiteral("outOfStock"), out},
                       {QStringLiteral("todaySales"), rupees(sales.revenuePaise)},
                       {QStringLiteral("todayProfit"), rupees(sales.profitPaise())},
                       {QStringLiteral("todayGst"), rupees(sales.gstPaise)},
                       {QStringLiteral("todayPurchases"), rupees(f.purchases(today).totalPaise)},
                       {QStringLiteral("topSelling"), top},
                       {QStringLiteral("deadStock"), nameStockList(f.deadStock(month), kListLength)},
                       {QStringLiteral("deadStockDays"), kDashboardDays},
                   });
}

// A page of the account's movements, newest first: `limit` of them after skipping `offset`, of one
// `reason` when given, whose product name, barcode or reference holds the search `q`. The answer also
// counts the matching movements (`total`) and names every reason the account has (`reasons`, the
// most recently used first), so that a filter reaches movements beyond the first page.
void movements(Context& ctx)
{
    // Capped, so a client that asks for too many rows still gets a page.
    const int limit = countQuery(ctx, "limit", kDefaultMovements, kMaxMovements, true);
    const QString offsetText = ctx.query(QStringLiteral("offset")).trimmed();
    bool offsetOk = offsetText.isEmpty();
    // toLongLong sets offsetOk, so text that is no number is told apart from a real 0. A negative
    // offset parses well and is caught by the test below.
    const qint64 offset = offsetOk ? 0 : offsetText.toLongLong(&offsetOk);
    if (!offsetOk || offset < 0)
        throw HttpError(422, QStringLiteral("offset must be a whole number of at least 0."));
    const QString reason = ctx.query(QStringLiteral("reason")).trimmed();
    const QString search = ctx.query(QStringLiteral("q")).trimmed();
    http::checkLength(reason, 64, QStringLiteral("Reason"));
    http::checkLength(search, 200, QStringLiteral("Search"));
    db::Sql sql(ctx.db());
    QVariantList params{ctx.accountId()};
    // The text starts at FROM so that the count and the page share one condition, and `total`
    // always speaks of the same rows that are paged through.
    QString where = QStringLiteral(" FROM stock_movements WHERE account_id = ?");
    if (!reason.isEmpty()) {
        where += QStringLiteral(" AND reason = ?");
        // Values are bound by position, so they must be added in the order of their question
        // marks: account, then reason, then search.
        params << reason;
    }
    // searchCondition is given params along with the text, because the values for its placeholders
    // must follow the account and the reason.
    if (!search.isEmpty())
        where += QStringLiteral(" AND ") + admin::searchCondition({QStringLiteral("product_name"), QStringLiteral("barcode"), QStringLiteral("reference")},
                                                                  search, params);
    // COUNT(*) without grouping returns one row even when nothing matches, so the result can be
    // read without a test.
    const qint64 total = sql.one(QStringLiteral("SELECT COUNT(*) AS n") + where, params)->value(QStringLiteral("n")).toLongLong();
    QJsonArray out;
    // A copy, so that limit and offset are bound last, after the values of the shared condition.
    QVariantList pageParams = params;
    pageParams << limit << offset;
    // The id settles the order of movements with the same time; without it, rows could change
    // places between two requests and be shown twice or skipped. With limit=200 and offset=200 the
    // page holds the 201st to the 400th movement.
    for (const db::Row& row : sql.all(QStringLiteral("SELECT id, product_name, barcode, reason, reference, quantity_change, created_at") + where
                                          + QStringLiteral(" ORDER BY created_at DESC, id DESC LIMIT ? OFFSET ?"),
                                      pageParams))
        out.append(QJsonObject{
            {QStringLiteral("id"), row.value(QStringLiteral("id")).toLongLong()},
            {QStringLiteral("createdAt"), db::isoTime(row.value(QStringLiteral("created_at"))).toString()},
            {QStringLiteral("productName"), row.value(QStringLiteral("product_name")).toString()},
            {QStringLiteral("barcode"), row.value(QStringLiteral("barcode")).toString()},
            {QStringLiteral("reason"), row.value(QStringLiteral("reason")).toString()},
            {QStringLiteral("reference"), row.value(QStringLiteral("reference")).toString()},
            {QStringLiteral("change"), ledger::roundQuantity(row.value(QStringLiteral("quantity_change")).toDouble())},
        });
    // Asked with the account alone, without the reason or search filter, so choosing one reason
    // does not remove the others from the list. MAX(id) settles the order of reasons last used at
    // the same time.
    QJsonArray reasons;
    for (const db::Row& row : sql.all(QStringLiteral("SELECT reason, MAX(created_at) AS latest, MAX(id) AS last FROM stock_movements "
                                                     "WHERE account_id = ? GROUP BY reason ORDER BY latest DESC, last DESC"),
                                      {ctx.accountId()}))
        reasons.append(row.value(QStringLiteral("reason")).toString());
    ctx.reply(200, QJsonObject{{QStringLiteral("movements"), out}, {QStringLiteral("total"), total}, {QStringLiteral("reasons"), reasons}});
}

// Values the present stock at purchase and at sale price, one row for each product. The totals add
// the paise values, not the rupee figures already put into the rows.
QJsonObject valuation(Figures& f)
{
    QJsonArray rows;
    ledger::PaiseSum cost;
    ledger::PaiseSum sale;
    for (const StockItem& i : f.stockItems()) {
        rows.append(QJsonObject{{QStringLiteral("name"), i.name},
                                {QStringLiteral("stock"), i.stock},
                                {QStringLiteral("cost"), rupees(i.purchasePaise)},
                                {QStringLiteral("costValue"), rupees(i.costValuePaise())},
                                {QStringLiteral("saleValue"), rupees(i.saleValuePaise())}});
        cost += i.costValuePaise();
        sale += i.saleValuePaise();
    }
    return {{QStringLiteral("rows"), rows}, {QStringLiteral("totalCostValue"), rupees(cost.value())}, {QStringLiteral("totalSaleValue"), rupees(sale.value())}};
}

// Products by quantity sold in the period, fewest first (then most stock, then name).
struct Slow {
    // Points into the list held by Figures, so a Slow must not outlive that object.
    const StockItem* item;
    // Zero for a product that had no sales in the period.
    double sold;
};

// Starts from the stock list, not from the sales, because products that sold nothing must appear
// and come first. An item that was sold but is not in the stock list is left out.
std::vector<Slow> slowMovers(Figures& f, const std::vector<ledger::ItemSales>& sold)
{
    std::map<qint64, double> quantity;
    for (const ledger::ItemSales& s : sold)
        quantity[s.itemId] = s.quantity;
    std::vector<Slow> out;
    // The loop must run over the list itself, since the address of each element is kept. count()
    // is asked first so that an unsold product gets 0 without adding an entry to the map.
    for (const StockItem& i : f.stockItems())
        out.push_back({&i, quantity.count(i.id) ? quantity[i.id] : 0.0});
    // For example, A sold 0 with stock 5, B sold 0 with stock 40 and C sold 3: the result is B, A,
    // C. A stable sort leaves full ties in the order of stockItems, so the order by name depends
    // on that list.
    std::stable_sort(out.begin(), out.end(), [](const Slow& a, const Slow& b) {
        if (a.sold != b.sold)
            return a.sold < b.sold;
        return a.item->stock > b.item->stock;
    });
    // Cut only after sorting, otherwise the slowest products could be lost.
    if (out.size() > kListLength)
        out.resize(kListLength);
    return out;
}

// Returns the object that reports goes on to fill. Neither list is cut to ten, and a product that
// meets both conditions appears in both. reorderLevel is read only when lowStock() holds, which is
// expected to mean that a level is set.
QJsonObject stockLists(Figures& f)
{
    QJsonArray low;
    std::vector<StockItem> out;
    for (const StockItem& i : f.stockItems()) {
        if (i.lowStock())
            low.append(QJsonObject{{QStringLiteral("name"), i.name}, {QStringLiteral("stock"), i.stock}, {QStringLiteral("reorderLevel"), *i.reorderLevel}});
        if (i.outOfStock())
            out.push_back(i);
    }
    return {{QStringLiteral("lowStock"), low}, {QStringLiteral("outOfStock"), nameStockList(out)}};
}

QJsonObject purchasesJson(const ledger::PurchaseTotals& p)
{
    QJsonArray bySupplier;
    for (const ledger::SupplierTotal& s : p.bySupplier)
        bySupplier.append(QJsonObject{{QStringLiteral("name"), s.name}, {QStringLiteral("total"), rupees(s.totalPaise)}});
    return {{QStringLiteral("count"), p.count}, {QStringLiteral("total"), rupees(p.totalPaise)}, {QStringLiteral("bySupplier"), bySupplier}};
}

// The sales per item are fetched once and used three ways: in their own order for the fast movers,
// sorted by profit for byProduct, and as a lookup for the slow movers. The current stock lists and
// the valuation do not depend on the chosen days.
void reports(Context& ctx)
{
    const int days = daysQuery(ctx);
    db::Sql sql(ctx.db());
    Figures f(sql, ctx.accountId(), clockOf(ctx));
    const ledger::Period period = f.clock().lastDays(days);
    const ledger::SalesTotals sales = f.sales(period);
    const std::vector<ledger::ItemSales> sold = f.itemSales(period);
    QJsonArray byProduct;
    QJsonArray fast;
    // Sorted in a copy, because the fast movers below still need the original order.
    std::vector<ledger::ItemSales> byProfit = sold;
    // Highest profit first, not highest revenue: 50000 less 30000 paise gives 20000 and comes
    // before 90000 less 80000, which gives 10000. A loss sorts last.
    std::stable_sort(byProfit.begin(), byProfit.end(),
                     [](const ledger::ItemSales& a, const ledger::ItemSales& b) { return a.revenuePaise - a.costPaise > b.revenuePaise - b.costPaise; });
    for (const ledger::ItemSales& s : byProfit)
        byProduct.append(QJsonObject{{QStringLiteral("name"), f.named(s.itemId)->name},
                                     {QStringLiteral("revenue"), rupees(s.revenuePaise)},
                                     {QStringLiteral("cost"), rupees(s.costPaise)},
                                     {QStringLiteral("profit"), rupees(s.revenuePaise - s.costPaise)}});
    // Takes at most ten from the front, so the ranking is the one itemSales delivers.
    for (size_t n = 0; n < sold.size() && n < kListLength; ++n)
        fast.append(QJsonObject{{QStringLiteral("name"), f.named(sold[n].itemId)->name},
                                {QStringLiteral("quantity"), sold[n].quantity},
                                {QStringLiteral("revenue"), rupees(sold[n].revenuePaise)}});
    QJsonArray slow;
    for (const Slow& s : slowMovers(f, sold))
        slow.append(QJsonObject{{QStringLiteral("name"), s.item->name}, {QStringLiteral("sold"), s.sold}, {QStringLiteral("stock"), s.item->stock}});
    // The answer begins with the keys lowStock and outOfStock; the sections below are added beside
    // them, so they must not reuse those names.
    QJsonObject answer = stockLists(f);
    answer.insert(QStringLiteral("valuation"), valuation(f));
    answer.insert(QStringLiteral("purchases"), purchasesJson(f.purchases(period)));
    answer.insert(QStringLiteral("sales"), QJsonObject{{QStringLiteral("invoices"), sales.bills},
                                                       {QStringLiteral("revenue"), rupees(sales.revenuePaise)},
                                                       {QStringLiteral("gst"), rupees(sales.gstPaise)},
                                                       {QStringLiteral("itemsSold"), sales.itemsSold},
                                                       {QStringLiteral("cost"), rupees(sales.costPaise)}});
    answer.insert(QStringLiteral("profit"), QJsonObject{{QStringLiteral("revenue"), rupees(sales.revenuePaise)},
                                                        {QStringLiteral("cost"), rupees(sales.costPaise)},
                                                        {QStringLiteral("profit"), rupees(sales.profitPaise())},
                                                        {QStringLiteral("byProduct"), byProduct}});
    answer.insert(QStringLiteral("fastMoving"), fast);
    answer.insert(QStringLiteral("slowMoving"), slow);
    // The whole list for the chosen period, where the dashboard shows ten entries for its fixed
    // window.
    answer.insert(QStringLiteral("deadStock"), nameStockList(f.deadStock(period)));
    answer.insert(QStringLiteral("days"), days);
    ctx.reply(200, answer);
}

QJsonObject analyticsSummary(Figures& f, const ledger::Period& period)
{
    const ledger::SalesTotals sales = f.sales(period);
    // Empty when no day can be named; the answer then carries a JSON null, which a client must
    // expect.
    const std::optional<QDate> busiest = f.busiestDay(period);
    // Without bills the average is 0, which avoids a division by zero. Otherwise it is rounded to
    // a whole paisa: 10000 paise over 3 bills give 3333, answered as 33.33.
    const qint64 avg = sales.bills ? static_cast<qint64>(std::llround(double(sales.revenuePaise) / double(sales.bills))) : 0;
    return {{QStringLiteral("invoices"), sales.bills},
            {QStringLiteral("revenue"), rupees(sales.revenuePaise)},
            {QStringLiteral("gst"), rupees(sales.gstPaise)},
            {QStringLiteral("itemsSold"), sales.itemsSold},
            {QStringLiteral("avgBill"), rupees(avg)},
            {QStringLiteral("busiestDay"), busiest ? QJsonValue(QJsonObject{{QStringLiteral("date"), busiest->toString(Qt::ISODate)}}) : QJsonValue()}};
}

// Ranks the same sales twice, by the order of itemSales and by the number of bills, and adds the
// hours, the slow movers and the summary. Products carry their barcode here, which reports leaves
// out.
void analytics(Context& ctx)
{
    const int days = daysQuery(ctx);
    db::Sql sql(ctx.db());
    Figures f(sql, ctx.accountId(), clockOf(ctx));
    const ledger::Period period = f.clock().lastDays(days);
    const std::vector<ledger::ItemSales> sold = f.itemSales(period);
    QJsonArray mostSold;
    for (size_t n = 0; n < sold.size() && n < kListLength; ++n) {
        // The pointer is used without a test, so named() must have an entry for each item that
        // itemSales returns.
        const Figures::Named* i = f.named(sold[n].itemId);
        mostSold.append(QJsonObject{{QStringLiteral("barcode"), i->barcode}, {QStringLiteral("name"), i->name},
                                    {QStringLiteral("quantity"), sold[n].quantity}, {QStringLiteral("revenue"), rupees(sold[n].revenuePaise)}});
    }
    std::vector<ledger::ItemSales> byBills = sold;
    // Counts bills, not pieces: an item on 5 bills with 5 pieces ranks above one on 2 bills with
    // 50. Equal counts keep the order of itemSales.
    std::stable_sort(byBills.begin(), byBills.end(), [](const ledger::ItemSales& a, const ledger::ItemSales& b) { return a.bills > b.bills; });
    QJsonArray topByOrders;
    for (size_t n = 0; n < byBills.size() && n < kListLength; ++n) {
        const Figures::Named* i = f.named(byBills[n].itemId);
        topByOrders.append(QJsonObject{{QStringLiteral("barcode"), i->barcode}, {QStringLiteral("name"), i->name},
                                       {QStringLiteral("orders"), byBills[n].bills}, {QStringLiteral("quantity"), byBills[n].quantity}});
    }
    QJsonArray hours;
    const std::array<qint64, 24> byHour = f.billsByHour(period);
    // All 24 hours are answered, those without bills with a count of 0, so a client need not fill
    // gaps.
    for (int h = 0; h < 24; ++h)
        hours.append(QJsonObject{{QStringLiteral("hour"), h}, {QStringLiteral("count"), byHour[size_t(h)]}});
    QJsonArray slow;
    for (const Slow& s : slowMovers(f, sold))
        slow.append(QJsonObject{{QStringLiteral("barcode"), s.item->barcode}, {QStringLiteral("name"), s.item->name},
                                {QStringLiteral("sold"), s.sold}, {QStringLiteral("stock"), s.item->stock}});
    ctx.reply(200, QJsonObject{{QStringLiteral("summary"), analyticsSummary(f, period)},
                               {QStringLiteral("mostSold"), mostSold},
                               {QStringLiteral("topByOrders"), topByOrders},
                               {QStringLiteral("peakHours"), hours},
                               {QStringLiteral("slowMoving"), slow},
                               {QStringLiteral("days"), days}});
}

} // namespace

// The four routes only read, so they are all GET, and each needs a signed-in user, whose account
// limits the figures.
void registerInventory(http::Router& r)
{
    r.get(QStringLiteral("/api/inventory/dashboard"), Access::User, dashboard);
    r.get(QStringLiteral("/api/stock/movements"), Access::User, movements);
    r.get(QStringLiteral("/api/inventory/reports"), Access::User, reports);
    r.get(QStringLiteral("/api/analytics/barcode"), Access::User, analytics);
}

} // namespace qv::server::api
