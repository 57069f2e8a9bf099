// Billing documents through an in-process service over real HTTP: PUT of a 20-line document (new
// numbers, then replacing saved ones), GET of the whole list and of the register's summary list
// (sequential, then from --clients concurrent clients), on SQLite (default) or PostgreSQL
// (--database URL). --image-kb N adds a logo and a signature of N KiB each as data URLs, as documents
// printed with images carry them; --logo-kb / --signature-kb set them apart. --summary-only saves
// each document once and measures only the summary list (the whole list of thousands of documents
// with images runs to gigabytes).
//   bench_invoices [--documents 500] [--runs 50] [--image-kb 0] [--logo-kb N] [--signature-kb N]
//                  [--clients 8] [--summary-only] [--database postgresql://…]
#include "BenchSupport.h"
#include "Service.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <httplib.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Failed requests are in `ms` as well as in `failures`, because the callers time a request before
// they look at its status; the percentiles therefore include them. `extra` follows the failure
// count directly, so it has to bring its own leading spaces.
void report(const char* what, const std::vector<double>& ms, size_t failures, const char* extra = "")
{
    const qv::bench::Figures f = qv::bench::figures(ms);
    std::printf("%-40s %5zu requests  p50 %7.2f ms  p99 %7.2f ms  max %7.2f ms  failures %zu%s\n", what, ms.size(), f.p50, f.p99,
                f.max, failures, extra);
}

// The size counts characters of the encoded text, not bytes of a decoded picture: 100 KiB gives
// the 22-character prefix plus 102,400 fill characters. Zero or less gives an empty string, which
// leaves the field in the document without an image.
QString image(int kb, char fill) { return kb > 0 ? QStringLiteral("data:image/png;base64,") + QString(kb * 1024, QLatin1Char(fill)) : QString(); }

// The same arguments give the same document, so sending it twice replaces a saved document with
// equal content. `seq` varies the line ids, the serials and the client name.
QJsonObject document(const QString& number, int seq, int logoKb, int signatureKb)
{
    const QString logo = image(logoKb, 'A');
    const QString signature = image(signatureKb, 'S');
    QJsonArray items;
    for (int i = 0; i < 20; ++i) {
        items.append(QJsonObject{
            {QStringLiteral("id"), QStringLiteral("l%1x%2").arg(seq, 4, 36, QLatin1Char('0')).arg(i, 2, 36, QLatin1Char('0'))},
            {QStringLiteral("productName"), QStringLiteral("Cotton kurta, size %1").arg(36 + i % 8)},
            {QStringLiteral("description"), QStringLiteral("Hand block print\nSerial KRT-%1-%2").arg(seq).arg(i)},
            {QStringLiteral("hsnSac"), QStringLiteral("6211")},
            {QStringLiteral("unit"), QStringLiteral("PCS")},
            {QStringLiteral("taxRate"), i % 3 == 0 ? QJsonValue(12) : QJsonValue(QJsonValue::Null)},
            {QStringLiteral("quantity"), 1 + i % 4},
            {QStringLiteral("rate"), 499.5 + i * 25},
            {QStringLiteral("mrp"), 650},
            {QStringLiteral("cost"), 310},
            {QStringLiteral("discount"), 10},
            {QStringLiteral("discountType"), QStringLiteral("percent")},
            {QStringLiteral("barcode"), QStringLiteral("89012345%1").arg(i, 5, 10, QLatin1Char('0'))},
            {QStringLiteral("customFields"), QJsonArray{QJsonObject{{QStringLiteral("label"), QStringLiteral("Colour")}, {QStringLiteral("value"), QStringLiteral("Indigo")}}}},
        });
    }
    return QJsonObject{
        {QStringLiteral("company"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Sharma Textiles")}, {QStringLiteral("email"), QStringLiteral("accounts@sharmatextiles.in")},
                                                {QStringLiteral("phone"), QStringLiteral("+91 98300 12345")}, {QStringLiteral("address"), QStringLiteral("12 Burrabazar, Kolkata 700007")},
                                                {QStringLiteral("gstin"), QStringLiteral("19ABCDE1234F1Z5")}, {QStringLiteral("logoUrl"), logo}}},
        {QStringLiteral("documentType"), QStringLiteral("invoice")},
        {QStringLiteral("client"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Gupta Stores %1").arg(seq)}, {QStringLiteral("email"), QStringLiteral("gupta@example.in")},
                                               {QStringLiteral("phone"), QStringLiteral("98300 11111")}, {QStringLiteral("address"), QStringLiteral("Howrah, West Bengal")}}},
        {QStringLiteral("invoice"), QJsonObject{{QStringLiteral("number"), number}, {QStringLiteral("issueDate"), QStringLiteral("2026-04-20")},
                                                {QStringLiteral("dueDate"), QStringLiteral("2026-05-04")}, {QStringLiteral("status"), QStringLiteral("Sent")}}},
        {QStringLiteral("payment"), QJsonObject{{QStringLiteral("currency"), QStringLiteral("INR")}, {QStringLiteral("taxRate"), 5}, {QStringLiteral("discount"), 150},
                                                {QStringLiteral("bankAccountId"), 3}, {QStringLiteral("accountName"), QStringLiteral("Sharma Textiles")},
                                                {QStringLiteral("accountNumber"), QStringLiteral("50100234567890")}, {QStringLiteral("bankName"), QStringLiteral("HDFC Bank")},
                                                {QStringLiteral("ifscCode"), QStringLiteral("HDFC0000123")}, {QStringLiteral("branchName"), QStringLiteral("Burrabazar")},
                                                {QStringLiteral("upiId"), QStringLiteral("sharmatextiles@hdfcbank")}}},
        {QStringLiteral("signature"), QJsonObject{{QStringLiteral("id"), 2}, {QStringLiteral("name"), QStringLiteral("R. Sharma")}, {QStringLiteral("imageData"), signature}}},
        {QStringLiteral("notes"), QStringLiteral("Goods once sold will not be taken back. Subject to Kolkata jurisdiction.")},
        {QStringLiteral("items"), items},
    };
}

