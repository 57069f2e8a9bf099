// Connection handling under load and abuse, over plain TCP and the built-in TLS: connections that
// outnumber the workers, buffered header reads, Range on JSON answers, the per-address cap, request
// framing, and the slow-client guards and cipher policy of TLS connections.
#include "support/TestService.h"

#include <QDir>
#include <QElapsedTimer>
#include <QTest>
#include <QUrl>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <poll.h>
#include <pthread.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <csignal>
#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

using namespace qv::test;

// ---- counting the service's socket reads ----

namespace {
std::atomic<bool> g_countReads{false};
std::atomic<int> g_clientPort{0}; // reads from the connection of this client port are counted
std::atomic<int> g_workerReads{0};

bool fromClient(int fd)
{
    sockaddr_in peer{};
    socklen_t len = sizeof peer;
    return ::getpeername(fd, reinterpret_cast<sockaddr*>(&peer), &len) == 0 && peer.sin_family == AF_INET
        && ntohs(peer.sin_port) == g_clientPort;
}

bool onWorkerThread()
{
    char name[32] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return std::strcmp(name, "qv-worker") == 0;
}
} // namespace

// The service is linked into this program, so its recv() calls come here first.
extern "C" ssize_t recv(int fd, void* buf, size_t n, int flags)
{
    using Recv = ssize_t (*)(int, void*, size_t, int);
    static const Recv real = reinterpret_cast<Recv>(dlsym(RTLD_NEXT, "recv"));
    if (g_countReads.load(std::memory_order_relaxed) && onWorkerThread() && fromClient(fd))
        ++g_workerReads; // not the database's socket
    return real(fd, buf, n, flags);
}

namespace {

// A self-signed P-256 certificate for 127.0.0.1, written as PEM files.
bool writeCertificate(const QString& certPath, const QString& keyPath)
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    bool ok = key && cert;
    if (ok) {
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        X509_set_issuer_name(cert, name);
        ok = X509_sign(cert, key, EVP_sha256()) > 0;
    }
    FILE* c = ok ? std::fopen(qPrintable(certPath), "w") : nullptr;
    FILE* k = ok ? std::fopen(qPrintable(keyPath), "w") : nullptr;
    ok = c && k && PEM_write_X509(c, cert) && PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
    if (c)
        std::fclose(c);
    if (k)
        std::fclose(k);
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

struct TlsOffer {
    int minVersion = TLS1_2_VERSION;
    int maxVersion = TLS1_3_VERSION;
    const char* ciphers = nullptr; // TLS 1.2 list; null: the library's
};

// One connection to the service, plain or TLS, driven byte by byte the way a test needs.
class Wire {
public:
    explicit Wire(int port)
        : m_fd(::socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(static_cast<uint16_t>(port));
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int one = 1;
        ::setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    }
    ~Wire()
    {
        if (m_ssl)
            SSL_free(m_ssl);
        if (m_ctx)
            SSL_CTX_free(m_ctx);
        ::close(m_fd);
    }
    Wire(const Wire&) = delete;
    Wire& operator=(const Wire&) = delete;

    // The TLS handshake; false when the service refused it.
    bool startTls(const TlsOffer& offer = {})
    {
        m_ctx = SSL_CTX_new(TLS_client_method());
        SSL_CTX_set_security_level(m_ctx, 0); // offer what the case asks, even what is weak
        SSL_CTX_set_min_proto_version(m_ctx, offer.minVersion);
        SSL_CTX_set_max_proto_version(m_ctx, offer.maxVersion);
        if (offer.ciphers)
            SSL_CTX_set_cipher_list(m_ctx, offer.ciphers);
        m_ssl = SSL_new(m_ctx);
        SSL_set_fd(m_ssl, m_fd);
        timeval tv{5, 0};
        ::setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
        const bool ok = SSL_connect(m_ssl) == 1;
        ERR_clear_error();
        return ok;
    }
    QString cipher() const { return m_ssl ? QString::fromLatin1(SSL_get_cipher_name(m_ssl)) : QString(); }
    QString protocol() const { return m_ssl ? QString::fromLatin1(SSL_get_version(m_ssl)) : QString(); }

