// Limits that must hold under load, on both databases: rate limits counted atomically, purged
// counters and tokens, slow and surplus connections, the SQLite write-ahead log, the request log.
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/TestService.h"

#include "auth/Accounts.h"
#include "db/Database.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QTest>
#include <QUrl>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace qv::test;
using qv::server::db::Sql;

namespace {

QJsonObject credentials(const QString& identifier, const QString& password)
{
    return {{QStringLiteral("identifier"), identifier}, {QStringLiteral("password"), password}};
}

// A raw TCP connection to the service, for clients no HTTP library would play.
class RawClient {
public:
    // Connects over loopback, so every RawClient reaches the service from the same address and
    // counts towards the same per-address limits. A failed connect is recorded, not reported, and
    // the caller has to ask connected().
    explicit RawClient(int port)
        : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~RawClient() { ::close(m_fd); }
    // The destructor closes m_fd, so a copy would close the same descriptor twice. As copying is
    // deleted and there is no move, the tests keep their clients in vectors of unique_ptr.
    RawClient(const RawClient&) = delete;
    RawClient& operator=(const RawClient&) = delete;

    bool connected() const { return m_connected; }
    // MSG_NOSIGNAL makes a write to a connection the service has closed return -1 instead of
    // raising SIGPIPE, which would end the test process. Both that -1 and a partial write give
    // false.
    bool send(const QByteArray& data) { return ::send(m_fd, data.constData(), data.size(), MSG_NOSIGNAL) == data.size(); }
    // What arrives within `ms`, until the service closes the connection.
    QByteArray read(int ms)
    {
        QByteArray out;
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(ms - t.elapsed())) <= 0)
                break;
            char buf[4096];
            const ssize_t n = ::recv(m_fd, buf, sizeof buf, 0);
            // Zero is an orderly close by the service and a negative value an error such as a
            // reset; both count as closed. Running out of time leaves the loop without setting
            // m_closed, which is how trickleUntilClosed tells a silent service from one that hung
            // up.
            if (n <= 0) {
                m_closed = true;
                break;
            }
            out.append(buf, n);
        }
        return out;
    }
    bool closedByPeer() const { return m_closed; }

private:
    int m_fd;
    bool m_connected = false;
    bool m_closed = false;
};

int portOf(const TestService& svc) { return QUrl(svc.baseUrl()).port(); }

// Sends `lines` one at a time, `gapMs` apart, until the service hangs up; gives the seconds that took.
double trickleUntilClosed(RawClient& c, const QByteArray& head, int gapMs, int giveUpMs)
{
    QElapsedTimer t;
    t.start();
    c.send(head);
    for (int i = 0; t.elapsed() < giveUpMs; ++i) {
        // The read doubles as the pause between bytes: it lasts gapMs while the connection is open
        // but returns as soon as the service closes it, so the measured time is not rounded up to
        // the next gap. Anything the service answers is dropped.
        c.read(gapMs);
        if (c.closedByPeer() || !c.send("x"))
            break;
    }
    return t.elapsed() / 1000.0;
}

} // namespace

// Each slot builds its own service, so limits set through config() before the start apply to that
// slot alone.
class LimitsTest : public QObject {
    Q_OBJECT

private slots:
    void parallelSignInsStayWithinLimit();
    void registrationPerAddress();
    void keysHashedAndExpiredRowsPurged();
    void requestDeadlines();
    void connectionsPerAddress();
    void busyWorkersAnswer503();
    void writeAheadLogStaysBounded();
    void logLinesCannotBeForged();
};

