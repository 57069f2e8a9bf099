// Item import end to end in the client: the products screen's "Import Excel/CSV" with a generated
// XLSX workbook against an in-process service over real HTTP, from the click until the last item is
// created and the list reloaded (reading, planning, one create after another). SQLite by default,
// PostgreSQL with --database URL. Widgets run offscreen.
// --direct also times the same create requests sent straight from a plain HTTP client, one after
// another, which separates the service's share from the screen's.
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
#include <vector>

namespace {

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
    // Qt picks its platform plugin while the application object is built, so this has to come
    // first.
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
    // The token has to be stored before restoreSession(), so that the session is that of the
    // account just registered. The result is awaited, for at most 10 s, because the dashboard is
    // built on this session.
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
    // The first load of the list has to be over before the runs: its time is not part of an
    // import, and the total read before each click has to be settled.
    waitFor([&] { return !screen.isLoading(); }, 10000);
    const QString file = dir.filePath(QStringLiteral("items.xlsx"));
    // Hands the screen a path in place of a file dialog. The path is the same for each run, so
    // each one writes its workbook there anew.
    screen.setFileChoosers({}, [&](QWidget*) { return file; });

    std::vector<double> ms;
    for (int run = 0; run < runs; ++run) {
        QFile::remove(file);
        if (!writeWorkbook(file, rows, run)) {
            std::fprintf(stderr, "could not write the workbook\n");
            return 1;
        }
        // Items of earlier runs stay in the catalogue: with 5000 rows the second run starts 5000
        // items above the first, so later runs import into a larger catalogue.
        const int before = screen.total();
        QElapsedTimer timer;
        timer.start();
        screen.importButton()->click();
        // waitFor() tests at once, so the click has to leave the screen working or loading;
        // otherwise the wait would end immediately and the total below would not match. Both flags
        // must clear, which takes in the reload of the list. The limit is ten minutes.
        const bool done = waitFor([&] { return !screen.isWorking() && !screen.isLoading(); }, 600000);
        const double elapsed = timer.nsecsElapsed() / 1e6;
        if (!done || !screen.errorText().isEmpty() || screen.total() != before + rows) {
            std::fprintf(stderr, "import failed: %s (%d items)\n", qPrintable(screen.errorText()), screen.total());
            return 1;
        }
        ms.push_back(elapsed);
        std::printf("run %d: %s %.0f ms\n", run + 1, qPrintable(screen.infoText()), elapsed);
    }
    if (direct) {
        // The bodies the screen sent, again, with the barcodes of another run.
        if (!writeWorkbook(file, rows, runs)) {
            std::fprintf(stderr, "could not write the workbook\n");
            return 1;
        }
        // Reading and planning are left out of the direct timing; only making the JSON and the
        // requests counts.
        const qv::catalogue::ImportPlan plan = qv::catalogue::importItems(qv::catalogue::readImportRows(file).rows);
        client.set_keep_alive(true);
        client.set_tcp_nodelay(true);
        const httplib::Headers auth = qv::bench::bearer(signIn);
        httplib::Headers deferred = auth; // as the screen sends all but the last create
        deferred.emplace("X-Quorvix-Flush", "deferred");
        QElapsedTimer timer;
        timer.start();
        // With five items, 0 to 3 carry the extra header and item 4 does not; with --flush-each
        // none carries it. A single failure ends the program, since a partial count would not
        // compare with the import.
        for (qsizetype i = 0; i < plan.items.size(); ++i) {
            const qv::catalogue::ImportItem& item = plan.items[i];
            auto r = client.Post("/api/items", i + 1 < plan.items.size() && !flushEach ? deferred : auth,
                                 QJsonDocument(item.body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
            if (!r || r->status != 201) {
                std::fprintf(stderr, "direct create failed: %s\n", r ? r->body.c_str() : "no answer");
                return 1;
            }
        }
        std::printf("the same %lld creates sent directly: %.0f ms\n", static_cast<long long>(plan.items.size()), timer.nsecsElapsed() / 1e6);
    }
    // Sorting makes the middle element the median; for an even count it is the upper of the two
    // middle values, so four runs report the third smallest.
    std::sort(ms.begin(), ms.end());
    std::printf("import of a %d-row XLSX (%lld bytes): median %.0f ms  max %.0f ms over %d runs  [%s]\n", rows,
                static_cast<long long>(QFile(file).size()), ms[ms.size() / 2], ms.back(), runs,
                database.isEmpty() ? "sqlite" : "postgres");
    return 0;
}