    bool connected() const { return m_connected; }
    bool send(const QByteArray& data)
    {
        if (m_ssl)
            return SSL_write(m_ssl, data.constData(), static_cast<int>(data.size())) == data.size();
        const ssize_t n = ::send(m_fd, data.constData(), static_cast<size_t>(data.size()), MSG_NOSIGNAL);
        if (n < 0)
            m_error = errno;
        return n == data.size();
    }
    // Reads what arrives within `ms` or until the service closes the connection.
    QByteArray read(int ms)
    {
        QElapsedTimer t;
        t.start();
        while (t.elapsed() < ms && !m_closed && fill(static_cast<int>(ms - t.elapsed()))) {
        }
        return take(m_in.size());
    }
    // One whole answer (headers and a Content-Length body); empty when none came within `ms`.
    QByteArray readAnswer(int ms)
    {
        QElapsedTimer t;
        t.start();
        for (;;) {
            const qsizetype head = m_in.indexOf("\r\n\r\n");
            if (head >= 0) {
                const qsizetype at = m_in.toLower().indexOf("content-length:");
                const qsizetype length = at >= 0 && at < head ? m_in.mid(at + 15, m_in.indexOf('\r', at) - at - 15).trimmed().toLongLong() : 0;
                if (m_in.size() >= head + 4 + length)
                    return take(head + 4 + length);
            }
            if (t.elapsed() >= ms || m_closed || !fill(static_cast<int>(ms - t.elapsed())))
                return {};
        }
    }
    bool closedByPeer() const { return m_closed; }
    int error() const { return m_error; } // errno of a failed send or receive (ECONNRESET …)
    int localPort() const
    {
        sockaddr_in addr{};
        socklen_t len = sizeof addr;
        ::getsockname(m_fd, reinterpret_cast<sockaddr*>(&addr), &len);
        return ntohs(addr.sin_port);
    }

private:
    bool fill(int ms)
    {
        if (!(m_ssl && SSL_pending(m_ssl) > 0)) {
            pollfd p{m_fd, POLLIN, 0};
            if (::poll(&p, 1, std::max(0, ms)) <= 0)
                return false;
        }
        char buf[16384];
        const int n = m_ssl ? SSL_read(m_ssl, buf, sizeof buf) : static_cast<int>(::recv(m_fd, buf, sizeof buf, 0));
        if (n <= 0) {
            if (n < 0 && !m_ssl)
                m_error = errno;
            ERR_clear_error();
            m_closed = true;
            return false;
        }
        m_in.append(buf, n);
        return true;
    }
    QByteArray take(qsizetype n)
    {
        const QByteArray out = m_in.left(n);
        m_in.remove(0, n);
        return out;
    }

    int m_fd;
    SSL_CTX* m_ctx = nullptr;
    SSL* m_ssl = nullptr;
    bool m_connected = false;
    bool m_closed = false;
    int m_error = 0;
    QByteArray m_in;
};

int portOf(const TestService& svc) { return QUrl(svc.baseUrl()).port(); }

int statusOf(const QByteArray& answer) { return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0; }

const QByteArray kMe = "GET /api/auth/me HTTP/1.1\r\nHost: x\r\n\r\n";

// Holds a worker: a request whose headers arrive a line at a time and never end.
struct SlowHeaders {
    std::unique_ptr<Wire> wire;
    int next = 0;
    bool start(int port, bool tls)
    {
        wire = std::make_unique<Wire>(port);
        return wire->connected() && (!tls || wire->startTls()) && wire->send("GET /api/auth/me HTTP/1.1\r\nHost: x\r\n");
    }
    void trickle() { wire->send(QByteArray("X-Slow-") + QByteArray::number(next++) + ": 1\r\n"); }
};

} // namespace

class ConnectionsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { std::signal(SIGPIPE, SIG_IGN); } // TLS writes to a connection the service closed
    void pipelinedRequestAnsweredWhileWorkersBusy();
    void keptAliveConnectionsOutnumberWorkers();
    void headersArriveInFewReads();
    void rangeIgnored_data();
    void rangeIgnored();
    void overCapAnswered429();
    void lengthWithChunkedRefused_data();
    void lengthWithChunkedRefused();
    void tlsPolicy_data();
    void tlsPolicy();
    void tlsSlowClientGuards();