void LimitsTest::parallelSignInsStayWithinLimit()
{
    TestService svc;
    // Zero lifts the cap on connections per address. With a cap, some of the 60 simultaneous
    // clients could be refused with 429 for their connection and be counted as limited sign-ins.
    svc.config().maxConnectionsPerClient = 0;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(owner, api, "owner");

    constexpr int kAttempts = 60;
    std::atomic<int> unauthorized{0};
    std::atomic<int> limited{0};
    std::atomic<int> other{0};
    std::vector<std::thread> threads;
    for (int i = 0; i < kAttempts; ++i) {
        // The lambda captures the counters, the service and the account by reference, so all
        // threads must be joined before this function leaves or reads the totals. Each thread has
        // its own ApiClient.
        threads.emplace_back([&] {
            ApiClient client(svc.baseUrl());
            const int status = client.post(QStringLiteral("/api/auth/login"), credentials(owner.email, QStringLiteral("Wrong#Pass123"))).status;
            (status == 401 ? unauthorized : status == 429 ? limited : other)++;
        });
    }
    for (auto& t : threads)
        t.join();
    QCOMPARE(other.load(), 0);
    // At most ten wrong passwords may be judged before the limit answers; a counter read and
    // written in separate steps would let more through. The lower bound rules out a service that
    // refuses everything. A full run could give 10 unauthorized and 50 limited, which adds up to
    // 60.
    QVERIFY2(unauthorized >= 1 && unauthorized <= 10, qPrintable(QString::number(unauthorized)));
    QCOMPARE(unauthorized + limited, kAttempts);
}

void LimitsTest::registrationPerAddress()
{
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    // Ten registrations, each with its own name, use up the allowance of the shared loopback
    // address. The eleventh has a new e-mail too, so its 429 comes from the address and not from a
    // duplicate account.
    for (int i = 0; i < 10; ++i) {
        const Account account = registerAccount(api, QStringLiteral("user%1").arg(i));
        QVERIFY2(account.ok(), qPrintable(account.error));
    }
    const Reply refused = api.post(QStringLiteral("/api/auth/register"),
                                   {{QStringLiteral("fullName"), QStringLiteral("One Too Many")},
                                    {QStringLiteral("email"), QStringLiteral("eleventh@example.test")},
                                    {QStringLiteral("password"), testPassword()}});
    QCOMPARE(refused.status, 429);
    QVERIFY2(refused.message().startsWith(QLatin1String("Too many new accounts")), qPrintable(refused.message()));
}

void LimitsTest::keysHashedAndExpiredRowsPurged()
{
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(owner, api, "owner");
    // 213 characters in all. Stored as it stands, this identifier would make a key longer than the
    // 64 characters expected below for every bucket, whatever its input.
    const QString longIdentifier = QString(200, QLatin1Char('a')) + QStringLiteral("@example.test");
    QCOMPARE(api.post(QStringLiteral("/api/auth/login"), credentials(longIdentifier, QStringLiteral("Wrong#Pass123"))).status, 401);

    auto db = svc.openDatabase();
    QVERIFY(db);
    Sql sql(*db);
    const auto buckets = sql.all(QStringLiteral("SELECT bucket FROM rate_limits"));
    QCOMPARE(buckets.size(), size_t(3)); // registration by address, sign-in by identifier and by address
    for (const auto& row : buckets)
        QCOMPARE(row.value(QStringLiteral("bucket")).toString().size(), 64);

    // The rows cover separate reasons for removal: a counter two days old, a session that ended a
    // day ago, a token already used though valid for another day, and an unused one that expired a
    // millisecond ago. The fourth token is unused and unexpired and has to survive.
    const qint64 now = qv::server::db::nowMs();
    const qint64 day = 24LL * 3600 * 1000;
    sql.exec(QStringLiteral("INSERT INTO rate_limits (bucket, window_start, hits) VALUES ('old', ?, 3)"), {now - 2 * day});
    sql.exec(QStringLiteral("INSERT INTO sessions (token_hash, user_id, created_at, expires_at) VALUES ('expired', ?, ?, ?)"),
             {owner.id, now - 2 * day, now - day});
    const char* insertToken = "INSERT INTO account_tokens (token_hash, kind, user_id, created_at, expires_at, used_at) VALUES (?, 'reset', ?, ?, ?, ?)";
    sql.exec(QString::fromLatin1(insertToken), {QStringLiteral("used"), owner.id, now, now + day, now});
    // An empty QVariant binds SQL NULL, so used_at marks this token as not used and its expiry is
    // the sole reason to purge it.
    sql.exec(QString::fromLatin1(insertToken), {QStringLiteral("expired"), owner.id, now - day, now - 1, QVariant()});
    sql.exec(QString::fromLatin1(insertToken), {QStringLiteral("live"), owner.id, now, now + day, QVariant()});
    qv::server::auth::purgeExpiredNow(sql);

    // The inserted 'old' row made four, so three means that it went and the fresh counters stayed.
    // The last check of this test does the same for sessions: the owner's real one still signs in.
    QCOMPARE(sql.all(QStringLiteral("SELECT bucket FROM rate_limits")).size(), size_t(3));
    QVERIFY(!sql.one(QStringLiteral("SELECT user_id FROM sessions WHERE token_hash = 'expired'")));
    const auto tokens = sql.all(QStringLiteral("SELECT token_hash FROM account_tokens"));
    QCOMPARE(tokens.size(), size_t(1));
    QCOMPARE(tokens.front().value(QStringLiteral("token_hash")).toString(), QStringLiteral("live"));
    QCOMPARE(api.get(QStringLiteral("/api/auth/me"), owner.token).status, 200);
}

