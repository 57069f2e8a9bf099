// The sales register against an in-process service over real HTTP, offscreen: one account holding N
// invoices (written straight into the database, as saves store them), the register from its first
// request to the first page painted, one more page as the table scrolls to its end, a tab, and
// searches finding one document, all of them or none; then from "View" to the painted preview of a
// saved one-page document of 20 lines. SQLite (default) or PostgreSQL (--database URL, an empty
// database). --logo-kb and --signature-kb give the saved documents a logo and a signature; --data-dir
// keeps the SQLite store (an empty folder) for a look afterwards.
//   bench_register [--documents 500000] [--runs 10] [--logo-kb 0] [--signature-kb 0] [--database URL] [--data-dir DIR]
#include "BenchSupport.h"
#include "Service.h"
#include "api/invoices_store.h"
#include "db/Database.h"

#include "billing/InvoiceGateway.h"
#include "billing/InvoiceStore.h"
#include "common/Branding.h"
#include "common/RecordTable.h"
#include "sales/RegisterOverlays.h"
#include "sales/SalesDashboard.h"
#include "service/ServiceClient.h"
#include "service/TokenStore.h"
#include "session/AuthStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QPdfDocument>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>

#include <httplib.h>

#include <cstdio>
#include <functional>
#include <vector>

namespace {

// The size counts base64 characters, not decoded bytes: 64 gives 65,536 characters after the
// prefix, about 48 KiB once decoded. Zero or less gives a null string, so the document carries no
// image.
QString image(int kb) { return kb > 0 ? QStringLiteral("data:image/png;base64,") + QString(kb * 1024, QLatin1Char('A')) : QString(); }

// Builds the body of one save request. `seq` goes into the number, the client's name, the line ids
// and the serials, so no two saved documents are alike; the two image sizes are the same for each.
std::string documentBody(int seq, int logoKb, int signatureKb)
{
    QJsonArray items;
    for (int i = 0; i < 20; ++i)
        items.append(QJsonObject{{"id", QStringLiteral("l%1-%2").arg(seq).arg(i)},
                                 {"productName", QStringLiteral("Cotton kurta, size %1").arg(36 + i % 8)},
                                 {"description", QStringLiteral("Hand block print\nSerial KRT-%1-%2").arg(seq).arg(i)},
                                 {"hsnSac", "6211"}, {"unit", "PCS"}, {"taxRate", 12}, {"quantity", 1 + i % 4},
                                 {"rate", 499.5 + i * 25}, {"mrp", 650}, {"discount", 10}, {"discountType", "percent"}});
    // Padded to six digits, so 1 becomes INV-000001. main builds the same text for the request
    // path and again for the preview, so a change of width has to be made in all three places.
    const QString number = QStringLiteral("INV-%1").arg(seq, 6, 10, QLatin1Char('0'));
    const QJsonObject payload{
        {"documentType", "invoice"},
        {"company", QJsonObject{{"name", "Sharma Textiles"}, {"address", "12 Burrabazar, Kolkata 700007"},
                                {"gstin", "19ABCDE1234F1Z5"}, {"logoUrl", image(logoKb)}}},
        {"client", QJsonObject{{"name", QStringLiteral("Gupta Stores %1").arg(seq)}, {"phone", "98300 11111"},
                               {"email", "gupta@example.in"}, {"address", "Howrah, West Bengal"}}},
        {"invoice", QJsonObject{{"number", number}, {"issueDate", "2026-04-20"},
                                {"status", seq % 3 == 0 ? "Paid" : (seq % 3 == 1 ? "Sent" : "Draft")}}},
        {"payment", QJsonObject{{"taxRate", 5}, {"bankName", "HDFC Bank"}, {"accountNumber", "50100234567890"},
                                {"ifscCode", "HDFC0000123"}, {"branchName", "Burrabazar"}, {"upiId", "sharma@hdfcbank"}}},
        {"signature", QJsonObject{{"name", "R. Sharma"}, {"imageData", image(signatureKb)}}},
        {"items", items}};
    return QJsonDocument(QJsonObject{{"payload", payload}}).toJson(QJsonDocument::Compact).toStdString();
}

// Runs the event loop on this thread until `done` holds. The condition is tested before the clock,
// so one that already holds returns true without handling a single event; false means the time ran
// out.
bool waitFor(const std::function<bool()>& done, int timeoutMs = 120000)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > timeoutMs)
            return false;
        // Polls instead of sleeping: a round handles what is pending, for about 2 ms at most, and
        // then `done` is asked again, which keeps the waiting error small beside the measured
        // times.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 2);
    }
    return true;
}