private:
    bool startTls(TestService& svc);
};

bool ConnectionsTest::startTls(TestService& svc)
{
    const QDir dir(svc.dataDir());
    svc.config().tlsCert = dir.filePath(QStringLiteral("cert.pem"));
    svc.config().tlsKey = dir.filePath(QStringLiteral("key.pem"));
    return writeCertificate(svc.config().tlsCert, svc.config().tlsKey);
}

// Every worker but one busy and a connection waiting for one: a kept-alive connection whose next
// request is already there is answered, not closed.
void ConnectionsTest::pipelinedRequestAnsweredWhileWorkersBusy()
{
    TestService svc;
    svc.config().maxWorkers = 4;
    svc.config().maxConnectionsPerClient = 0;
    svc.config().headerTimeoutSec = 5;
    QV_START_SERVICE(svc);
    const int port = portOf(svc);
    std::vector<SlowHeaders> slow(3);
    for (auto& s : slow)
        QVERIFY(s.start(port, false));
    QTest::qWait(200);
    Wire kept(port);
    QTest::qWait(100);
    Wire waiting(port); // finds no idle worker
    QTest::qWait(100);
    QVERIFY(kept.send(kMe + kMe));
    QCOMPARE(statusOf(kept.readAnswer(3000)), 401);
    QCOMPARE(statusOf(kept.readAnswer(3000)), 401);
    QVERIFY(!kept.closedByPeer());
}

// Three times as many kept-alive connections as workers, each asking in turn: every request is
// answered on its own connection (idle ones wait without a worker).
void ConnectionsTest::keptAliveConnectionsOutnumberWorkers()
{
    TestService svc;
    svc.config().maxWorkers = 4;
    svc.config().maxConnectionsPerClient = 0;
    QV_START_SERVICE(svc);
    std::vector<std::unique_ptr<Wire>> wires;
    for (int i = 0; i < 12; ++i)
        wires.push_back(std::make_unique<Wire>(portOf(svc)));
    int answered = 0;
    for (int round = 0; round < 3; ++round) {
        for (auto& w : wires) {
            QVERIFY(w->send(kMe));
            const QByteArray answer = w->readAnswer(3000);
            QVERIFY2(statusOf(answer) == 401, qPrintable(QStringLiteral("round %1, answer %2, closed %3").arg(round).arg(QString::fromLatin1(answer)).arg(w->closedByPeer())));
            ++answered;
        }
    }
    QCOMPARE(answered, 36);
}

// A request's line and headers come in with a few socket reads, not one per byte.
void ConnectionsTest::headersArriveInFewReads()
{
    TestService svc;
    QV_START_SERVICE(svc);
    Wire w(portOf(svc));
    QVERIFY(w.send(kMe));
    QCOMPARE(statusOf(w.readAnswer(3000)), 401); // the connection is being served
    QByteArray request = "GET /api/auth/me HTTP/1.1\r\nHost: 127.0.0.1\r\nAuthorization: Bearer " + QByteArray(64, 'f') + "\r\n";
    for (int i = 0; i < 20; ++i)
        request += "X-Header-" + QByteArray::number(i) + ": some value of a header line\r\n";
    request += "\r\n";
    g_workerReads = 0;
    g_clientPort = w.localPort();
    g_countReads = true;
    QVERIFY(w.send(request));
    const int status = statusOf(w.readAnswer(3000));
    g_countReads = false;
    QCOMPARE(status, 401);
    QVERIFY2(g_workerReads <= 3, qPrintable(QStringLiteral("%1 reads for %2 bytes").arg(g_workerReads.load()).arg(request.size())));
}

void ConnectionsTest::rangeIgnored_data()
{
    QTest::addColumn<QByteArray>("range");
    QByteArray many = "bytes=0-";
    for (int i = 0; i < 999; ++i)
        many += ",0-";
    QTest::newRow("one range") << QByteArray("bytes=0-3");
    QTest::newRow("overlapping ranges") << QByteArray("bytes=0-5,2-8");
    QTest::newRow("a thousand whole ranges") << many;
}

