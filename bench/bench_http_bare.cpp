// The service beside a bare cpp-httplib server that answers the same bytes, both under wrk (Debian's
// package): GET /api/auth/me and the register's summary list of --documents documents
// (GET /api/invoices?view=summary) and the page of 100 the register asks for (with its tab counts and
// sums), at each --connections count, --repeats times, the two servers
// taking turns. Prints req/s and p99 of each, CPU per request, the ratio service/bare (median and
// spread), and the targets: at least 0.5× the bare server, p99 at most 10 ms. SQLite by default,
// PostgreSQL with --database URL (an existing database; a fresh account is made in it).
//   bench_http_bare [--documents 500] [--seconds 5] [--repeats 3] [--connections 8,32] [--threads 4]
//                   [--database postgresql://…]
#include "BenchSupport.h"
#include "Service.h"

#include <QCoreApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <httplib.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

namespace {

// Stores documents in a freshly started service over HTTP, then has wrk load it and a bare server
// in turn and compares the two. The bare server replays bodies fetched once from the service, so
// the documents must be saved before the bodies are taken, and the bodies taken before the bare
// server is built. Each wrk run is reduced to a few figures by reading its text output, and
// medians over the repeats decide the verdict. Both servers live in this process and share its CPU
// clock, so the runs must go one at a time for the CPU per request to belong to one server.
struct Options {
    int documents = 500;
    int seconds = 5;
    int repeats = 3;
    std::vector<int> connections{8, 32};
    int threads = 4;
    QString database;
};

// Reads the arguments as name and value pairs; a name without a value or an unknown name gives
// false, and main prints the usage.
bool parse(const QStringList& args, Options& o)
{
    for (qsizetype i = 1; i < args.size(); ++i) {
        const QString& a = args[i];
        if (i + 1 >= args.size())
            return false;
        // Steps onto the value here, and the loop's own increment then moves to the next name.
        const QString v = args[++i];
        // toInt gives 0 for text that is not a number, so --documents can end up as 0, while the
        // other counts are raised to at least 1. The statistics rely on that for --repeats, as
        // they need one sample or more.
        if (a == QLatin1String("--documents"))
            o.documents = v.toInt();
        else if (a == QLatin1String("--seconds"))
            o.seconds = std::max(1, v.toInt());
        else if (a == QLatin1String("--repeats"))
            o.repeats = std::max(1, v.toInt());
        else if (a == QLatin1String("--threads"))
            o.threads = std::max(1, v.toInt());
        else if (a == QLatin1String("--database"))
            o.database = v;
        else if (a == QLatin1String("--connections")) {
            // The given list replaces the default 8 and 32 instead of adding to it. An empty piece
            // becomes 1, so the list always keeps at least one entry.
            o.connections.clear();
            for (const QString& n : v.split(QLatin1Char(',')))
                o.connections.push_back(std::max(1, n.toInt()));
        } else
            return false;
    }
    return true;
}

// A document as the editor saves it, with a few lines (the summary list carries none of them).
std::string documentBody(int seq)
{
    // Three lines per document with quantities 1 to 3 and rates 499.5, 524.5 and 549.5; the ids
    // carry seq, so they differ between documents.
    QJsonArray items;
    for (int i = 0; i < 3; ++i)
        items.append(QJsonObject{{QStringLiteral("id"), QStringLiteral("l%1-%2").arg(seq).arg(i)},
                                 {QStringLiteral("productName"), QStringLiteral("Cotton kurta, size %1").arg(36 + i)},
                                 {QStringLiteral("hsnSac"), QStringLiteral("6211")},
                                 {QStringLiteral("quantity"), 1 + i},
                                 {QStringLiteral("rate"), 499.5 + i * 25},
                                 {QStringLiteral("taxRate"), 12}});
    // Padded to four digits: 7 gives INV-0007, while 10000 stays INV-10000. main builds the same
    // text for the request path, so the two formats have to change together.
    const QString number = QStringLiteral("INV-%1").arg(seq, 4, 10, QLatin1Char('0'));
    // The status follows seq: multiples of 3 are Paid and the rest Sent, so 500 documents hold 167
    // Paid ones.
    const QJsonObject payload{
        {QStringLiteral("documentType"), QStringLiteral("invoice")},
        {QStringLiteral("company"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Sharma Textiles")}, {QStringLiteral("gstin"), QStringLiteral("19ABCDE1234F1Z5")}}},
        {QStringLiteral("client"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Gupta Stores %1").arg(seq)}, {QStringLiteral("phone"), QStringLiteral("98300 11111")}}},
        {QStringLiteral("invoice"), QJsonObject{{QStringLiteral("number"), number}, {QStringLiteral("issueDate"), QStringLiteral("2026-04-20")},
                                                {QStringLiteral("dueDate"), QStringLiteral("2026-05-04")}, {QStringLiteral("status"), seq % 3 ? QStringLiteral("Sent") : QStringLiteral("Paid")}}},
        {QStringLiteral("payment"), QJsonObject{{QStringLiteral("currency"), QStringLiteral("INR")}, {QStringLiteral("taxRate"), 5}}},
        {QStringLiteral("items"), items},
    };
    return QJsonDocument(QJsonObject{{QStringLiteral("payload"), payload}}).toJson(QJsonDocument::Compact).toStdString();
}

// The bare server: the library's own thread pool and the service's connection settings.
class BareServer {
public:
    // Registers the handlers before the listening thread starts, and returns only once the server
    // is running, so the port can be used at once.
    BareServer(const std::string& me, const std::string& summary, const std::string& page, size_t workers)
    {
        // The server takes ownership of the pool returned here and deletes it when listening ends.
        m_server.new_task_queue = [workers] { return new httplib::ThreadPool(workers); };
        m_server.set_tcp_nodelay(true);
        m_server.set_keep_alive_timeout(5);
        m_server.set_keep_alive_max_count(10000);
        m_server.set_read_timeout(30);
        m_server.set_write_timeout(30);
        // The handlers keep their own copies of the bodies, and they never look at the
        // Authorization header wrk sends.
        m_server.Get("/api/auth/me", [me](const httplib::Request&, httplib::Response& res) { res.set_content(me, "application/json; charset=utf-8"); });
        // Routes match the path without its query, so one handler serves both lists and tells them
        // apart by the page parameter.
        m_server.Get("/api/invoices", [summary, page](const httplib::Request& req, httplib::Response& res) {
            res.set_content(req.has_param("page") ? page : summary, "application/json; charset=utf-8");
        });
        // Binding comes before the thread is started, so the free port the system picked is known
        // here.
        m_port = m_server.bind_to_any_port("127.0.0.1");
        m_thread = std::thread([this] { m_server.listen_after_bind(); });
        while (!m_server.is_running())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ~BareServer()
    {
        // stop() makes listen_after_bind return, which lets the join finish. The thread uses
        // m_server, so it has to end before the members are destroyed.
        m_server.stop();
        m_thread.join();
    }
    int port() const { return m_port; }

private:
    httplib::Server m_server;
    std::thread m_thread;
    int m_port = 0;
};

// User plus system time of all threads in this process. wrk is a child process, so its own CPU
// time is not in the figure. 2.7 s user and 1.5 s system give 4.2.
double cpuSeconds()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) + static_cast<double>(u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

struct Run {
    double rps = 0;
    double p99Ms = 0;
    double cpuUs = 0; // this process's CPU per request (the server under load; the other is idle)
    long long bad = 0; // socket errors and answers other than 2xx
    std::string why; // wrk's lines about them
};

// wrk's latency figure ("812.00us", "1.21ms", "2.00s") in milliseconds.
double millis(const char* text)
{
    char* end = nullptr;
    const double v = std::strtod(text, &end);
    if (!end)
        return 0;
    // strtod leaves end at the unit. The two-letter units must be tested before the single
    // letters, or "1.21ms" would be taken for minutes; "812.00us" gives 0.812.
    if (std::strncmp(end, "us", 2) == 0)
        return v / 1000;
    if (std::strncmp(end, "ms", 2) == 0)
        return v;
    if (*end == 's')
        return v * 1000;
    if (*end == 'm')
        return v * 60000;
    return v;
}

// Runs wrk once and blocks until it ends. If it cannot be started, the zeros in the result give a
// ratio of 0, which counts against the target.
Run runWrk(int port, const std::string& path, const std::string& token, int connections, int threads, int seconds)
{
    // wrk refuses fewer connections than threads, hence the min. Its error output is joined to the
    // pipe so that it is read along with the report.
    const std::string cmd = "wrk --latency -t" + std::to_string(std::min(threads, connections)) + " -c" + std::to_string(connections) + " -d"
        + std::to_string(seconds) + "s -H 'Authorization: Bearer " + token + "' 'http://127.0.0.1:" + std::to_string(port) + path + "' 2>&1";
    const double cpu0 = cpuSeconds();
    FILE* p = popen(cmd.c_str(), "r");
    Run r;
    if (!p)
        return r;
    // sscanf counts only the converted number, not the words after it, so earlier lines such as "4
    // threads and 32 connections" are stored here too. wrk prints the total after them, and that
    // last value is the one that stays.
    long long requests = 0;
    char line[512];
    while (std::fgets(line, sizeof line, p)) {
        long long a = 0, b = 0, c = 0, d = 0;
        if (std::sscanf(line, " Requests/sec: %lf", &r.rps) == 1)
            continue;
        const char* text = line + std::strspn(line, " \t");
        // Has to come before the test for the request total, which would accept the 99 of this
        // line as a number.
        if (std::strncmp(text, "99%", 3) == 0) {
            r.p99Ms = millis(text + 3 + std::strspn(text + 3, " \t"));
        } else if (std::sscanf(line, " %lld requests in", &requests) == 1) {
        } else if (std::sscanf(line, " Socket errors: connect %lld, read %lld, write %lld, timeout %lld", &a, &b, &c, &d) == 4) {
            r.bad += a + b + c + d;
            // The line keeps the newline fgets read, so the collected text prints as separate
            // lines.
            r.why += text;
        } else if (std::sscanf(line, " Non-2xx or 3xx responses: %lld", &a) == 1) {
            r.bad += a;
            r.why += text;
        }
    }
    pclose(p);
    // With 0.5 s of CPU over 25000 requests this gives 20 us. Without a request total the figure
    // stays 0 and nothing is divided by zero.
    if (requests > 0)
        r.cpuUs = (cpuSeconds() - cpu0) * 1e6 / static_cast<double>(requests);
    return r;
}

// Sorts its own copy, so the caller's samples keep their order. An even count averages the middle
// two: 0.6 and 0.8 give 0.7.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

// The format must take exactly two doubles, the lowest first. v must not be empty, since both
// iterators are dereferenced.
std::string spread(const std::vector<double>& v, const char* format)
{
    char out[64];
    const auto [lo, hi] = std::minmax_element(v.begin(), v.end());
    std::snprintf(out, sizeof out, format, *lo, *hi);
    return out;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    Options o;
    if (!parse(app.arguments(), o)) {
        std::fprintf(stderr, "usage: bench_http_bare [--documents 500] [--seconds 5] [--repeats 3] [--connections 8,32] [--threads 4] [--database URL]\n");
        return 2;
    }
    // system() returns a wait status with the exit code in the high byte: 256 means exit code 1,
    // which still shows that wrk ran. A shell that cannot find the command exits with 127, which
    // arrives as 32512.
    if (std::system("wrk --version > /dev/null 2>&1") > 256) {
        std::fprintf(stderr, "wrk is needed (apt-get install wrk)\n");
        return 1;
    }
    // Declared before the service, so it is destroyed after it and the directory outlasts the
    // service using it.
    QTemporaryDir dir;
    qv::server::ServiceConfig config = qv::bench::serviceConfig(dir.path(), o.database);
    qv::server::Service service(config);
    if (!qv::bench::start(service))
        return 1;
    httplib::Client client("127.0.0.1", service.port());
    client.set_read_timeout(60);
    const QJsonObject account = qv::bench::registerAccount(client);
    if (account.isEmpty())
        return 1;
    const httplib::Headers auth = qv::bench::bearer(account);
    const std::string token = account.value(QStringLiteral("token")).toString().toStdString();
    // One failed save ends the benchmark, as the lists would otherwise hold fewer documents than
    // the printed count.
    for (int i = 0; i < o.documents; ++i) {
        const std::string number = QStringLiteral("INV-%1").arg(i, 4, 10, QLatin1Char('0')).toStdString();
        auto res = client.Put("/api/invoices/" + number, auth, documentBody(i), "application/json");
        if (!res || res->status != 200) {
            std::fprintf(stderr, "saving %s failed: %s\n", number.c_str(), res ? res->body.c_str() : "no answer");
            return 1;
        }
    }
    struct Endpoint {
        const char* name;
        std::string path;
        std::string body;
    };
    // The order matters: the bodies are handed to the bare server by index, as me, summary and
    // page.
    std::vector<Endpoint> endpoints{{"GET /api/auth/me", "/api/auth/me", {}},
                                    {"summary list", "/api/invoices?view=summary", {}},
                                    {"register page", "/api/invoices?view=summary&page=1&pageSize=100", {}}};
    // Fetched after the saves, so the replayed lists contain the documents just stored.
    for (Endpoint& e : endpoints) {
        auto res = client.Get(e.path, auth);
        if (!res || res->status != 200) {
            std::fprintf(stderr, "%s failed\n", e.path.c_str());
            return 1;
        }
        e.body = res->body;
    }
    const BareServer bare(endpoints[0].body, endpoints[1].body, endpoints[2].body, static_cast<size_t>(std::max(4, config.maxWorkers)));

    std::printf("backend %s, %d documents (summary list %.1f KB), wrk %d s per run, %d repeats, servers taking turns\n",
                o.database.isEmpty() ? "SQLite" : "PostgreSQL", o.documents, static_cast<double>(endpoints[1].body.size()) / 1024, o.seconds,
                o.repeats);
    std::printf("%-18s %5s %26s %26s %22s %14s %14s %9s\n", "endpoint", "conns", "bare req/s median [range]", "service req/s median [range]",
                "ratio median [range]", "p99 bare ms", "p99 service ms", "CPU us/r");
    bool met = true;
    for (const Endpoint& e : endpoints) {
        for (int c : o.connections) {
            // Warm-up: the service's worker threads open their database connections.
            runWrk(service.port(), e.path, token, c, o.threads, 1);
            runWrk(bare.port(), e.path, token, c, o.threads, 1);
            // Entry r of each list comes from the same repeat, so each ratio compares two runs
            // made back to back.
            std::vector<double> bareRps, svcRps, ratio, bareP99, svcP99, bareCpu, svcCpu;
            long long bad = 0;
            std::string why;
            for (int r = 0; r < o.repeats; ++r) {
                Run b, s;
                // Swapping who goes first keeps a drift in the machine's speed from favouring one
                // server. Three repeats run bare, service, service, bare, bare, service.
                if (r % 2 == 0) {
                    b = runWrk(bare.port(), e.path, token, c, o.threads, o.seconds);
                    s = runWrk(service.port(), e.path, token, c, o.threads, o.seconds);
                } else {
                    s = runWrk(service.port(), e.path, token, c, o.threads, o.seconds);
                    b = runWrk(bare.port(), e.path, token, c, o.threads, o.seconds);
                }
                bareRps.push_back(b.rps);
                svcRps.push_back(s.rps);
                // A bare run without a result gives 0 and so counts as a miss.
                ratio.push_back(b.rps > 0 ? s.rps / b.rps : 0);
                bareP99.push_back(b.p99Ms);
                svcP99.push_back(s.p99Ms);
                bareCpu.push_back(b.cpuUs);
                svcCpu.push_back(s.cpuUs);
                bad += b.bad + s.bad;
                why += (b.why.empty() ? "" : "  bare: " + b.why) + (s.why.empty() ? "" : "  service: " + s.why);
            }
            // The median of the per-repeat ratios, not the ratio of the two medians: 0.45, 0.55
            // and 0.60 give 0.55, which passes although one repeat fell below 0.5.
            const double m = median(ratio);
            const double p99 = median(svcP99);
            // One row that misses keeps the verdict at not met for the rest of the run. A failed
            // request on either server is enough.
            met = met && m >= 0.5 && p99 <= 10 && bad == 0;
            char cpu[32];
            std::snprintf(cpu, sizeof cpu, "%.0f/%.0f", median(bareCpu), median(svcCpu));
            std::printf("%-18s %5d %9.0f %-16s %9.0f %-16s %6.2f× %-14s %5.2f %-8s %5.2f %-8s %9s%s\n", e.name, c, median(bareRps),
                        spread(bareRps, "[%.0f–%.0f]").c_str(), median(svcRps), spread(svcRps, "[%.0f–%.0f]").c_str(), m,
                        spread(ratio, "[%.2f–%.2f]").c_str(), median(bareP99), spread(bareP99, "[%.1f–%.1f]").c_str(), p99,
                        spread(svcP99, "[%.1f–%.1f]").c_str(), cpu, bad ? "  (failed requests below)" : "");
            if (bad)
                std::printf("%s", why.c_str());
        }
    }
    std::printf("CPU us/r: this process's CPU per request, bare/service. Targets: service >= 0.5x the bare server and p99 <= 10 ms "
                "at every row, no failed request: %s\n",
                met ? "met" : "NOT met");
    // The verdict is only printed: the exit code is 0 either way, 1 when the set-up fails and 2
    // for wrong arguments.
    service.stop();
    return 0;
}