// Headers trickled a byte at a time, or a body that never ends, lose the connection at the deadline.
void LimitsTest::requestDeadlines()
{
    TestService svc;
    svc.config().headerTimeoutSec = 1;
    svc.config().requestTimeoutSec = 2;
    QV_START_SERVICE(svc);
    const struct {
        const char* name;
        QByteArray head;
        double limitSec;
    } cases[] = {
        {"headers", "GET /api/auth/me HTTP/1.1\r\nHost: x\r\nX-Slow: ", 1.0},
        {"body", "PUT /api/invoices/A HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 100000\r\n\r\n{", 2.0},
    };
    for (const auto& c : cases) {
        RawClient client(portOf(svc));
        QVERIFY2(client.connected(), c.name);
        const double took = trickleUntilClosed(client, c.head, 200, 10000);
        // The headers case must end between 0.7 and 2.5 seconds, the body case between 1.7 and
        // 3.5. A deadline that started again with each byte would let the trickle run to its 10
        // seconds and break the upper bound.
        QVERIFY2(took >= c.limitSec - 0.3 && took < c.limitSec + 1.5, qPrintable(QStringLiteral("%1: %2 s").arg(QLatin1String(c.name)).arg(took)));
    }
    ApiClient api(svc.baseUrl());
    QCOMPARE(api.get(QStringLiteral("/api/auth/me")).status, 401);
}

void LimitsTest::connectionsPerAddress()
{
    TestService svc;
    svc.config().maxConnectionsPerClient = 3;
    QV_START_SERVICE(svc);
    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 3; ++i) {
        held.push_back(std::make_unique<RawClient>(portOf(svc)));
        QVERIFY(held.back()->connected());
    }
    QTest::qWait(300); // the service has taken them on
    RawClient surplus(portOf(svc));
    QVERIFY(surplus.send("GET /api/auth/me HTTP/1.1\r\nHost: x\r\n\r\n"));
    const QByteArray answer = surplus.read(2000);
    QVERIFY2(answer.startsWith("HTTP/1.1 429"), answer.constData());
    QVERIFY(answer.contains("Too many connections"));

    // Destroying the clients closes their sockets. After a moment for the service to notice, a
    // plain 401 instead of 429 shows that the places were given back.
    held.clear();
    QTest::qWait(300);
    ApiClient api(svc.baseUrl());
    QCOMPARE(api.get(QStringLiteral("/api/auth/me")).status, 401);
}

