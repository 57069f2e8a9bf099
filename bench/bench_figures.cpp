// The business figures endpoints over real HTTP with one account holding a year of trade: 50,000
// sales documents (1 to 4 lines over 2,000 items, 5% without an issue date), 20,000 stock movements,
// 5,000 expenses and 1,000 purchases, on SQLite (default) or PostgreSQL (--database URL). Everything
// is written straight into the service's database; the documents' figures are left to the service,
// which fills them in when it starts again (timed apart with the first figures request: an upgraded
// database's case).
//   bench_figures [--documents 50000] [--movements 20000] [--expenses 5000] [--runs 100] [--database URL] [--data-dir DIR]
#include "BenchSupport.h"
#include "Service.h"
#include "api/invoices_store.h"
#include "db/Database.h"
#include "rules/MenuKeys.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTimeZone>

#include <httplib.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <cstdio>
#include <random>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace db = qv::server::db;

// `purchases` and `items` have no option on the command line and keep these values.
struct Options {
    int documents = 50'000;
    int movements = 20'000;
    int expenses = 5'000;
    int purchases = 1'000;
    int items = 2'000;
    int runs = 100;
    QString database;
    QString dataDir; // SQLite: keep the database here (to study it afterwards)
};

// Reads the arguments in pairs. The program name plus whole pairs makes an odd count, such as 5
// for two options, so an option left without its value is refused by the final check. Documents
// and runs must be above 0; movements and expenses may be 0, which is also what text that is no
// number becomes.
bool parse(const QStringList& args, Options& o)
{
    for (qsizetype i = 1; i + 1 < args.size(); i += 2) {
        const QString& key = args[i];
        const QString& value = args[i + 1];
        if (key == QLatin1String("--documents"))
            o.documents = value.toInt();
        else if (key == QLatin1String("--movements"))
            o.movements = value.toInt();
        else if (key == QLatin1String("--expenses"))
            o.expenses = value.toInt();
        else if (key == QLatin1String("--runs"))
            o.runs = value.toInt();
        else if (key == QLatin1String("--database"))
            o.database = value;
        else if (key == QLatin1String("--data-dir"))
            o.dataDir = value;
        else
            return false;
    }
    return args.size() % 2 == 1 && o.documents > 0 && o.runs > 0;
}

// One day in milliseconds, the unit of the timestamps written below.
constexpr qint64 kDay = 86'400'000;
// Calendar dates are taken in this zone, both when seeding and when asking: 19:00 UTC is already
// 00:30 of the next day there.
const QTimeZone kZone("Asia/Kolkata");

// These three are the one source of names and barcodes. Document lines and stock movements refer
// to items by them, so a change made in one place alone would break the match.
QString itemName(int i) { return QStringLiteral("Product %1").arg(i); }
// Ten digits: item 7 gives 8900000007.
QString barcodeOf(int i) { return QStringLiteral("89%1").arg(i, 8, 10, QLatin1Char('0')); }
QString clientName(int i) { return QStringLiteral("Customer %1").arg(i); }

// Opening quantities run from -5 to 44, so some items start below zero and others above the
// reorder level of 10. Prices are in paise and repeat after 900 items; the selling price is always
// one and a half times the purchase price: item 100 costs 2,000 and sells at 3,000.
void seedItems(db::Sql& sql, qint64 account, const Options& o, qint64 now)
{
    for (int i = 1; i <= o.items; ++i)
        sql.change(QStringLiteral("INSERT INTO items (account_id, product_name, barcode, opening_quantity, purchase_price_paise, selling_price_paise, "
                                  "reorder_level, search_text, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {account, itemName(i), barcodeOf(i), double(i % 50) - 5, qint64(1000 + i % 900 * 10), qint64(1500 + i % 900 * 15), 10.0,
                    itemName(i).toLower(), now, now});
}

