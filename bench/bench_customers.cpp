// The parties list over real HTTP with 100,000 parties (80% customers, 20% vendors) in one account: a
// page of 4 with a search (several kinds) and without, on SQLite (default) or PostgreSQL
// (--database URL). The parties are written straight into the service's database, search text
// included, in one transaction.
//   bench_customers [--parties 100000] [--runs 200] [--database postgresql://…]
#include "BenchSupport.h"
#include "Service.h"
#include "api/ListResource.h"
#include "db/Database.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QUrl>

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
namespace db = qv::server::db;

struct Options {
    int parties = 100'000;
    int runs = 200;
    QString database;
};

// Each option takes the argument after it. An option standing last without a value falls through
// to the refusal, and so does an unknown word. Text that is no number becomes 0 and is refused by
// the final check.
bool parse(const QStringList& args, Options& o)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--parties") && i + 1 < args.size())
            o.parties = args[++i].toInt();
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            o.runs = args[++i].toInt();
        else if (args[i] == QLatin1String("--database") && i + 1 < args.size())
            o.database = args[++i];
        else
            return false;
    }
    return o.parties > 0 && o.runs > 0;
}

// Party i: a name from 20 first names, 15 surnames and 10 kinds of business, a 10-digit phone, an
// e-mail and a GSTIN, all spread by multiplicative hashing.
QStringList partyTexts(int i)
{
    static const char* const first[] = {"Aarav", "Vivaan", "Aditya", "Kiran", "Ganesh", "Priya", "Ananya", "Rohan", "Sneha", "Rahul",
                                        "Meera", "Arjun", "Kavya", "Ishaan", "Pooja", "Vikram", "Neha", "Suresh", "Lakshmi", "Manoj"};
    static const char* const last[] = {"Sharma", "Mehra", "Gupta", "Patel", "Reddy", "Iyer", "Nair", "Singh",
                                       "Kumar", "Das", "Joshi", "Rao", "Bose", "Khan", "Verma"};
    static const char* const kind[] = {"Traders", "Stores", "Enterprises", "Textiles", "Foods", "Agencies", "& Sons", "Industries", "Mart", "Distributors"};
    // Worked in 64 bits, where the product of a positive int and this factor fits. The remainder
    // by 20, then the quotients by 20 and by 300, pick the three words independently, giving 3,000
    // combinations. For i = 1, h is 2654435761: the indexes are 1, 3 and 9, and the name becomes
    // "Vivaan Patel Distributors 1". The number at the end keeps names distinct.
    const quint64 h = quint64(i) * 2654435761u;
    const QString name = QStringLiteral("%1 %2 %3 %4").arg(QLatin1String(first[h % 20]), QLatin1String(last[(h / 20) % 15]),
                                                          QLatin1String(kind[(h / 300) % 10]))
                             .arg(i);
    // A leading 9 and a remainder padded to nine digits, so the phone has ten digits even when the
    // remainder is small.
    const QString phone = QStringLiteral("9%1").arg((h * 40503u) % 1'000'000'000u, 9, 10, QLatin1Char('0'));
    const QString email = QStringLiteral("%1.%2@example.in").arg(QLatin1String(first[h % 20]).toString().toLower()).arg(i);
    // Fifteen characters: two digits from 10 to 36, the fixed letters, four digits from 1000 to
    // 9999, "F1Z" and one digit. The fixed ABCDE before varying digits is what the "abcde4321"
    // search aims at.
    const QString gstin = QStringLiteral("%1ABCDE%2F1Z%3").arg(10 + i % 27).arg(1000 + (h / 7) % 9000, 4, 10, QLatin1Char('0')).arg(i % 9);
    return {name, phone, email, gstin};
}

// Writes the parties past the HTTP interface, so each row must carry its own search text, made by
// the service's searchText from the same four strings. All rows share one timestamp.
void seed(db::Database& database, qint64 accountId, int parties)
{
    db::Sql sql(database);
    db::Transaction tx(sql);
    const qint64 now = db::nowMs();
    for (int i = 1; i <= parties; ++i) {
        const QStringList t = partyTexts(i);
        // Numbers divisible by 5 become vendors: of 100,000 parties, 20,000 are vendors and 80,000
        // customers.
        sql.change(QStringLiteral("INSERT INTO customers (account_id, full_name, party_type, phone, email, gstin, search_text, created_at, updated_at) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {accountId, t[0], i % 5 == 0 ? QStringLiteral("vendor") : QStringLiteral("customer"), t[1], t[2], t[3],
                    qv::server::api::searchText(t), now, now});
    }
    tx.commit();
    // Comes after the commit because PostgreSQL refuses VACUUM inside a transaction.
    if (database.dialect() == db::Dialect::Postgres)
        sql.exec(QStringLiteral("VACUUM ANALYZE customers")); // what autovacuum does after a bulk load
}

struct Figures {
    double p50 = 0, p99 = 0, max = 0;
    size_t failures = 0;
    // Stays -1 when no measured request succeeded, which tells that case from a search with 0
    // matches.
    qint64 total = -1;
};

// Sends runs + 5 requests one after another on the same client. The first five warm up the service
// and leave no times, but their failures are counted: with 200 runs, 205 requests go out and up to
// 205 can fail.
Figures measure(httplib::Client& client, const httplib::Headers& auth, const std::string& path, int runs)
{
    Figures f;
    std::vector<double> ms;
    for (int r = 0; r < runs + 5; ++r) {
        const auto t0 = Clock::now();
        auto res = client.Get(path, auth);
        // Read before the status check and the JSON parsing, so the client's own work on the body
        // stays out of the figure.
        const double took = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (!res || res->status != 200) {
            ++f.failures;
            continue;
        }
        if (r < 5)
            continue; // warm-up
        ms.push_back(took);
        // Overwritten by each measured answer, so the last one is reported. The path is the same
        // throughout and nothing is written meanwhile.
        f.total = QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).object().value(QStringLiteral("pagination")).toObject().value(QStringLiteral("total")).toInteger();
    }
    const qv::bench::Figures times = qv::bench::figures(ms);
    f.p50 = times.p50;
    f.p99 = times.p99;
    f.max = times.max;
    return f;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    if (!parse(app.arguments(), o)) {
        std::fprintf(stderr, "usage: bench_customers [--parties N] [--runs N] [--database URL]\n");
        return 2;
    }
    // Declared before the service, so it is destroyed after it: the directory must outlast
    // whatever the service keeps there.
    QTemporaryDir dir;
    qv::server::Service service(qv::bench::serviceConfig(dir.path(), o.database));
    db::Database* database = nullptr;
    // Adds no route. The callback is there to get hold of the service's own database, which seed()
    // writes to directly; the pointer must not be used after the service is gone.
    service.addRoutes([&database](qv::server::http::Router&, db::Database& d) { database = &d; });
    if (!qv::bench::start(service))
        return 1;
    httplib::Client client("127.0.0.1", service.port());
    // Without this, small packets could be held back while waiting for an acknowledgement, and
    // that delay would show up in the times.
    client.set_tcp_nodelay(true);
    // Requests reuse one connection, so the figures don't contain a new TCP handshake each time.
    client.set_keep_alive(true);
    const QJsonObject signIn = qv::bench::registerAccount(client);
    if (signIn.isEmpty())
        return 1;
    const httplib::Headers auth = qv::bench::bearer(signIn);

    const auto t0 = Clock::now();
    // The id comes from the registration's answer, so the seeded rows belong to the same account
    // that the bearer headers sign in.
    seed(*database, signIn.value(QStringLiteral("user")).toObject().value(QStringLiteral("id")).toInteger(), o.parties);
    std::printf("backend %s, %d parties in one account, seeded in %.1f s\n", o.database.isEmpty() ? "SQLite" : "PostgreSQL", o.parties,
                std::chrono::duration<double>(Clock::now() - t0).count());

    // Each pair is a label for the report and the text to search. They run from two full words
    // down to a single letter and an empty text, so both narrow and very wide matches are timed.
    const char* const searches[][2] = {
        {"name of a party", "kiran mehra"}, {"name and kind", "mehra traders"}, {"phone digits", "12345"},
        {"GSTIN part", "abcde4321"},        {"common 3 letters", "sha"},        {"no match", "zzzz"},
        {"2 letters", "ra"},                {"1 letter", "k"},                  {"no search", ""},
    };
    for (const auto& [what, q] : searches) {
        // Encoded because of the spaces: "kiran mehra" travels as "kiran%20mehra". The type filter
        // leaves the seeded vendors out of the matches.
        const std::string path = "/api/customers?page=1&pageSize=4&q=" + QUrl::toPercentEncoding(QString::fromUtf8(q)).toStdString() + "&type=customer";
        const Figures f = measure(client, auth, path, o.runs);
        std::printf("page of 4, %-17s %-14s %4d requests  p50 %6.2f ms  p99 %6.2f ms  max %6.2f ms  matches %6lld  failures %zu\n", what,
                    (QByteArray("\"") + q + "\"").constData(), o.runs, f.p50, f.p99, f.max, static_cast<long long>(f.total), f.failures);
    }
    // Writes keep the in-memory search texts current: the first search after each one, for a word
    // of the changed party (which must be found) and for common letters.
    const std::string sought = "/api/customers?page=1&pageSize=4&q=bench%20party&type=customer";
    const std::string common = "/api/customers?page=1&pageSize=4&q=sha&type=customer";
    // Runs 20 rounds of one write followed by one timed search; the write itself is outside the
    // timing. write(r) returns the total the search must report, 0 when the total isn't checked,
    // or a negative number when the write failed and the round is skipped. Failed rounds leave no
    // time, so the printed request count falls below 20.
    auto firstAfter = [&](const char* what, const std::string& path, auto write) {
        std::vector<double> ms;
        size_t wrong = 0;
        for (int r = 0; r < 20; ++r) {
            const qint64 expected = write(r);
            if (expected < 0)
                continue;
            const auto t1 = Clock::now();
            const auto res = client.Get(path, auth);
            if (!res || res->status != 200)
                continue;
            ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t1).count());
            const qint64 total = QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).object().value(QStringLiteral("pagination"))
                                     .toObject().value(QStringLiteral("total")).toInteger();
            if (expected > 0 && total != expected)
                ++wrong;
        }
        const qv::bench::Figures f = qv::bench::figures(ms);
        std::printf("first search after %-26s %4zu requests  p50 %6.2f ms  p99 %6.2f ms  max %6.2f ms  wrong totals %zu (target p50 <= 20 ms)\n",
                    what, ms.size(), f.p50, f.p99, f.max, wrong);
    };
    std::vector<qint64> created;
    // Creates one party and returns how many have been created so far. That is the total expected
    // for "bench party", since no seeded name contains those words: the first call gives 1, the
    // twentieth 20.
    auto create = [&](int r) -> qint64 {
        const std::string body = R"({"fullName":"Bench Party )" + std::to_string(r) + R"(","partyType":"customer"})";
        const auto res = client.Post("/api/customers", auth, body, "application/json");
        if (!res || res->status != 201)
            return -1;
        created.push_back(QJsonDocument::fromJson(QByteArray::fromStdString(res->body)).object().value(QStringLiteral("customer"))
                              .toObject().value(QStringLiteral("id")).toInteger());
        return qint64(created.size());
    };
    firstAfter("a new party (its name)", sought, create);
    // Numbers from 100 keep these names apart from the first batch. Success is turned into 0
    // because the number of parties matching "sha" depends on the seeding, so only the time
    // matters here.
    firstAfter("a new party (\"sha\")", common, [&](int r) { return create(100 + r) < 0 ? -1 : 0; });
    firstAfter("a renamed party (its name)", sought, [&](int r) -> qint64 {
        const std::string body = R"({"fullName":"Renamed )" + std::to_string(r) + R"(","partyType":"customer"})";
        const auto res = client.Put("/api/customers/" + std::to_string(created[size_t(r)]), auth, body, "application/json");
        // Each renaming takes one party out of the "bench party" matches. With 40 parties created,
        // round 0 expects 39 and round 19 expects 20.
        return res && res->status == 200 ? qint64(created.size()) - r - 1 : -1;
    });
    service.stop();
    return 0;
}
