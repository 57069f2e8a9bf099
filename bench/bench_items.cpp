// Item list pages through an in-process service over real HTTP, over a catalogue of 50,000 items
// (written straight into the database; 50 more through POST /api/items, timed), on SQLite (default) or PostgreSQL (--database URL): a page of
// the plain list, and a page with a search that finds one item, a few hundred, or nothing.
//   bench_items [--items 50000] [--runs 200] [--page-size 8] [--database postgresql://…]
#include "BenchSupport.h"
#include "Service.h"
#include "api/items_store.h"
#include "db/Database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double msSince(Clock::time_point t0) { return std::chrono::duration<double, std::milli>(Clock::now() - t0).count(); }

// `total` is printed as given: the expected catalogue size for the creates, the count the service
// answered for the lists.
void report(const char* what, const std::vector<double>& ms, size_t failures, long long total)
{
    const qv::bench::Figures f = qv::bench::figures(ms);
    std::printf("%-34s %5zu requests  p50 %6.2f ms  p99 %6.2f ms  max %6.2f ms  total %6lld  failures %zu\n", what, ms.size(), f.p50, f.p99,
                f.max, total, failures);
}

const char* const kWords[] = {"steel", "glass", "cotton", "kurta", "basmati", "rice", "masoor", "dal", "copper", "bottle",
                              "lens", "frame", "pressure", "cooker", "tawa", "saree", "silk", "mustard", "oil", "soap"};
constexpr int kWordCount = int(std::size(kWords));

// The item follows from `i` alone, which lets main() search for one it knows: item 12345 is named
// "rice mustard 12345" (words 12345 % 20 = 5 and 617 % 20 = 17) and has the barcode 8900000012345.
// The SKU is base 36, SKU-0009IX for the same item.
std::string itemBody(int i)
{
    const QString name = QStringLiteral("%1 %2 %3").arg(QLatin1String(kWords[i % kWordCount]), QLatin1String(kWords[(i / kWordCount) % kWordCount])).arg(i);
    const QJsonObject item{
        {QStringLiteral("productName"), name},
        {QStringLiteral("sku"), QStringLiteral("SKU-%1").arg(i, 6, 36, QLatin1Char('0')).toUpper()},
        {QStringLiteral("sellingPrice"), 100 + i % 900},
        {QStringLiteral("purchasePrice"), 80 + i % 700},
        {QStringLiteral("taxRate"), 18},
        {QStringLiteral("barcode"), QStringLiteral("890%1").arg(i, 10, 10, QLatin1Char('0'))},
        {QStringLiteral("category"), QStringLiteral("Category %1").arg(i % 50)},
        {QStringLiteral("brand"), QStringLiteral("Brand %1").arg(i % 120)},
        {QStringLiteral("description"), QStringLiteral("Everyday %1 for home and shop use, batch %2").arg(QLatin1String(kWords[(i * 7) % kWordCount])).arg(i % 997)},
        {QStringLiteral("openingQuantity"), i % 40},
    };
    return QJsonDocument(item).toJson(QJsonDocument::Compact).toStdString();
}

