// Item import end to end in the client: the products screen's "Import Excel/CSV" with a generated
// XLSX workbook against an in-process service over real HTTP, from the click until the last item is
// created and the list reloaded (reading, planning, the creates). SQLite by default, PostgreSQL with
// --database URL. Widgets run offscreen.
// --direct also times, in each run, the same create requests sent straight from a plain HTTP client,
// one after another (the wire cost), and prints the import's cost per row over it with the target.
// The two alternate which goes first; each run has a workbook of its own (fresh barcodes).
//   bench_item_import [--rows 5000] [--runs 1] [--direct [--flush-each]] [--database postgresql://…]
#include "BenchSupport.h"
#include "Service.h"
#include "catalogue/ItemImport.h"
#include "catalogue/ProductsDashboard.h"
#include "service/ServiceClient.h"
#include "service/TokenStore.h"
#include "session/AuthStore.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPushButton>
#include <QTemporaryDir>
#include <QEventLoop>
#include <QTimer>

#include <httplib.h>
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <string>
#include <vector>

namespace {

constexpr double kTarget = 1.3; // the import's cost per row, at most this many times the wire's

// CPU time of the calling thread, in ms.
double threadCpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

std::string spread(std::vector<double> v, const char* format)
{
    std::sort(v.begin(), v.end());
    char text[64] = "";
    if (!v.empty())
        std::snprintf(text, sizeof text, format, v.front(), v.back());
    return text;
}

// Runs the event loop as the program does until `done` holds or `ms` pass; returns whether it held.
template <typename Done>
bool waitFor(Done done, int ms)
{
    // The condition is tested every 20 ms on this thread, between the events that make it come
    // true, so a measured wait can run about 20 ms over. The time limit is tied to `loop` and is
    // dropped with it when the condition holds first.
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    poll.start(20);
    // Testing first saves a poll interval when the condition already holds. The test after the
    // loop makes a timeout return false, unless the condition came true at the last moment.
    if (!done())
        loop.exec();
    return done();
}

bool addEntry(zipFile zip, const char* name, const QByteArray& bytes)
{
    zip_fileinfo info{};
    if (zipOpenNewFileInZip(zip, name, &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED, Z_DEFAULT_COMPRESSION) != ZIP_OK)
        return false;
    const bool ok = zipWriteInFileInZip(zip, bytes.constData(), unsigned(bytes.size())) == ZIP_OK;
    // Closing stands to the left of && so that it also runs after a failed write; the result is
    // true only if both succeeded.
    return zipCloseFileInZip(zip) == ZIP_OK && ok;
}

// The text sits in the cell itself, so the workbook needs no shared string table. Escaping keeps
// characters such as & and < from breaking the XML, and passing both values to one arg() call
// keeps a % in the text from being taken as a place marker.
QByteArray inlineCell(const QString& ref, const QString& text)
{
    return QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>").arg(ref, text.toHtmlEscaped()).toUtf8();
}

// Without a t attribute the cell is a number, so `number` has to be plain digits with a point for
// decimals; it goes in unescaped.
QByteArray numberCell(const QString& ref, const QString& number)
{
    return QStringLiteral("<c r=\"%1\"><v>%2</v></c>").arg(ref, number).toUtf8();
}

// A workbook of `rows` items: names, SKUs, prices, GST, 13-digit barcodes (numbers, unique per
// `run`) on every other row, quantities, categories, descriptions and a flag.
bool writeWorkbook(const QString& path, int rows, int run)
{
    QByteArray sheet = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>";
    const QStringList heads{"Item Name", "SKU", "Price", "GST %", "Barcode", "Qty", "Category", "Description", "InventoryTracking"};
    sheet += "<row r=\"1\">";
    for (int c = 0; c < heads.size(); ++c)
        sheet += inlineCell(QChar('A' + c) + QStringLiteral("1"), heads[c]);
    sheet += "</row>";
    for (int i = 0; i < rows; ++i) {
        // Sheet rows count from 1 and the heads take row 1, so item 0 is written to row 2.
        const QString r = QString::number(i + 2);
        sheet += "<row r=\"" + r.toUtf8() + "\">";
        // Item 399 becomes "Steel Glass 499 ml, pack of 4". Names repeat every 1200 rows, while
        // the SKU differs for each row of a workbook.
        sheet += inlineCell("A" + r, QStringLiteral("Steel Glass %1 ml, pack of %2").arg(100 + i % 400).arg(1 + i % 12));
        sheet += inlineCell("B" + r, QStringLiteral("SG-%1").arg(i));
        sheet += numberCell("C" + r, QString::number(99.5 + i % 300));
        sheet += numberCell("D" + r, i % 2 ? "18" : "5");
        // Run 1, item 4 gets 8900001000004. Each run has a block of a million barcodes, so runs do
        // not overlap as long as a workbook has at most 1,000,000 rows. Rows with odd `i` leave
        // out cell E altogether, which puts a gap between D and F.
        if (i % 2 == 0)
            sheet += numberCell("E" + r, QString::number(8900000000000LL + qint64(run) * 1000000 + i));
        sheet += numberCell("F" + r, QString::number(i % 50));
        sheet += inlineCell("G" + r, QStringLiteral("Kitchen %1").arg(i % 20));
        sheet += inlineCell("H" + r, QStringLiteral("Food-grade steel, dishwasher safe"));
        sheet += inlineCell("I" + r, i % 3 ? "yes" : "no");
        sheet += "</row>";
    }
    sheet += "</sheetData></worksheet>";
    zipFile zip = zipOpen64(QFile::encodeName(path).constData(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    // A reader finds the sheet by following the parts: _rels/.rels names xl/workbook.xml, whose
    // rId1 leads through its own .rels file to worksheets/sheet1.xml, relative to xl/. Ids and
    // targets have to match across these strings. After one failure the remaining entries are
    // skipped.
    bool ok = addEntry(zip, "[Content_Types].xml",
                       "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/></Types>");
    ok = ok && addEntry(zip, "_rels/.rels",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>");
    ok = ok && addEntry(zip, "xl/workbook.xml",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><workbook xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
                        "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><sheets><sheet name=\"Items\" sheetId=\"1\" r:id=\"rId1\"/></sheets></workbook>");
    ok = ok && addEntry(zip, "xl/_rels/workbook.xml.rels",
                        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Relationships xmlns=\"http://schemas.openxmlformats.org/package/2006/relationships\">"
                        "<Relationship Id=\"rId1\" Type=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet\" Target=\"worksheets/sheet1.xml\"/></Relationships>");
    ok = ok && addEntry(zip, "xl/worksheets/sheet1.xml", sheet);
    // zipClose runs whatever `ok` says, since it also releases the handle and the file.
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rows = 5000;
    int runs = 1;
    bool direct = false;
    bool flushEach = false; // direct creates flushed one by one, to show what a flush per item costs
    QString database;
    const QStringList args = app.arguments();
    for (qsizetype i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--rows") && i + 1 < args.size())
            rows = args[++i].toInt();
        else if (args[i] == QLatin1String("--runs") && i + 1 < args.size())
            runs = args[++i].toInt();
        else if (args[i] == QLatin1String("--database") && i + 1 < args.size())
            database = args[++i];
        else if (args[i] == QLatin1String("--direct"))
            direct = true;
        else if (args[i] == QLatin1String("--flush-each"))
            flushEach = true;
        else {
            std::fprintf(stderr, "usage: bench_item_import [--rows N] [--runs N] [--direct [--flush-each]] [--database URL]\n");
            return 2;
        }
    }

    QTemporaryDir dir;
    qv::server::Service service(qv::bench::serviceConfig(dir.path(), database));
    if (!qv::bench::start(service))
        return 1;
    httplib::Client client("127.0.0.1", service.port());
    const QJsonObject signIn = qv::bench::registerAccount(client);
    if (signIn.isEmpty())
        return 1;
    qv::FileTokenStore tokens(dir.filePath(QStringLiteral("token")));
    tokens.storeToken(signIn.value(QStringLiteral("token")).toString());
    qv::ServiceClient serviceClient(QUrl(service.baseUrl()), tokens);
    qv::AuthStore session(tokens);
    session.restoreSession();
    if (!waitFor([&] { return session.isAuthenticated(); }, 10000)) {
        std::fprintf(stderr, "no session\n");
        return 1;
    }
    qv::ProductsDashboard screen(&session);
    screen.setActiveScreen(QStringLiteral("products"));
    screen.resize(1280, 800);
    screen.show();
    waitFor([&] { return !screen.isLoading(); }, 10000);
    const QString file = dir.filePath(QStringLiteral("items.xlsx"));
    screen.setFileChoosers({}, [&](QWidget*) { return file; });

    const httplib::Headers auth = qv::bench::bearer(signIn);
    httplib::Headers deferred = auth; // as the screen sends all but the last create
    deferred.emplace("X-Quorvix-Flush", "deferred");
    client.set_keep_alive(true);
    client.set_tcp_nodelay(true);

    std::vector<double> cpuMs; // of the program's (GUI) thread during each import
    // The screen's import of a new workbook; its time in ms, or a negative number when it failed.
    auto viaScreen = [&](int workbook, int count) -> double {
        QFile::remove(file);
        if (!writeWorkbook(file, count, workbook)) {
            std::fprintf(stderr, "could not write the workbook\n");
            return -1;
        }
        screen.load(); // the list as it stands, creates sent directly included
        waitFor([&] { return !screen.isLoading(); }, 10000);
        const int before = screen.total();
        const double cpuBefore = threadCpuMs();
        QElapsedTimer timer;
        timer.start();
        screen.importButton()->click();
        const bool done = waitFor([&] { return !screen.isWorking() && !screen.isLoading(); }, 600000);
        const double elapsed = timer.nsecsElapsed() / 1e6;
        cpuMs.push_back(threadCpuMs() - cpuBefore);
        if (!done || !screen.errorText().isEmpty() || screen.total() != before + count) {
            std::fprintf(stderr, "import failed: %s (%d items)\n", qPrintable(screen.errorText()), screen.total());
            return -1;
        }
        return elapsed;
    };
    // The bodies the screen sends for a new workbook, sent one after another on one kept-alive connection.
    auto viaWire = [&](int workbook, int count) -> double {
        QFile::remove(file);
        if (!writeWorkbook(file, count, workbook)) {
            std::fprintf(stderr, "could not write the workbook\n");
            return -1;
        }
        const qv::catalogue::ImportPlan plan = qv::catalogue::importItems(qv::catalogue::readImportRows(file).rows);
        std::vector<std::string> bodies;
        for (const qv::catalogue::ImportItem& item : plan.items) {
            QJsonObject body = item.body;
            body.insert(QStringLiteral("stockNote"), QStringLiteral("Import"));
            bodies.push_back(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString());
        }
        QElapsedTimer timer;
        timer.start();
        for (size_t i = 0; i < bodies.size(); ++i) {
            auto r = client.Post("/api/items", i + 1 < bodies.size() && !flushEach ? deferred : auth, bodies[i], "application/json");
            if (!r || r->status != 201) {
                std::fprintf(stderr, "direct create failed: %s\n", r ? r->body.c_str() : "no answer");
                return -1;
            }
        }
        return timer.nsecsElapsed() / 1e6;
    };

    // Both ways once, untimed, so that neither pays alone for what the first requests set up.
    const int warmUp = std::min(rows, 500);
    if (viaScreen(1000, warmUp) < 0 || (direct && viaWire(1001, warmUp) < 0))
        return 1;
    cpuMs.clear();

    std::vector<double> screenMs;
    std::vector<double> directMs;
    std::vector<double> ratios;
    for (int run = 0; run < runs; ++run) {
        double viaMs = 0;
        double wireMs = 0;
        const bool directFirst = direct && run % 2 == 1;
        if (directFirst && (wireMs = viaWire(2 * run + 1, rows)) < 0)
            return 1;
        if ((viaMs = viaScreen(2 * run, rows)) < 0)
            return 1;
        if (direct && !directFirst && (wireMs = viaWire(2 * run + 1, rows)) < 0)
            return 1;
        screenMs.push_back(viaMs);
        std::printf("run %d: %s %.0f ms (%.3f ms/row, GUI thread CPU %.3f ms/row)", run + 1, qPrintable(screen.infoText()), viaMs,
                    viaMs / rows, cpuMs.back() / rows);
        if (direct) {
            directMs.push_back(wireMs);
            ratios.push_back(viaMs / wireMs);
            std::printf("; the same creates sent directly %.0f ms (%.3f ms/row): %.2fx", wireMs, wireMs / rows, viaMs / wireMs);
        }
        std::printf("\n");
    }

    // The screen's work before the first create, on the last workbook.
    QElapsedTimer phase;
    phase.start();
    const qv::catalogue::ImportRows read = qv::catalogue::readImportRows(file);
    const double readMs = phase.nsecsElapsed() / 1e6;
    phase.restart();
    const qv::catalogue::ImportPlan plan = qv::catalogue::importItems(read.rows);
    const double planMs = phase.nsecsElapsed() / 1e6;

    const char* db = database.isEmpty() ? "sqlite" : "postgres";
    std::printf("import of a %d-row XLSX (%lld bytes) [%s], %d runs: median %.0f ms %s, %.3f ms/row"
                " (reading the workbook %.0f ms, planning %.0f ms of it; GUI thread CPU %.3f ms/row)\n",
                rows, static_cast<long long>(QFile(file).size()), db, runs, median(screenMs), spread(screenMs, "[%.0f-%.0f]").c_str(),
                median(screenMs) / rows, readMs, planMs, median(cpuMs) / rows);
    if (direct) {
        const double ratio = median(ratios);
        std::printf("the same %lld creates sent directly: median %.0f ms %s, %.3f ms/row\n"
                    "import over the wire: median %.2fx %s, target at most %.1fx: %s\n",
                    static_cast<long long>(plan.items.size()), median(directMs), spread(directMs, "[%.0f-%.0f]").c_str(),
                    median(directMs) / rows, ratio, spread(ratios, "[%.2f-%.2f]").c_str(), kTarget,
                    ratio <= kTarget ? "met" : "NOT met");
    }
    return 0;
}