// A document of 1 to 4 lines, matched by barcode or by name; its total as the shared rules give it.
void seedDocument(db::Sql& sql, qint64 account, int n, std::mt19937_64& rng, const Options& o, qint64 now)
{
    // Repeated entries are weights: about three documents in seven are invoices.
    static const char* const kinds[] = {"invoice", "invoice", "invoice", "receipt", "kacha", "barcode", "quotation"};
    const QString kind = QLatin1String(kinds[rng() % 7]);
    // Anywhere in the 365 days before `now`, to the millisecond.
    const qint64 created = now - qint64(rng() % (365 * kDay));
    // The first three letters of the kind and the running number, as in INV-1 or QUO-2. The
    // running number keeps them unique across kinds.
    const QString number = QStringLiteral("%1-%2").arg(kind.left(3).toUpper()).arg(n);
    QJsonArray lines;
    qint64 totalPaise = 0;
    // The number of lines, 1 to 4, is drawn once, before the loop begins.
    for (int l = 0, count = 1 + int(rng() % 4); l < count; ++l) {
        const int item = 1 + int(rng() % uint(o.items));
        const int quantity = 1 + int(rng() % 5);
        // Whole rupees, worked from left to right in integers: item 100 gives 20 + 1500 / 100 =
        // 35. The cost below gives 20 for the same item, and it stays under the rate for every
        // item.
        const int rate = 20 + item % 900 * 15 / 100;
        lines.append(QJsonObject{{QStringLiteral("productName"), itemName(item)}, {QStringLiteral("barcode"), rng() % 2 ? barcodeOf(item) : QString()},
                                 {QStringLiteral("quantity"), quantity}, {QStringLiteral("rate"), rate}, {QStringLiteral("taxRate"), 0},
                                 {QStringLiteral("cost"), 10 + item % 900 / 10}});
        // Rates are in rupees and totals in paise: 3 pieces at 35 add 10,500. With tax and
        // discount both 0 in the payload, the plain sum is the document's total.
        totalPaise += qint64(quantity) * rate * 100;
    }
    // About 1 in 20 is cancelled; the others split evenly between paid and draft.
    const QString status = rng() % 20 == 0 ? QStringLiteral("Cancelled") : (rng() % 2 ? QStringLiteral("Paid") : QStringLiteral("Draft"));
    const QString issue = rng() % 20 == 0 ? QString() : QDateTime::fromMSecsSinceEpoch(created, kZone).date().toString(Qt::ISODate);
    // One of 500 names, so with 50,000 documents each name gets about 100. "Customer 7" is the one
    // whose ledger is asked for later.
    const QString client = clientName(int(rng() % 500));
    const QJsonObject payload{{QStringLiteral("documentType"), kind},
                              {QStringLiteral("client"), QJsonObject{{QStringLiteral("name"), client}}},
                              {QStringLiteral("invoice"), QJsonObject{{QStringLiteral("number"), number}, {QStringLiteral("issueDate"), issue},
                                                                      {QStringLiteral("status"), status}}},
                              {QStringLiteral("payment"), QJsonObject{{QStringLiteral("taxRate"), 0}, {QStringLiteral("discount"), 0}}},
                              {QStringLiteral("items"), lines}};
    db::Row row{{QStringLiteral("invoice_number"), number}, {QStringLiteral("status"), status},   {QStringLiteral("total_paise"), totalPaise},
                {QStringLiteral("client_name"), client},    {QStringLiteral("created_at"), created}, {QStringLiteral("updated_at"), created}};
    QByteArray summary;
    // Builds the stored summary with the service's own functions, from the row's columns and the
    // shortened payload. The row must therefore hold the same values as the INSERT below it.
    qv::server::api::invoices::appendRecordText(summary, row,
                                                QJsonDocument(qv::server::api::invoices::summaryPayload(payload, number)).toJson(QJsonDocument::Compact));
    sql.change(QStringLiteral("INSERT INTO invoices (account_id, invoice_number, document_type, payload, status, client_name, total_paise, summary, "
                              "created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
               {account, number, kind, QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)), status, client, totalPaise,
                QString::fromUtf8(summary), created, created});
}

// Gives the id of the customer whose ledger is timed.
qint64 seedRest(db::Sql& sql, qint64 account, std::mt19937_64& rng, const Options& o, qint64 now)
{
    static const char* const reasons[] = {"sale", "sale", "sale", "purchase", "adjustment", "sale_return", "opening"};
    for (int i = 0; i < o.movements; ++i) {
        const int item = 1 + int(rng() % uint(o.items));
        // INSERT from a SELECT fills in the item's id, name and barcode without a separate query.
        // The placeholders in the SELECT list come first, then the account and the name. A name
        // without an item would add no row.
        sql.change(QStringLiteral("INSERT INTO stock_movements (account_id, item_id, product_name, barcode, reason, reference, quantity_change, created_at) "
                                  "SELECT account_id, id, product_name, barcode, ?, ?, ?, ? FROM items WHERE account_id = ? AND product_name = ?"),
                   {QLatin1String(reasons[rng() % 7]), QStringLiteral("REF-%1").arg(i), double(int(rng() % 11) - 5), now - qint64(rng() % (365 * kDay)),
                    account, itemName(item)});
    }
    static const char* const categories[] = {"Rent", "Fuel", "Tea", "Salary", "Electricity"};
    // Amounts are in paise and stay below 5,000 rupees. The date is a calendar day in kZone, as in
    // the documents.
    for (int i = 0; i < o.expenses; ++i)
        sql.change(QStringLiteral("INSERT INTO expenses (account_id, expense_date, category, vendor_name, payment_mode, amount_paise, created_at, updated_at) "
                                  "VALUES (?, ?, ?, ?, 'cash', ?, ?, ?)"),
                   {account, QDateTime::fromMSecsSinceEpoch(now - qint64(rng() % (365 * kDay)), kZone).date().toString(Qt::ISODate),
                    QLatin1String(categories[rng() % 5]), QStringLiteral("Vendor %1").arg(rng() % 50), qint64(rng() % 500000), now, now});
    for (int i = 0; i < o.purchases; ++i)
        sql.change(QStringLiteral("INSERT INTO purchases (account_id, supplier_name, total_paise, payload, created_at, updated_at) VALUES (?, ?, ?, ?, ?, ?)"),
                   {account, QStringLiteral("Supplier %1").arg(rng() % 40), qint64(rng() % 5'000'000), QStringLiteral("{\"items\":[]}"),
                    now - qint64(rng() % (365 * kDay)), now});
    // Named like the documents' client number 7, so the customer shares a name with part of the
    // seeded sales. The opening balance is 500 rupees.
    return sql.insert(QStringLiteral("INSERT INTO customers (account_id, full_name, party_type, opening_balance_paise, created_at, updated_at) "
                                     "VALUES (?, ?, 'customer', 50000, ?, ?) RETURNING id"),
                      {account, clientName(7), now, now});
}