std::string body(const QJsonObject& payload)
{
    return QJsonDocument(QJsonObject{{QStringLiteral("payload"), payload}}).toJson(QJsonDocument::Compact).toStdString();
}

// Image sizes start at -1, meaning not given, so that parse() can tell that from an explicit 0,
// which asks for no image. An empty `database` selects SQLite.
struct Options {
    int documents = 500;
    int runs = 50;
    int logoKb = -1;
    int signatureKb = -1;
    int clients = 8;
    bool summaryOnly = false;
    QString database;
};

// Returns false for an unknown option, a missing value or a count below one, and main() then
// prints the usage. Text that is no number turns into 0 through toInt(), so `--runs abc` is
// refused by the last check, while `--logo-kb abc` passes as no logo.
bool parse(const QStringList& args, Options& o)
{
    int imageKb = 0;
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        // --summary-only is tested before this is used, because it takes no value and may be the
        // last argument.
        const bool hasValue = i + 1 < args.size();
        if (a == QLatin1String("--summary-only"))
            o.summaryOnly = true;
        else if (!hasValue)
            return false;
        else if (a == QLatin1String("--documents"))
            o.documents = args[++i].toInt();
        else if (a == QLatin1String("--runs"))
            o.runs = args[++i].toInt();
        else if (a == QLatin1String("--image-kb"))
            imageKb = args[++i].toInt();
        else if (a == QLatin1String("--logo-kb"))
            o.logoKb = args[++i].toInt();
        else if (a == QLatin1String("--signature-kb"))
            o.signatureKb = args[++i].toInt();
        else if (a == QLatin1String("--clients"))
            o.clients = args[++i].toInt();
        else if (a == QLatin1String("--database"))
            o.database = args[++i];
        else
            return false;
    }
    // Settled after the loop so that the order of the options does not matter: --image-kb 200 with
    // --logo-kb 50 gives a logo of 50 and a signature of 200, whichever comes first.
    o.logoKb = o.logoKb < 0 ? imageKb : o.logoKb;
    o.signatureKb = o.signatureKb < 0 ? imageKb : o.signatureKb;
    return o.documents > 0 && o.runs > 0 && o.clients > 0;
}

// Index 0 gives INV-2026-00001. Both the request path and the document body take their number from
// here, so the two agree. Five digits are a minimum width: index 99999 gives INV-2026-100000.
QString numberOf(int i) { return QStringLiteral("INV-2026-%1").arg(i + 1, 5, 10, QLatin1Char('0')); }