// Writes `count` items straight into the database in one transaction, as POST /api/items stores
// them (creating 50,000 through the API takes many minutes with a flushed commit each).
bool seed(const qv::server::db::Location& where, qint64 accountId, int count)
{
    QString error;
    // A connection of its own beside the running service, so the rows have to be committed before
    // the service can see them.
    const auto db = qv::server::db::Database::open(where, &error);
    if (!db) {
        std::fprintf(stderr, "cannot open the database: %s\n", qPrintable(error));
        return false;
    }
    qv::server::db::Sql sql(*db);
    qv::server::db::Transaction tx(sql);
    // Each item is stamped a millisecond after the one before, so the creation times are distinct
    // and follow the item numbers.
    const qint64 now = qv::server::db::nowMs();
    for (int i = 0; i < count; ++i) {
        // The request body is parsed back, so that rows written here and items sent through the
        // API take their fields from one source.
        const QJsonObject item = QJsonDocument::fromJson(QByteArray::fromStdString(itemBody(i))).object();
        const auto text = [&](const char* key) { return item.value(QLatin1String(key)).toString(); };
        // The API is bypassed, so the search column has to be filled here, with the service's own
        // function; a text built differently would make the searches measure something else.
        const QString search = qv::server::api::items::searchText(text("productName"), text("sku"), text("category"), text("description"), text("barcode"));
        // The 14 values have to stand in the order of the columns. Prices are stored in
        // hundredths: item 12345 sells for 100 + 645 = 745, stored as 74500.
        sql.change(QStringLiteral("INSERT INTO items (account_id, product_name, sku, selling_price_paise, purchase_price_paise, tax_rate, "
                                  "barcode, category, brand, description, opening_quantity, search_text, created_at, updated_at) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {accountId, text("productName"), text("sku"), qint64(item.value("sellingPrice").toDouble() * 100),
                    qint64(item.value("purchasePrice").toDouble() * 100), 18.0, text("barcode"), text("category"), text("brand"),
                    text("description"), item.value("openingQuantity").toDouble(), search, now + i, now + i});
    }
    // Committed first because PostgreSQL refuses VACUUM inside a transaction; the statistics then
    // also cover the new rows.
    tx.commit();
    // As autovacuum would have done by the time a catalogue this size is searched.
    sql.exec(sql.dialect() == qv::server::db::Dialect::Postgres ? QStringLiteral("VACUUM ANALYZE items") : QStringLiteral("ANALYZE"));
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    int items = 50000;
    int runs = 200;
    int pageSize = 8;
    QString database;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--items") && i + 1 < args.size())
            items = args[++i].toInt();
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = std::max(1, args[++i].toInt());
        else if (args[i] == QLatin1String("--page-size") && i + 1 < args.size())
            pageSize = args[++i].toInt();
        else if (args[i] == QLatin1String("--database") && i + 1 < args.size())
            database = args[++i];
        else {
            std::fprintf(stderr, "usage: bench_items [--items N] [--runs N] [--page-size N] [--database URL]\n");
            return 2;
        }
    }

    QTemporaryDir dir;
    qv::server::Service service(qv::bench::serviceConfig(dir.path(), database));
    if (!qv::bench::start(service))
        return 1;
    httplib::Client client("127.0.0.1", service.port());
    client.set_tcp_nodelay(true);
    client.set_keep_alive(true);

    const QJsonObject signIn = qv::bench::registerAccount(client);
    if (signIn.isEmpty())
        return 1;
    const httplib::Headers auth = qv::bench::bearer(signIn);

    // Rows written straight into the database need the id of the account that makes the requests,
    // so registration has to come before the seeding.
    const qint64 accountId = signIn.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toInteger();
    const auto t0 = Clock::now();
    if (!seed({dir.path(), database}, accountId, items))
        return 1;
    std::printf("backend %s, %d items written in %.1f s, pages of %d\n", database.isEmpty() ? "SQLite" : "PostgreSQL", items, msSince(t0) / 1000,
                pageSize);

    std::vector<double> created;
    size_t createFailures = 0;
    // Numbers go on where the seeded ones end, 50000 to 50049 by default, so no name, SKU or
    // barcode repeats. Successful creates stay in the catalogue and are part of what the searches
    // below run over.
    for (int i = 0; i < 50; ++i) {
        const auto start = Clock::now();
        auto res = client.Post("/api/items", auth, itemBody(items + i), "application/json");
        created.push_back(msSince(start));
        if (!res || res->status != 201)
            ++createFailures;
    }
    report("POST /api/items", created, createFailures, items + 50);

    // The two single-item searches look for item 12345, so they need more than 12,345 items.
    // Category 17 is given to items with i % 50 = 17, a thousand in 50,000. "shop" stands in each
    // description, and with pages of 8, page 50 has 392 matches before it. Each query starts with
    // & because pageSize already opens the query string.
    const struct {
        const char* what;
        std::string query;
    } cases[] = {
        {"list, no search", ""},
        {"search, one item (barcode part)", "&q=0000012345"},
        {"search, one item (name)", "&q=rice%20mustard%2012345"},
        {"search, ~1000 items (category)", "&q=category%2017"},
        {"search, most items, page 50", "&page=50&q=shop"},
        {"search, nothing found", "&q=zzzz"},
    };
    for (const auto& c : cases) {
        const std::string path = "/api/items?pageSize=" + std::to_string(pageSize) + c.query;
        std::vector<double> ms;
        size_t failures = 0;
        // Keeps the count from the last good answer and stays 0 if no request succeeded, so a zero
        // has to be read together with the failure count.
        long long total = 0;
        // The first five answers are dropped; as `runs` is held to at least 1, a timing is left to
        // report.
        for (int r = 0; r < runs + 5; ++r) {
            const auto start = Clock::now();
            auto res = client.Get(path.c_str(), auth);
            // Taken before the body is parsed, so the JSON work for the total stays out of the
            // timing.
            const double took = msSince(start);
            if (r < 5)
                continue; // warm-up
            ms.push_back(took);
            if (!res || res->status != 200)
                ++failures;
            else
                total = QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).object().value(QStringLiteral("pagination")).toObject().value(QStringLiteral("total")).toInteger();
        }
        report(c.what, ms, failures, total);
    }
    service.stop();
    return 0;
}