// Fills the account in one transaction and returns the ledger customer's id. Items go first
// because the movements select from them.
qint64 seed(db::Database& database, qint64 account, const Options& o)
{
    db::Sql sql(database);
    db::Transaction tx(sql);
    // A fixed start gives the same sequence on each run, so two runs with equal options get the
    // same quantities, names and amounts. Draws are taken in order: one added or removed shifts
    // all the later ones. Dates still move, since they count back from `now`.
    std::mt19937_64 rng(20261215);
    const qint64 now = db::nowMs();
    seedItems(sql, account, o, now);
    for (int n = 1; n <= o.documents; ++n)
        seedDocument(sql, account, n, rng, o, now);
    const qint64 customer = seedRest(sql, account, rng, o, now);
    tx.commit();
    // Only after the commit, as PostgreSQL doesn't allow VACUUM in a transaction. No table is
    // named because several were filled.
    if (database.dialect() == db::Dialect::Postgres)
        sql.exec(QStringLiteral("VACUUM ANALYZE"));
    return customer;
}

// Processor time of all the process's threads together, unlike a thread's own clock, so the
// in-process service's work is included.
double processCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

struct Timed {
    qv::bench::Figures f;
    double cpuMs = 0; // the process's CPU time per request (service and client): the machine's load aside
    size_t failures = 0;
    size_t bytes = 0;
};