// An empty `ms` prints zeros, since figures() answers zeros for none. `extra` lands right after
// the maximum, so it brings its own leading spaces.
void report(const char* what, const std::vector<double>& ms, const char* extra = "")
{
    const qv::bench::Figures f = qv::bench::figures(ms);
    std::printf("%-44s %3zu runs  p50 %8.1f ms  p99 %8.1f ms  max %8.1f ms%s\n", what, ms.size(), f.p50, f.p99, f.max, extra);
}

namespace db = qv::server::db;

// `count` invoices of three lines, oldest first a minute apart, stored as a save stores them: the
// payload, the figures beside it, the register's summary record and search text. A third paid, one
// in twenty cancelled, the rest sent or drafts; every seventh sent one part-paid.
void seed(db::Database& database, qint64 account, int count)
{
    db::Sql sql(database);
    // One transaction holds all the rows; a commit for each insert would make seeding hundreds of
    // thousands of invoices far slower.
    db::Transaction tx(sql);
    // Row n is dated start + n minutes, so the last one lies an hour before now and the documents
    // saved later through the service are newer than all of these. The count is widened first:
    // 500,000 * 60,000 is 30,000,000,000, too large for a 32-bit int.
    const qint64 start = db::nowMs() - qint64(count) * 60'000 - 3'600'000;
    for (int n = 1; n <= count; ++n) {
        // Seven digits, so row 123457 is S-0123457, the number that the search for one document
        // looks up.
        const QString number = QStringLiteral("S-%1").arg(n, 7, 10, QLatin1Char('0'));
        const QString client = QStringLiteral("Gupta Stores %1").arg(n);
        // The order of the tests decides: 60 divides by both 20 and 3 and is Cancelled, 9 is Paid,
        // 7 is Sent and 8 is a Draft.
        const QString status = n % 20 == 0 ? QStringLiteral("Cancelled")
            : n % 3 == 0                   ? QStringLiteral("Paid")
            : n % 2                        ? QStringLiteral("Sent")
                                           : QStringLiteral("Draft");
        QJsonArray lines;
        for (int l = 0; l < 3; ++l)
            lines.append(QJsonObject{{"productName", QStringLiteral("Cotton kurta, size %1").arg(36 + l)}, {"quantity", 1 + l}, {"rate", 500}, {"taxRate", 0}});
        // Agrees with the three lines above: 1, 2 and 3 pieces at 500 rupees make 3,000 rupees, or
        // 300,000 paise, with no tax. Change the lines and this figure together.
        const qint64 totalPaise = 300'000;
        // Invoice 7 is Sent and gets 100,000 paise settled; 14 is a Draft and 21 is Paid, so both
        // stay at 0 here.
        const qint64 settled = status == QLatin1String("Sent") && n % 7 == 0 ? 100'000 : 0;
        const QJsonObject payload{{"documentType", "invoice"},
                                  {"client", QJsonObject{{"name", client}, {"phone", QStringLiteral("98%1").arg(n, 8, 10, QLatin1Char('0'))}}},
                                  {"invoice", QJsonObject{{"number", number}, {"issueDate", "2026-04-20"}, {"status", status}}},
                                  {"payment", QJsonObject{{"taxRate", 0}, {"upiId", "sharma@hdfcbank"}}},
                                  {"items", lines}};
        const qint64 created = start + qint64(n) * 60'000;
        // Holds the same values as the columns inserted below, because the summary is made from
        // this row; if the two drift apart, the register shows figures that the table does not
        // hold.
        const db::Row row{{"invoice_number", number},   {"status", status},         {"total_paise", totalPaise},
                          {"client_name", client},      {"created_at", created},    {"updated_at", created},
                          {"document_type", "invoice"}, {"settled_paise", settled}, {"credited_paise", 0}};
        QByteArray summary;
        qv::server::api::invoices::appendRecordText(summary, row,
                                                    QJsonDocument(qv::server::api::invoices::summaryPayload(payload, number)).toJson(QJsonDocument::Compact));
        // The type is a literal in the SQL, so eleven values fill the other columns in the order
        // they are named. `created` is given twice, as the creation and the update time.
        sql.change(QStringLiteral("INSERT INTO invoices (account_id, invoice_number, document_type, payload, status, client_name, total_paise, settled_paise, "
                                  "summary, search_text, created_at, updated_at) VALUES (?, ?, 'invoice', ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                   {account, number, QString::fromUtf8(QJsonDocument(payload).toJson(QJsonDocument::Compact)), status, client, totalPaise, settled,
                    QString::fromUtf8(summary), qv::server::api::invoices::searchText(number, client, payload), created, created});
    }
    tx.commit();
    // After the commit, because PostgreSQL refuses VACUUM inside a transaction block. It also
    // refreshes the planner's statistics, which a bulk load leaves out of date.
    if (database.dialect() == db::Dialect::Postgres)
        sql.exec(QStringLiteral("VACUUM ANALYZE invoices"));
}