// Every worker held by a request whose headers never end: a new request is refused at once, not
// queued. Connections that send nothing hold no worker.
void LimitsTest::busyWorkersAnswer503()
{
    TestService svc;
    svc.config().maxWorkers = 4;
    svc.config().maxConnectionsPerClient = 0;
    // Must outlast the wait and the refusal below, or the held workers would come free by
    // themselves. A request queued until this timeout would wait about 3.7 seconds, well over the
    // 1500 ms allowed.
    svc.config().headerTimeoutSec = 4;
    QV_START_SERVICE(svc);
    std::vector<std::unique_ptr<RawClient>> silent;
    // Twice as many silent connections as workers: if each took one, the request after the wait
    // would get 503 instead of 401.
    for (int i = 0; i < 8; ++i)
        silent.push_back(std::make_unique<RawClient>(portOf(svc)));
    QTest::qWait(300);
    QCOMPARE(ApiClient(svc.baseUrl()).get(QStringLiteral("/api/auth/me")).status, 401);

    std::vector<std::unique_ptr<RawClient>> held;
    for (int i = 0; i < 4; ++i) {
        held.push_back(std::make_unique<RawClient>(portOf(svc)));
        // The blank line that would end the headers is left out, so each of the four requests
        // keeps its worker waiting.
        QVERIFY(held.back()->send("GET /api/auth/me HTTP/1.1\r\nHost: x\r\n"));
    }
    QTest::qWait(300);
    QElapsedTimer t;
    t.start();
    ApiClient api(svc.baseUrl());
    const Reply busy = api.get(QStringLiteral("/api/auth/me"));
    QCOMPARE(busy.status, 503);
    QVERIFY2(t.elapsed() < 1500, qPrintable(QString::number(t.elapsed())));
    QVERIFY(busy.message().contains(QLatin1String("busy")));

    held.clear();
    QTest::qWait(300);
    ApiClient after(svc.baseUrl());
    QCOMPARE(after.get(QStringLiteral("/api/auth/me")).status, 401);
}

void LimitsTest::writeAheadLogStaysBounded()
{
    TestService svc;
    if (svc.backend() != QLatin1String("sqlite"))
        QSKIP("SQLite only");
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(owner, api, "owner");
    const QString notes(500, QLatin1Char('n'));
    for (int i = 0; i < 2500; ++i) {
        const QString number = QStringLiteral("W-%1").arg(i);
        const QJsonObject payload{{QStringLiteral("invoiceNumber"), number}, {QStringLiteral("notes"), notes}};
        const Reply r = api.put(QStringLiteral("/api/invoices/") + number, {{QStringLiteral("payload"), payload}}, owner.token);
        QVERIFY2(r.status == 200, qPrintable(r.describe()));
    }
    // Each save writes several pages to the log (some 60 MiB in all); checkpoints keep it near 1000.
    const QDir dir(svc.dataDir());
    // Measured while the service still runs, because SQLite normally deletes the log when the last
    // connection closes, and QFileInfo gives size 0 for a missing file.
    const qint64 wal = QFileInfo(dir.filePath(QStringLiteral("quorvix.sqlite-wal"))).size();
    const qint64 main = QFileInfo(dir.filePath(QStringLiteral("quorvix.sqlite"))).size();
    QVERIFY2(wal < 10 * 1024 * 1024, qPrintable(QStringLiteral("WAL %1 bytes").arg(wal)));
    // The notes alone come to 2500 × 500 = 1,250,000 bytes, more than the 1,048,576 asked for, so
    // a main file this large shows that checkpoints really moved pages out of the log.
    QVERIFY2(main > 1024 * 1024, qPrintable(QStringLiteral("database %1 bytes").arg(main)));
}

void LimitsTest::logLinesCannotBeForged()
{
    ServiceProcess proc;
    QString error;
    QVERIFY2(proc.start({}, &error), qPrintable(error));
    RawClient client(QUrl(proc.baseUrl()).port());
    // Decoded, %0A is a line break and %20 a space, so a path logged as it stands would put "GET
    // /forged 200 0.1ms" on a line of its own, like a real request.
    QVERIFY(client.send("PUT /api/invoices/X%0AGET%20/forged%20200%200.1ms HTTP/1.1\r\nHost: x\r\nContent-Length: 2\r\n\r\n{}"));
    const QByteArray answer = client.read(2000);
    QVERIFY2(answer.startsWith("HTTP/1.1 4"), answer.constData());
    proc.stop();
    const QString log = proc.errorOutput();
    // The doubled backslash is C++ escaping: the log must hold the four characters \x0a in place
    // of the line break, with the rest of the path following on the same line.
    QVERIFY2(log.contains(QLatin1String("PUT /api/invoices/X\\x0aGET /forged")), qPrintable(log));
    for (const QString& line : log.split(QLatin1Char('\n')))
        QVERIFY2(!line.startsWith(QLatin1String("GET /forged")), qPrintable(log));
}

QTEST_GUILESS_MAIN(LimitsTest)
#include "tst_limits.moc"