// Three warm-up requests, then `runs` measured ones. A failure in either part is counted, but
// gives no time. The size is that of the last good answer.
Timed measure(httplib::Client& client, const httplib::Headers& auth, const std::string& path, int runs)
{
    Timed t;
    std::vector<double> ms;
    double cpuFrom = 0;
    for (int r = 0; r < runs + 3; ++r) {
        // The processor clock is read once the warm-up is over, so the difference covers exactly
        // `runs` requests and can be divided by that number.
        if (r == 3)
            cpuFrom = processCpuMs();
        const auto t0 = Clock::now();
        auto res = client.Get(path, auth);
        const double took = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (!res || res->status != 200) {
            // Prints the first failure of a path and just counts the others; status 0 stands for
            // no answer at all.
            if (!t.failures++)
                std::fprintf(stderr, "%s: status %d\n", path.c_str(), res ? res->status : 0);
            continue;
        }
        t.bytes = res->body.size();
        if (r >= 3)
            ms.push_back(took);
    }
    t.f = qv::bench::figures(ms);
    t.cpuMs = (processCpuMs() - cpuFrom) / runs;
    return t;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    std::setvbuf(stdout, nullptr, _IOLBF, 0); // each figure as it comes, also into a file
    Options o;
    if (!parse(app.arguments(), o)) {
        std::fprintf(stderr, "usage: bench_figures [--documents N] [--movements N] [--expenses N] [--runs N] [--database URL] [--data-dir DIR]\n");
        return 2;
    }
    QTemporaryDir dir;
    // Kept in a variable because the service is started twice and both must open the same
    // database.
    const qv::server::ServiceConfig config = qv::bench::serviceConfig(o.dataDir.isEmpty() ? dir.path() : o.dataDir, o.database);
    db::Database* database = nullptr;
    auto service = std::make_unique<qv::server::Service>(config);
    // Registers no route; it hands out the service's database so that the seeding can bypass HTTP.
    service->addRoutes([&database](qv::server::http::Router&, db::Database& d) { database = &d; });
    if (!qv::bench::start(*service))
        return 1;
    httplib::Client client("127.0.0.1", service->port());
    client.set_tcp_nodelay(true);
    client.set_keep_alive(true);
    const QJsonObject signIn = qv::bench::registerAccount(client);
    if (signIn.isEmpty())
        return 1;
    const httplib::Headers auth = qv::bench::bearer(signIn);
    const qint64 account = signIn.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toInteger();

    {
        // Every menu, the analytics one included (granted by name only).
        db::Sql sql(*database);
        const QByteArray menus = QJsonDocument(QJsonArray::fromStringList(qv::menus::allKeys())).toJson(QJsonDocument::Compact);
        sql.change(QStringLiteral("UPDATE users SET menu_permissions = ? WHERE id = ?"), {QString::fromUtf8(menus), account});
    }
    auto t0 = Clock::now();
    const qint64 customer = seed(*database, account, o);
    std::printf("backend %s: %d documents, %d movements, %d expenses, %d purchases, %d items in one account, seeded in %.1f s\n",
                o.database.isEmpty() ? "SQLite" : "PostgreSQL", o.documents, o.movements, o.expenses, o.purchases, o.items,
                std::chrono::duration<double>(Clock::now() - t0).count());
    // An upgraded database's case: the service starts on documents without their figures, fills them
    // in before it serves, and the first figures request finds them.
    service->stop();
    service.reset();
    database = nullptr;
    // From here the time covers building the service, adding the route callback and starting,
    // which includes the filling in of the figures.
    t0 = Clock::now();
    service = std::make_unique<qv::server::Service>(config);
    service->addRoutes([&database](qv::server::http::Router&, db::Database& d) { database = &d; });
    if (!qv::bench::start(*service))
        return 1;
    const double started = std::chrono::duration<double>(Clock::now() - t0).count();
    // The old connection ended with the first service, and the new one may listen on another port,
    // so a new client is made. The sign-in headers are kept and used with the second service.
    client.stop();
    httplib::Client fresh("127.0.0.1", service->port());
    fresh.set_tcp_nodelay(true);
    fresh.set_keep_alive(true);
    // An hour, so that a slow first request is measured and not cut off by the client.
    fresh.set_read_timeout(3600);
    const auto t1 = Clock::now();
    // Timed on its own and before the warmed-up series, since after this request the service is no
    // longer fresh.
    const auto first = fresh.Get("/api/inventory/dashboard", auth);
    const double firstS = std::chrono::duration<double>(Clock::now() - t1).count();
    std::printf("service start on %d documents without figures (fills them in): %.1f s; first figures request %.2f s, status %d; "
                "together %.1f s (target 10 s)\n",
                o.documents, started, firstS, first ? first->status : 0, started + firstS);
    // `database` is now the second service's, given by its callback during the restart.
    if (database->dialect() == db::Dialect::Postgres) {
        db::Sql sql(*database);
        sql.exec(QStringLiteral("VACUUM ANALYZE")); // what autovacuum does after the figures were filled in
    }

    // Today in the zone used for the issue dates; a UTC date would be a day behind between 00:00
    // and 05:30 local time.
    const QDate today = QDateTime::currentDateTimeUtc().toTimeZone(kZone).date();
    // Both ends are named in the query: 29 days back to today is 30 calendar days, and 89 days
    // back is 90.
    const std::string month = "startDate=" + today.addDays(-29).toString(Qt::ISODate).toStdString() + "&endDate=" + today.toString(Qt::ISODate).toStdString();
    const std::string quarter = "startDate=" + today.addDays(-89).toString(Qt::ISODate).toStdString() + "&endDate=" + today.toString(Qt::ISODate).toStdString();
    // Asks for the customer that seedRest() created, over the 90 days.
    const std::string ledger = "/api/reports/ledger?customerId=" + std::to_string(customer) + "&" + quarter;
    const std::string paths[] = {"/api/inventory/dashboard",       "/api/stock/movements?limit=300",  "/api/inventory/reports?days=30",
                                 "/api/inventory/reports?days=90", "/api/analytics/barcode?days=30", "/api/analytics/barcode?days=90",
                                 "/api/reports/financial?" + month, ledger};
    for (const std::string& path : paths) {
        const Timed t = measure(fresh, auth, path, o.runs);
        // The path is cut to 44 characters and padded to the same width, so long report queries
        // don't push the columns out of line.
        std::printf("%-44s %4d requests  p50 %7.2f ms  p99 %7.2f ms  max %7.2f ms  cpu %6.2f ms  %8zu bytes  failures %zu\n",
                    path.substr(0, 44).c_str(), o.runs, t.f.p50, t.f.p99, t.f.max, t.cpuMs, t.bytes, t.failures);
    }
    service->stop();
    return 0;
}