// Times `act` until `done`, then a paint of the screen, `runs` times after one warm-up run.
std::vector<double> timed(qv::SalesDashboard& screen, int runs, const std::function<void()>& act, const std::function<bool()>& done)
{
    std::vector<double> ms;
    // One turn more than `runs`: turn 0 warms the caches and is left out below, so 10 runs give 10
    // figures from 11 turns.
    for (int r = 0; r < runs + 1; ++r) {
        QElapsedTimer t;
        t.start();
        act();
        // A timeout throws away the runs already measured, and the caller sees an empty vector.
        // Zero runs give the same result, which main reports as a failure of the first
        // measurement.
        if (!waitFor(done))
            return {};
        QCoreApplication::processEvents(); // row heights are fitted on the next turn
        // Renders the whole screen into a pixmap before returning, so the cost of painting falls
        // inside the measured time.
        screen.grab();
        if (r > 0)
            ms.push_back(t.nsecsElapsed() / 1e6);
    }
    return ms;
}

} // namespace

int main(int argc, char** argv)
{
    // Has to come before QApplication, whose constructor picks the platform plugin. It replaces a
    // value already set in the environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    // Line buffered, so that each result shows as soon as it is printed even when the output goes
    // to a pipe or a file.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    qv::applyInterfaceResources(app);
    int documents = 500000, runs = 10, logoKb = 0, signatureKb = 0;
    QString database, dataDir;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        // Takes the following argument and moves `i` past it. At the end of the list it gives an
        // empty string, which toInt() turns into 0.
        const auto next = [&] { return i + 1 < args.size() ? args[++i] : QString(); };
        if (args[i] == QLatin1String("--documents"))
            documents = next().toInt();
        else if (args[i] == QLatin1String("--runs"))
            runs = next().toInt();
        else if (args[i] == QLatin1String("--logo-kb"))
            logoKb = next().toInt();
        else if (args[i] == QLatin1String("--signature-kb"))
            signatureKb = next().toInt();
        else if (args[i] == QLatin1String("--database"))
            database = next();
        else if (args[i] == QLatin1String("--data-dir"))
            dataDir = next();
        else {
            std::fprintf(stderr, "usage: bench_register [--documents N] [--runs N] [--logo-kb N] [--signature-kb N] [--database URL] [--data-dir DIR]\n");
            return 2;
        }
    }

    // Holds the token file even when the data lives elsewhere. Declared before the service, so the
    // folder is removed only after the service has been destroyed.
    QTemporaryDir dir;
    qv::server::Service service(qv::bench::serviceConfig(dataDir.isEmpty() ? dir.path() : dataDir, database));
    db::Database* store = nullptr;
    // Adds no route; the callback is used only to get hold of the service's own database. seed()
    // dereferences this pointer, so it has to be filled by then.
    service.addRoutes([&store](qv::server::http::Router&, db::Database& d) { store = &d; });
    if (!qv::bench::start(service))
        return 1;
    httplib::Client http("127.0.0.1", service.port());
    http.set_keep_alive(true);
    http.set_tcp_nodelay(true); // else each request waits out a delayed acknowledgement
    http.set_read_timeout(600);
    const QJsonObject signIn = qv::bench::registerAccount(http);
    if (signIn.isEmpty())
        return 1;
    const httplib::Headers auth = qv::bench::bearer(signIn);
    QElapsedTimer seeding;
    seeding.start();
    seed(*store, signIn.value("user").toObject().value("id").toInteger(), documents);
    const double seededS = seeding.elapsed() / 1e3;
    // The newest: saved through the service, 20 lines each, for the preview.
    constexpr int kSaved = 11;
    for (int i = 1; i <= kSaved; ++i) {
        const std::string path = QStringLiteral("/api/invoices/INV-%1").arg(i, 6, 10, QLatin1Char('0')).toStdString();
        auto res = http.Put(path.c_str(), auth, documentBody(i, logoKb, signatureKb), "application/json");
        // `res` is empty when the request itself failed, so it is tested before the status is
        // read.
        if (!res || res->status != 200) {
            std::fprintf(stderr, "saving document %d failed\n", i);
            return 1;
        }
    }
    const int total = documents + kSaved;
    // Asked for only to print its size in the heading; a failed request prints 0.0 and does not
    // stop the run.
    auto page = http.Get("/api/invoices?type=invoice&view=summary&page=1&pageSize=100", auth);
    std::printf("backend %s, %d invoices in one account (seeded in %.1f s), %d of them saved with 20 lines (logo %d KiB, signature %d KiB); "
                "a register page of 100: %.1f KB\n",
                database.isEmpty() ? "SQLite" : "PostgreSQL", total, seededS, kSaved, logoKb, signatureKb,
                page ? static_cast<double>(page->body.size()) / 1e3 : 0.0);

    qv::FileTokenStore tokens(dir.filePath(qv::TokenStore::key()));
    // The token has to be stored before restoreSession() below, which signs the screen's session
    // in from it without a login.
    tokens.storeToken(signIn.value("token").toString());
    qv::ServiceClient client(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(service.port())), tokens);
    qv::AuthStore session(tokens);
    session.restoreSession();
    qv::ServiceInvoiceGateway gateway;
    qv::InvoiceStore invoiceStore(&gateway);
    if (!waitFor([&] { return session.isAuthenticated(); }, 10000)) {
        std::fprintf(stderr, "the session did not restore\n");
        return 1;
    }

    // The context carries plain pointers to the session and the invoice store. Both are declared
    // earlier, so they outlive the screen.
    qv::SalesDashboard screen(qv::ViewContext{&session, &invoiceStore});
    screen.setActiveScreen(QStringLiteral("sales"));
    screen.setDocumentType(QStringLiteral("invoice"));
    screen.resize(1280, 800);
    screen.show();
    // Tells only that loading has ended, not that it succeeded, so the row counts and the error
    // text are checked after the first measurement.
    const auto loaded = [&] { return !screen.isLoading(); };
    const auto load = [&] { screen.load(); };

    const std::vector<double> opened = timed(screen, runs, load, loaded);
    // Proves that the times belong to a full page over the whole account. With the 11 saved
    // documents added, fewer than 89 seeded ones cannot fill a page of 100, and the program stops
    // here.
    if (opened.empty() || screen.list().size() != 100 || screen.matchingCount() != total) {
        std::fprintf(stderr, "the register holds %d of %lld rows, not 100 of %d: %s\n", screen.list().size(), static_cast<long long>(screen.matchingCount()),
                     total, qPrintable(screen.errorText()));
        return 1;
    }
    report("register: request to first page painted", opened);

    QScrollBar* bar = screen.table()->view()->verticalScrollBar();
    // Shared by the two lambdas below: the action notes the length of the list, and the wait ends
    // once it has grown past that or an error shows. Each turn uses up a further page, so the
    // account needs enough documents for all of them; once the list is complete, nothing grows and
    // the wait lasts its full 120 seconds.
    int before = 0;
    const std::vector<double> scrolled = timed(
        screen, runs,
        [&] {
            before = screen.list().size();
            // The maximum is read afresh each turn, because the rows added by the turn before have
            // moved it.
            bar->setValue(bar->maximum());
        },
        [&] { return screen.list().size() > before || !screen.errorText().isEmpty(); });
    if (scrolled.empty() || !screen.errorText().isEmpty()) {
        std::fprintf(stderr, "scrolling fetched no page: %s\n", qPrintable(screen.errorText()));
        return 1;
    }
    report("scroll to the end: next page painted", scrolled);

    // Flipped on every turn, so no turn picks the filter already chosen. The warm-up takes Paid;
    // of 10 timed runs, five load All and five load Paid.
    bool paid = false;
    report("tab (Paid, All in turn) to painted",
           timed(
               screen, runs, [&] { screen.setFilter((paid = !paid) ? "paid" : "all"); }, loaded));
    // An even number of runs ends on Paid, so the filter is put back; otherwise the searches would
    // count paid invoices only.
    screen.setFilter(QStringLiteral("all"));
    waitFor(loaded);
    // "gupta" is in the client name of the seeded and the saved documents alike. The number exists
    // only when at least 123,457 invoices were seeded.
    const std::pair<const char*, QString> searches[] = {{"search finding one (a number)", QStringLiteral("s-0123457")},
                                                        {"search finding all (\"gupta\")", QStringLiteral("gupta")},
                                                        {"search finding none", QStringLiteral("zzzq")}};
    for (const auto& [what, needle] : searches) {
        // From the request (the 250 ms quiet period after the last key aside) to the painted page.
        const std::vector<double> ms = timed(
            screen, runs,
            [&] {
                screen.searchField()->setText(needle);
                screen.load();
            },
            loaded);
        char extra[64];
        // The count is what the last turn left on the screen, and shows whether the search found
        // one document, all or none.
        std::snprintf(extra, sizeof extra, "  (%lld found)", static_cast<long long>(screen.matchingCount()));
        report(what, ms, extra);
    }
    screen.searchField()->clear();
    screen.load();
    waitFor(loaded);

    std::vector<double> previews;
    // Each turn opens a different saved document. The 11 of them allow one warm-up and ten timed
    // runs, so --runs 50 still gives ten figures here, while --runs 3 gives three.
    for (int r = 0; r < std::min(runs, kSaved - 1) + 1; ++r) {
        QElapsedTimer t;
        t.start();
        screen.viewDocument(QStringLiteral("INV-%1").arg(r + 1, 6, 10, QLatin1Char('0')));
        qv::PreviewModal* preview = screen.preview();
        if (!waitFor([&] { return preview->pdfDocument()->status() == QPdfDocument::Status::Ready || !screen.errorText().isEmpty(); }))
            return 1;
        screen.grab();
        if (r > 0)
            previews.push_back(t.nsecsElapsed() / 1e6);
        // Closed after the time is taken, so closing is not counted and the next turn opens its
        // document anew.
        preview->requestClose();
    }
    report("preview: View to painted PDF (1 page)", previews);
    // Judged by the median at whatever size was seeded, so the verdict answers the target only at
    // 500,000 documents. A miss is printed but leaves the exit code at 0.
    const double p50 = qv::bench::figures(opened).p50;
    std::printf("target: the register opens (first page painted) in at most 1500 ms at 500,000 documents; measured p50 %.1f ms at %d: %s\n", p50, total,
                p50 <= 1500 ? "met" : "missed");
    service.stop();
    return 0;
}