// JSON answers come whole whatever Range asks: a thousand ranges must not make a thousand copies.
void ConnectionsTest::rangeIgnored()
{
    QFETCH(QByteArray, range);
    TestService svc;
    QV_START_SERVICE(svc);
    Wire w(portOf(svc));
    const QByteArray ask = "GET /api/sales-team HTTP/1.1\r\nHost: x\r\n";
    QVERIFY(w.send(ask + "\r\n"));
    const QByteArray whole = w.readAnswer(3000);
    QCOMPARE(statusOf(whole), 200);
    QVERIFY(w.send(ask + "Range: " + range + "\r\n\r\n"));
    const QByteArray ranged = w.readAnswer(5000);
    QCOMPARE(statusOf(ranged), 200);
    QCOMPARE(ranged.mid(ranged.indexOf("\r\n\r\n")), whole.mid(whole.indexOf("\r\n\r\n")));
}

// A connection over the per-address cap reads its 429, also when its request comes a moment later
// and in parts (closing at once would reset it).
void ConnectionsTest::overCapAnswered429()
{
    TestService svc;
    svc.config().maxConnectionsPerClient = 2;
    QV_START_SERVICE(svc);
    const int port = portOf(svc);
    Wire a(port), b(port);
    QTest::qWait(200);
    for (int attempt = 0; attempt < 6; ++attempt) {
        Wire over(port);
        QTest::qWait(100);
        QVERIFY(over.send("POST /api/auth/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 20000\r\n\r\n"));
        QTest::qWait(50);
        const bool sent = over.send(QByteArray(20000, ' '));
        const QByteArray answer = over.read(2000);
        QVERIFY2(sent && statusOf(answer) == 429, qPrintable(QStringLiteral("attempt %1: sent %2, error %3, answer %4").arg(attempt).arg(sent).arg(QString::fromLatin1(strerror(over.error()))).arg(QString::fromLatin1(answer.left(100)))));
        QVERIFY(answer.contains("Too many connections"));
        QVERIFY(over.closedByPeer());
        QCOMPARE(over.error(), 0);
    }
}

void ConnectionsTest::lengthWithChunkedRefused_data()
{
    QTest::addColumn<QByteArray>("extra");
    QTest::addColumn<int>("status");
    QTest::newRow("both lengths") << QByteArray() << 400;
    QTest::newRow("and a Range the parser refuses") << QByteArray("Range: lines=1-2\r\n") << 416;
}

// A request framed both by Content-Length and by chunks is refused and the connection closed: what
// follows it cannot be told apart from its body. So is any request the parser refuses before its
// body is read.
void ConnectionsTest::lengthWithChunkedRefused()
{
    QFETCH(QByteArray, extra);
    QFETCH(int, status);
    TestService svc;
    QV_START_SERVICE(svc);
    Wire w(portOf(svc));
    QVERIFY(w.send("POST /api/auth/login HTTP/1.1\r\nHost: x\r\nContent-Type: application/json\r\nContent-Length: 5\r\n"
                   "Transfer-Encoding: chunked\r\n" + extra + "\r\n0\r\n\r\n"
                   + kMe));
    const QByteArray answer = w.readAnswer(3000);
    QCOMPARE(statusOf(answer), status);
    QVERIFY(answer.contains("application/json"));
    const QByteArray rest = w.read(2000);
    QVERIFY2(rest.isEmpty(), rest.constData());
    QVERIFY(w.closedByPeer());
    if (status == 400)
        QVERIFY2(answer.toLower().contains("connection: close"), answer.constData());
}

void ConnectionsTest::tlsPolicy_data()
{
    QTest::addColumn<int>("minVersion");
    QTest::addColumn<int>("maxVersion");
    QTest::addColumn<QByteArray>("ciphers");
    QTest::addColumn<QString>("expected"); // the negotiated suite; empty: refused

    QTest::newRow("TLS 1.3") << TLS1_3_VERSION << TLS1_3_VERSION << QByteArray() << "TLS_AES_128_GCM_SHA256";
    QTest::newRow("TLS 1.2, server order") << TLS1_2_VERSION << TLS1_2_VERSION
                                           << QByteArray("ECDHE-ECDSA-CHACHA20-POLY1305:ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-ECDSA-AES128-GCM-SHA256")
                                           << "ECDHE-ECDSA-AES128-GCM-SHA256";
    QTest::newRow("TLS 1.2, AES-256") << TLS1_2_VERSION << TLS1_2_VERSION << QByteArray("ECDHE-ECDSA-AES256-GCM-SHA384") << "ECDHE-ECDSA-AES256-GCM-SHA384";
    QTest::newRow("CBC") << TLS1_2_VERSION << TLS1_2_VERSION << QByteArray("ECDHE-ECDSA-AES128-SHA256:ECDHE-ECDSA-AES256-SHA") << "";
    QTest::newRow("no forward secrecy") << TLS1_2_VERSION << TLS1_2_VERSION << QByteArray("AES128-GCM-SHA256:AES256-GCM-SHA384") << "";
    QTest::newRow("TLS 1.1") << TLS1_VERSION << TLS1_1_VERSION << QByteArray("ALL") << "";
}