// Saves documents first..last-1 from `threads` clients at once (seeding only; not timed per request).
void seed(int port, const httplib::Headers& auth, const Options& o, int threads)
{
    // Work is handed out by this counter: next++ returns each value to one thread only, so no
    // document is saved twice. Each thread stops at the first index past the end.
    std::atomic<int> next{0};
    std::atomic<int> failures{0};
    std::vector<std::thread> pool;
    for (int t = 0; t < threads; ++t) {
        pool.emplace_back([&] {
            httplib::Client c("127.0.0.1", port);
            c.set_keep_alive(true);
            for (int i = next++; i < o.documents; i = next++) {
                const std::string path = "/api/invoices/" + numberOf(i).toStdString();
                // Bodies are built as they are sent, so the seeding clients hold no more than one
                // per thread, however many documents there are.
                auto res = c.Put(path.c_str(), auth, body(document(numberOf(i), i, o.logoKb, o.signatureKb)), "application/json");
                if (!res || res->status != 200)
                    ++failures;
            }
        });
    }
    // The threads use this function's locals by reference, so they have to end before it returns;
    // the failure count is final only after this.
    for (auto& t : pool)
        t.join();
    if (failures)
        std::printf("seeding: %d failed saves\n", failures.load());
}

// The service process's resident memory now, in MB (Linux).
double residentMb()
{
    // The first word of each line is its key, and lines other than VmRSS are skipped to their end.
    // The kernel gives the figure in kB, so 204800 becomes 200. Without the file or the line the
    // result is 0.
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            double kb = 0;
            status >> kb;
            return kb / 1024;
        }
        status.ignore(1 << 16, '\n');
    }
    return 0;
}

void timeSequential(httplib::Client& client, const httplib::Headers& auth, const char* what, const char* path, int runs)
{
    std::vector<double> ms;
    size_t failures = 0, bytes = 0;
    for (int r = 0; r < runs + 3; ++r) {
        const auto t0 = Clock::now();
        auto res = client.Get(path, auth);
        const double took = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        if (r < 3)
            continue; // warm-up
        ms.push_back(took);
        if (!res || res->status != 200)
            ++failures;
        else
            bytes = res->body.size();
    }
    char extra[64];
    std::snprintf(extra, sizeof extra, "  (%.2f MB)", static_cast<double>(bytes) / 1e6);
    report(what, ms, failures, extra);
}

// CPU seconds used by this process (service and bench clients together).
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    // User and system time are added, whole seconds and microseconds apart: 1.5 s user and 0.25 s
    // system give 1 + 750000 / 1e6 = 1.75.
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// `clients` clients asking for `path` over and over for `seconds`: requests per second and timings.
void timeConcurrent(int port, const httplib::Headers& auth, const char* path, int clients, double seconds)
{
    // Each thread appends to its own inner vector, so the timings need no lock. The outer one is
    // sized before the threads start and must not grow while they run, or the inner vectors would
    // move under them.
    std::vector<std::vector<double>> perClient(static_cast<size_t>(clients));
    std::atomic<size_t> failures{0};
    // The clients share one deadline, checked only between requests: a request begun before it
    // runs to its end and counts, which is why the elapsed time is measured after the threads have
    // ended.
    const auto until = Clock::now() + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    const auto t0 = Clock::now();
    const double cpu0 = cpuSeconds();
    std::vector<std::thread> pool;
    for (int c = 0; c < clients; ++c) {
        // `c` is copied because the loop goes on changing it while the thread runs; by reference,
        // threads could write to each other's slot.
        pool.emplace_back([&, c] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            client.set_read_timeout(60);
            while (Clock::now() < until) {
                const auto r0 = Clock::now();
                auto res = client.Get(path, auth);
                perClient[static_cast<size_t>(c)].push_back(std::chrono::duration<double, std::milli>(Clock::now() - r0).count());
                if (!res || res->status != 200)
                    ++failures;
            }
        });
    }
    for (auto& t : pool)
        t.join();
    const double elapsed = std::chrono::duration<double>(Clock::now() - t0).count();
    const double cpu = cpuSeconds() - cpu0;
    std::vector<double> all;
    for (const auto& v : perClient)
        all.insert(all.end(), v.begin(), v.end());
    // CPU per request (service and clients) tells the rate the machine's idle cores would give,
    // whatever else runs beside the benchmark.
    char extra[160];
    // With 4000 requests in 10 s and 20 s of CPU time this prints 400.0 req/s, 5.0 ms per request
    // and 200 req/s per idle core. The two max() calls keep the divisions defined when there were
    // no requests or no CPU time was counted.
    std::snprintf(extra, sizeof extra, "  %.1f req/s  (CPU %.1f ms per request: %.0f req/s per idle core)", static_cast<double>(all.size()) / elapsed,
                  1000 * cpu / static_cast<double>(std::max<size_t>(all.size(), 1)), static_cast<double>(all.size()) / std::max(cpu, 1e-9));
    char what[64];
    std::snprintf(what, sizeof what, "GET summary list, %d clients", clients);
    report(what, all, failures, extra);
}

void timeSavesAndWholeList(httplib::Client& client, const httplib::Headers& auth, const Options& o)
{
    // Built before any timing, so that making the JSON is not charged to the saves. The price is
    // memory: 500 documents with two images of 200 KiB each hold about 195 MiB until the function
    // returns.
    std::vector<std::string> bodies;
    for (int i = 0; i < o.documents; ++i)
        bodies.push_back(body(document(numberOf(i), i, o.logoKb, o.signatureKb)));
    auto timedPut = [&](int i, std::vector<double>& ms, size_t& failures) {
        const std::string path = "/api/invoices/" + numberOf(i).toStdString();
        const auto t0 = Clock::now();
        auto res = client.Put(path.c_str(), auth, bodies[static_cast<size_t>(i)], "application/json");
        ms.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!res || res->status != 200)
            ++failures;
    };
    std::vector<double> created, replaced;
    size_t createFailures = 0, replaceFailures = 0;
    // This pass has to finish before the next: it saves each number for the first time, and the
    // second then sends the same bodies to numbers that exist. The replacing pass adds no
    // documents to the list timed afterwards.
    for (int i = 0; i < o.documents; ++i)
        timedPut(i, created, createFailures);
    for (int i = 0; i < o.documents; ++i)
        timedPut(i, replaced, replaceFailures);
    report("PUT /api/invoices/{number} (new)", created, createFailures);
    report("PUT /api/invoices/{number} (replace)", replaced, replaceFailures);
    timeSequential(client, auth, "GET /api/invoices (whole list)", "/api/invoices?type=invoice", o.runs);
    timeSequential(client, auth, "GET /api/invoices/latest", "/api/invoices/latest?type=invoice", o.runs);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    if (!parse(app.arguments(), o)) {
        std::fprintf(stderr, "usage: bench_invoices [--documents N] [--runs N] [--image-kb N] [--logo-kb N] [--signature-kb N] "
                             "[--clients N] [--summary-only] [--database URL]\n");
        return 2;
    }

    // Declared before the service, so it is destroyed after it and the directory is still there
    // while the service shuts down.
    QTemporaryDir dir;
    qv::server::Service service(qv::bench::serviceConfig(dir.path(), o.database));
    if (!qv::bench::start(service))
        return 1;
    httplib::Client client("127.0.0.1", service.port());
    client.set_tcp_nodelay(true);
    client.set_keep_alive(true);
    const QJsonObject signIn = qv::bench::registerAccount(client);
    if (signIn.isEmpty())
        return 1;
    const httplib::Headers auth = qv::bench::bearer(signIn);

    std::printf("backend %s, %d documents of 20 lines, %zu bytes each (logo %d KiB, signature %d KiB)\n",
                o.database.isEmpty() ? "SQLite" : "PostgreSQL", o.documents, body(document(numberOf(0), 0, o.logoKb, o.signatureKb)).size(),
                o.logoKb, o.signatureKb);
    // Either branch leaves the same documents saved, so the summary list below is measured over
    // the same data.
    if (o.summaryOnly) {
        const auto t0 = Clock::now();
        seed(service.port(), auth, o, 2);
        std::printf("saved in %.1f s\n", std::chrono::duration<double>(Clock::now() - t0).count());
    } else {
        timeSavesAndWholeList(client, auth, o);
    }
    const char* summary = "/api/invoices?type=invoice&view=summary";
    timeSequential(client, auth, "GET summary list (one client)", summary, o.runs);
    timeConcurrent(service.port(), auth, summary, o.clients, 10);
    // Read after the load and before the service stops, so it shows what is held after serving the
    // lists; the bench's own memory is in it as well.
    std::printf("service process memory now: %.0f MB resident\n", residentMb());
    service.stop();
    return 0;
}