// Built-in TLS offers ECDHE key exchange with AEAD ciphers only, in the server's order, TLS 1.2 and 1.3.
void ConnectionsTest::tlsPolicy()
{
    QFETCH(int, minVersion);
    QFETCH(int, maxVersion);
    QFETCH(QByteArray, ciphers);
    QFETCH(QString, expected);
    TestService svc;
    QVERIFY(startTls(svc));
    QV_START_SERVICE(svc);
    Wire w(portOf(svc));
    const bool ok = w.startTls({minVersion, maxVersion, ciphers.isEmpty() ? nullptr : ciphers.constData()});
    if (expected.isEmpty()) {
        QVERIFY2(!ok, qPrintable(w.protocol() + QLatin1Char(' ') + w.cipher()));
        return;
    }
    QVERIFY(ok);
    QCOMPARE(w.cipher(), expected);
    QVERIFY(w.send(kMe));
    QCOMPARE(statusOf(w.readAnswer(3000)), 401);
}

// TLS connections get what plain ones get: the per-address cap with its 429, a quick 503 when every
// worker is held, and the header deadline.
void ConnectionsTest::tlsSlowClientGuards()
{
    TestService svc;
    QVERIFY(startTls(svc));
    svc.config().maxWorkers = 4;
    svc.config().maxConnectionsPerClient = 5;
    svc.config().headerTimeoutSec = 2;
    QV_START_SERVICE(svc);
    const int port = portOf(svc);

    // Five idle connections from this address are its cap; the sixth reads 429.
    {
        std::vector<std::unique_ptr<Wire>> idle;
        for (int i = 0; i < 5; ++i) {
            idle.push_back(std::make_unique<Wire>(port));
            QVERIFY(idle.back()->startTls());
        }
        QTest::qWait(100);
        Wire over(port);
        QVERIFY(over.startTls());
        QVERIFY(over.send(kMe));
        const QByteArray answer = over.readAnswer(3000);
        QVERIFY2(statusOf(answer) == 429, answer.constData());
    }
    QTest::qWait(200);

    // Four slow requests hold every worker; the fifth connection is answered 503 at once.
    std::vector<SlowHeaders> slow(4);
    for (auto& s : slow)
        QVERIFY(s.start(port, true));
    QTest::qWait(200);
    QElapsedTimer t;
    t.start();
    {
        Wire busy(port);
        QVERIFY(busy.startTls());
        QVERIFY(busy.send(kMe));
        const QByteArray answer = busy.readAnswer(5000);
        QCOMPARE(statusOf(answer), 503);
        QVERIFY2(t.elapsed() < 1500, qPrintable(QString::number(t.elapsed())));
    }

    // The slow ones are cut off at the header deadline, and the workers serve again.
    t.restart();
    while (t.elapsed() < 6000 && !slow.front().wire->closedByPeer()) {
        for (auto& s : slow) {
            s.trickle();
            s.wire->read(100);
        }
    }
    QVERIFY2(t.elapsed() < 3500, qPrintable(QString::number(t.elapsed())));
    for (auto& s : slow)
        QVERIFY(s.wire->closedByPeer());
    Wire after(port);
    QVERIFY(after.startTls());
    QVERIFY(after.send(kMe));
    QCOMPARE(statusOf(after.readAnswer(3000)), 401);
}

QTEST_GUILESS_MAIN(ConnectionsTest)
#include "tst_connections.moc"
