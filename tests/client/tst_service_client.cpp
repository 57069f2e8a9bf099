// The request layer against a small HTTP server of the test's own that gives the odd answers a real
// service rarely does.
#include "service/Accounts.h"
#include "service/ApiError.h"
#include "service/Request.h"
#include "service/ServiceClient.h"
#include "service/TokenStore.h"
#include "session/AuthStore.h"
#include "support/OddServer.h"
#include "support/Outcome.h"
#include "support/TestService.h"

#include <QFile>
#include <QPromise>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTcpServer>
#include <QTcpSocket>
#include <QSslConfiguration>
#include <QTemporaryDir>
#include <QTest>

#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509v3.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>

using namespace qv;
using test::OddServer;
using test::freePort;
using test::outcome;
using test::statusOf;

namespace {

// A raw HTTP server that hands each whole request, with the number of its connection (from 0), to
// `serve`, which writes what it likes on the socket or closes it.
class ScriptedServer : public QObject {
public:
    // Both byte arrays are copied out of the connection's buffer, so a Request stays valid after
    // that buffer is cut. The key stays empty when the request carries no such header.
    struct Request {
        int connection = 0;
        QByteArray body;
        QByteArray key; // Idempotency-Key
    };
    // Must be set before the first request arrives, because calling an empty std::function throws.
    // It runs inside the readyRead handler, after the request has been added to `received`, so a
    // handler that looks at received.size() counts the request it is serving.
    std::function<void(QTcpSocket*, const Request&)> serve;
    QList<Request> received;
    // Counts connections accepted so far. The first connection gets number 0 and leaves the count
    // at 1, so a test that expects numbers 0 and 1 compares this with 2.
    int connections = 0;

    ScriptedServer()
    {
        // Without a port argument the system picks a free one, which url() then reports. A failed
        // QVERIFY returns from the constructor, so nothing is connected in that case.
        QVERIFY(m_server.listen(QHostAddress::LocalHost));
        connect(&m_server, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* socket = m_server.nextPendingConnection()) {
                const int number = connections++;
                // TCP may deliver a request in pieces or several in one go, so what has been read
                // is kept per connection between readyRead signals. The lambda shares ownership of
                // the buffer and keeps it alive until the socket, and its connection with it, is
                // gone.
                auto buffer = std::make_shared<QByteArray>();
                connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
                connect(socket, &QTcpSocket::readyRead, socket, [this, socket, number, buffer] {
                    *buffer += socket->readAll();
                    // Pipelined requests can arrive in a single read and raise only one readyRead,
                    // so each pass takes one whole request off the front until what is left is
                    // incomplete.
                    for (;;) {
                        const qsizetype end = buffer->indexOf("\r\n\r\n");
                        if (end < 0)
                            return;
                        Request r;
                        r.connection = number;
                        qsizetype length = 0;
                        // Splitting at the line feed leaves a carriage return at the end of each
                        // line, which trimmed() takes off. The request line has no header name of
                        // interest and matches neither comparison; names are lowered first because
                        // HTTP header names ignore case.
                        for (const QByteArray& line : buffer->left(end).split('\n')) {
                            const qsizetype colon = line.indexOf(':');
                            const QByteArray name = line.left(colon).trimmed().toLower();
                            if (name == "idempotency-key")
                                r.key = line.mid(colon + 1).trimmed();
                            if (name == "content-length")
                                length = line.mid(colon + 1).trimmed().toLongLong();
                        }
                        // The 4 is the blank line that ends the headers. With end = 100 and a
                        // Content-Length of 7 the request is whole at 111 bytes; until then the
                        // buffer is left as it is and the next readyRead starts parsing from the
                        // top again.
                        if (buffer->size() < end + 4 + length)
                            return;
                        r.body = buffer->mid(end + 4, length);
                        // Cut off exactly this request, so that the next pass begins at the first
                        // byte of the one behind it.
                        buffer->remove(0, end + 4 + length);
                        received << r;
                        serve(socket, r);
                        // The handler may have aborted the connection, and requests still in the
                        // buffer are then neither recorded nor served. Reading the state here is
                        // still valid, because the socket is removed with deleteLater, which waits
                        // for the event loop.
                        if (socket->state() != QAbstractSocket::ConnectedState)
                            return;
                    }
                });
            }
        });
    }
    QUrl url() const { return QUrl(QStringLiteral("http://127.0.0.1:%1").arg(m_server.serverPort())); }

private:
    QTcpServer m_server;
};

// Content-Length is taken from the body itself, since on a connection that stays open it is what
// tells the client where this answer ends and the next begins. For {"n":1} it is 7.
QByteArray jsonAnswer(const QByteArray& body)
{
    return "HTTP/1.1 201 Created\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// A self-signed certificate for 127.0.0.1 (as its IP address) and its key, as PEM files.
bool writeLoopbackCertificate(const QString& certPath, const QString& keyPath)
{
    EVP_PKEY* key = EVP_EC_gen("P-256");
    X509* cert = X509_new();
    // From here `ok` carries the result through each stage. Later stages are skipped once it is
    // false, but the clean-up at the end runs on every path.
    bool ok = key && cert;
    if (ok) {
        // X.509 counts versions from zero, so 2 means version 3, the one that may carry extensions
        // such as the alternative name added below.
        X509_set_version(cert, 2);
        ASN1_INTEGER_set(X509_get_serialNumber(cert), 1);
        // The validity runs from one minute ago to 24 hours from now, both relative to the current
        // time, so the certificate is already valid when the handshake follows at once.
        X509_gmtime_adj(X509_getm_notBefore(cert), -60);
        X509_gmtime_adj(X509_getm_notAfter(cert), 24 * 3600);
        X509_set_pubkey(cert, key);
        X509_NAME* name = X509_get_subject_name(cert);
        X509_NAME_add_entry_by_txt(name, "CN", MBSTRING_ASC, reinterpret_cast<const unsigned char*>("127.0.0.1"), -1, -1, 0);
        // Issuer and subject are the same name and the certificate's own key signs it. That makes
        // it its own authority: adding this one file to the trusted certificates is enough for
        // pipelinedOverTls().
        X509_set_issuer_name(cert, name);
        X509V3_CTX ctx;
        X509V3_set_ctx_nodb(&ctx);
        X509V3_set_ctx(&ctx, cert, cert, nullptr, nullptr, 0);
        X509_EXTENSION* san = X509V3_EXT_conf_nid(nullptr, &ctx, NID_subject_alt_name, "IP:127.0.0.1");
        // Signing comes last because the signature covers every field and extension set before it.
        // X509_sign returns the signature's length, or 0 on failure, hence the comparison.
        ok = san && X509_add_ext(cert, san, -1) && X509_sign(cert, key, EVP_sha256()) > 0;
        // X509_add_ext stores a copy, so the extension made here still has to be freed, whether or
        // not it was added. Null is accepted.
        X509_EXTENSION_free(san);
    }
    FILE* c = ok ? std::fopen(qPrintable(certPath), "w") : nullptr;
    FILE* k = ok ? std::fopen(qPrintable(keyPath), "w") : nullptr;
    // The short circuit keeps null files away from the PEM writers. No cipher is passed, so the
    // key is written unencrypted and can be loaded without a pass phrase.
    ok = c && k && PEM_write_X509(c, cert) && PEM_write_PrivateKey(k, key, nullptr, nullptr, 0, nullptr, nullptr);
    if (c)
        std::fclose(c);
    if (k)
        std::fclose(k);
    X509_free(cert);
    EVP_PKEY_free(key);
    return ok;
}

// The body is {"n":N}, which lets a test server tell the requests apart and lets the tests check
// their order. Only the `pipelined` flag sets this apart from an ordinary JSON POST.
RequestOptions pipelinedPost(int n)
{
    RequestOptions options = api::JsonBody().add(QStringLiteral("n"), n).request(QStringLiteral("POST"));
    options.pipelined = true;
    return options;
}

} // namespace

// Each test gets a server, a token folder, a token store and a client of its own from init(), so a
// token stored in one test is not seen by the next. Tests that need other server behaviour make a
// local server and client but share m_tokens.
class TestServiceClient : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void init();
    void cleanup();

    void errorsAndAbsentAnswers_data();
    void errorsAndAbsentAnswers();
    void unauthorizedEndsTheSession();
    void headersFollowTheStoredToken();
    void encodesPathsAndQueries();
    void unreachableService();
    void silentServiceTimesOut();
    void postsCarryOneKeyEach();
    void pipelinedRequestsFollowEachOtherInOrder();
    void pipelinedRequestsGoAgainOnANewConnection();
    void pipelinedOverTls();
    void bodyKeepsFieldOrder();
    void bodyValuesAreWrittenAsJson();
    void onlyTheLatestAnswerApplies();
    void answersForAClosedScreenAreDropped();
    void serviceAddressCheck_data();
    void serviceAddressCheck();
    void fileTokenStoreIsPrivate();

private:
    std::unique_ptr<OddServer> m_server;
    std::unique_ptr<QTemporaryDir> m_dir;
    std::unique_ptr<FileTokenStore> m_tokens;
    std::unique_ptr<ServiceClient> m_client;
};

// The order follows the dependencies: the store needs the folder for its file, and the client
// needs the server's address and the store. No token is stored yet, so a test starts signed out.
void TestServiceClient::init()
{
    m_server = std::make_unique<OddServer>();
    m_dir = std::make_unique<QTemporaryDir>();
    m_tokens = std::make_unique<FileTokenStore>(m_dir->filePath(TokenStore::key()));
    m_client = std::make_unique<ServiceClient>(m_server->url(), *m_tokens);
}

// Taken down in the reverse order of init(), so the client goes before the store it was given, and
// the store before the folder that holds its file.
void TestServiceClient::cleanup()
{
    m_client.reset();
    m_tokens.reset();
    m_dir.reset();
    m_server.reset();
}

// `expected` takes three forms: "ERR:" and a message for a failed request, "absent" for a success
// without a JSON value, and otherwise the JSON text of the value that should come back.
void TestServiceClient::errorsAndAbsentAnswers_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected");
    QTest::newRow("html 500") << "/api/html500" << "ERR:Request failed";
    QTest::newRow("json 404 message") << "/api/json404" << "ERR:Invoice not found";
    QTest::newRow("json error, empty message") << "/api/nomessage" << "ERR:Request failed";
    QTest::newRow("200 without json") << "/api/plain" << "absent";
    QTest::newRow("media type is case-sensitive") << "/api/upper" << "absent";
    QTest::newRow("charset suffix") << "/api/charset" << "[1,2]";
    QTest::newRow("bare json value") << "/api/bare" << "\"text\"";
    QTest::newRow("unknown route") << "/api/missing" << "ERR:Request failed";
}

void TestServiceClient::errorsAndAbsentAnswers()
{
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QJsonValue answer;
    const QString result = outcome(serviceRequest(path), &answer);
    if (expected.startsWith(QLatin1String("ERR:"))) {
        QCOMPARE(result, expected);
        return;
    }
    QCOMPARE(result, QStringLiteral("OK"));
    if (expected == QLatin1String("absent")) {
        // Undefined is not the same as JSON null: it says that there was no value at all, although
        // the request succeeded.
        QVERIFY(answer.isUndefined());
    } else {
        // QJsonDocument parses only an array or object at the top level, so the expected text is
        // wrapped in an array and taken out again. The bare value "text" becomes ["text"], and its
        // element 0 is compared.
        const QJsonValue want = QJsonDocument::fromJson("[" + expected.toUtf8() + "]").array().at(0);
        QCOMPARE(answer, want);
    }
}

void TestServiceClient::unauthorizedEndsTheSession()
{
    // The session and the client work on the same token store, which is how a 401 met by the
    // client can be followed by the end of this session.
    AuthStore auth(*m_tokens);
    QCOMPARE(outcome(auth.login(QStringLiteral("ravi"), QStringLiteral("pw"))), QStringLiteral("OK"));
    QCOMPARE(m_tokens->readToken(), QStringLiteral("t-ravi"));

    // A 401 for an older token leaves a token stored since in place (a new sign-in meanwhile), and
    // the session that holds it.
    m_tokens->storeToken(QStringLiteral("old"));
    // The request is made while "old" is stored and awaited only after "new" has replaced it.
    // Waiting before the second storeToken() would turn this into the ordinary case, a 401 for the
    // token that is still stored.
    QFuture<QJsonValue> late = serviceRequest(QStringLiteral("/api/unauth"));
    m_tokens->storeToken(QStringLiteral("new"));
    QCOMPARE(outcome(late), QStringLiteral("ERR:Session expired"));
    QCOMPARE(m_tokens->readToken(), QStringLiteral("new"));
    QVERIFY(auth.isAuthenticated());

    // For the stored token: the token goes, and the session ends with the service's message, which
    // the sign-in screen shows.
    QCOMPARE(outcome(serviceRequest(QStringLiteral("/api/unauth"))), QStringLiteral("ERR:Session expired"));
    // The file itself must be gone, not merely emptied; the next check then shows that a missing
    // file reads as an empty token.
    QVERIFY(!QFile::exists(m_tokens->filePath()));
    QCOMPARE(m_tokens->readToken(), QString());
    QVERIFY(!auth.isAuthenticated());
    QCOMPARE(auth.status(), QStringLiteral("idle"));
    QCOMPARE(auth.error(), QStringLiteral("Session expired"));

    // Only the accounts module rejects an answer without JSON.
    m_tokens->storeToken(QStringLiteral("tok-2"));
    // This failure is no 401, so the token must survive it, as the next line checks.
    QCOMPARE(outcome(accounts::fetchCurrentUser()), QStringLiteral("ERR:") + accounts::kUnexpectedResponse);
    QCOMPARE(m_tokens->readToken(), QStringLiteral("tok-2"));
    // Unparseable JSON gives the parser's own text, not our wording.
    const QString bad = outcome(serviceRequest(QStringLiteral("/api/badjson")));
    // The parser's wording is Qt's and may differ between versions, so the test asks only for an
    // error that is not the general message.
    QVERIFY2(bad.startsWith(QLatin1String("ERR:")) && bad != QLatin1String("ERR:Request failed"), qPrintable(bad));
}

void TestServiceClient::headersFollowTheStoredToken()
{
    QJsonValue answer;
    // Nothing has been stored in this test yet, so the request must go out without an
    // Authorization header at all. The JSON content type is sent even with a GET.
    QCOMPARE(outcome(serviceRequest(QStringLiteral("/api/echo")), &answer), QStringLiteral("OK"));
    QCOMPARE(answer[QLatin1String("hasAuthorization")].toBool(), false);
    QCOMPARE(answer[QLatin1String("contentType")].toString(), QStringLiteral("application/json"));
    QCOMPARE(answer[QLatin1String("method")].toString(), QStringLiteral("GET"));

    // A token stored later is read by the next request.
    m_tokens->storeToken(QStringLiteral("abc123"));
    QCOMPARE(outcome(serviceRequest(QStringLiteral("/api/echo"),
                                    api::JsonBody().add(QStringLiteral("x"), 1).request(QStringLiteral("POST"))),
                     &answer),
             QStringLiteral("OK"));
    QCOMPARE(answer[QLatin1String("authorization")].toString(), QStringLiteral("Bearer abc123"));
    QCOMPARE(answer[QLatin1String("method")].toString(), QStringLiteral("POST"));
    QCOMPARE(answer[QLatin1String("body")].toString(), QStringLiteral(R"({"x":1})"));

    // Extra headers replace defaults of the same name.
    RequestOptions custom;
    custom.method = QStringLiteral("DELETE");
    custom.headers.insert("Content-Type", "text/csv");
    QCOMPARE(outcome(serviceRequest(QStringLiteral("/api/echo"), custom), &answer), QStringLiteral("OK"));
    QCOMPARE(answer[QLatin1String("contentType")].toString(), QStringLiteral("text/csv"));
    QCOMPARE(answer[QLatin1String("method")].toString(), QStringLiteral("DELETE"));
}

void TestServiceClient::encodesPathsAndQueries()
{
    QCOMPARE(encodeComponent(QStringLiteral("INV/7")), QStringLiteral("INV%2F7"));
    // Path encoding leaves the marks - _ . ! ~ * ' ( ) alone and writes a space as %20. Other
    // characters go byte by byte in UTF-8, so the rupee sign becomes three escapes, %E2%82%B9.
    QCOMPARE(encodeComponent(QStringLiteral("a-b_c.d!e~f*g'h(i) j#₹")),
             QStringLiteral("a-b_c.d!e~f*g'h(i)%20j%23%E2%82%B9"));
    // Query encoding follows the form rules instead: a space becomes "+", and ~ ! ' are escaped
    // while * is not. The two functions are therefore not interchangeable.
    QCOMPARE(formQuery({{QStringLiteral("page"), QStringLiteral("1")}, {QStringLiteral("q"), QStringLiteral("a b&c")}}),
             QStringLiteral("page=1&q=a+b%26c"));
    QCOMPARE(formQuery({{QStringLiteral("q"), QStringLiteral("x~y*z!'")}}), QStringLiteral("q=x%7Ey*z%21%27"));

    // What goes on the wire is byte for byte what was built.
    const QString path = QStringLiteral("/api/echo/") + encodeComponent(QStringLiteral("INV/7 ₹")) + QStringLiteral("?")
        + formQuery({{QStringLiteral("q"), QStringLiteral("a b&c")}, {QStringLiteral("limit"), QStringLiteral("8")}});
    QJsonValue answer;
    QCOMPARE(outcome(serviceRequest(path), &answer), QStringLiteral("OK"));
    // The %2F must reach the server still escaped. Decoded on the way, the slash in "INV/7" would
    // split the one path segment in two and address another route.
    QCOMPARE(answer[QLatin1String("target")].toString(), QStringLiteral("/api/echo/INV%2F7%20%E2%82%B9?q=a+b%26c&limit=8"));
}

void TestServiceClient::unreachableService()
{
    ServiceClient dead(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(freePort())), *m_tokens);
    m_tokens->storeToken(QStringLiteral("keep"));
    // Refused, and accepted then closed without an answer: one sentence for both, not the socket's text.
    QCOMPARE(outcome(dead.request(QStringLiteral("/api/auth/me"))), QStringLiteral("ERR:") + kUnreachableMessage);
    // The pipelined path has a connection of its own, apart from Qt's transport, so each kind of
    // failure is tried on both and must read the same.
    QCOMPARE(outcome(dead.request(QStringLiteral("/api/items"), pipelinedPost(1))), QStringLiteral("ERR:") + kUnreachableMessage);
    QTcpServer closing;
    QVERIFY(closing.listen(QHostAddress::LocalHost));
    connect(&closing, &QTcpServer::newConnection, &closing, [&closing] {
        while (QTcpSocket* socket = closing.nextPendingConnection())
            socket->close();
    });
    ServiceClient hangsUp(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(closing.serverPort())), *m_tokens);
    QCOMPARE(outcome(hangsUp.request(QStringLiteral("/api/auth/me"))), QStringLiteral("ERR:") + kUnreachableMessage);
    QCOMPARE(outcome(hangsUp.request(QStringLiteral("/api/items"), pipelinedPost(1))), QStringLiteral("ERR:") + kUnreachableMessage);
    // Failing to reach the service says nothing about the token, so it stays; the user is still
    // signed in when the service comes back.
    QCOMPARE(m_tokens->readToken(), QStringLiteral("keep"));
}

void TestServiceClient::silentServiceTimesOut()
{
    // Accepts connections and never answers.
    QTcpServer silent;
    QVERIFY(silent.listen(QHostAddress::LocalHost));
    ServiceClient client(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(silent.serverPort())), *m_tokens);
    // The first value, 300 ms, is for ordinary requests and the second, 2000 ms, for uploads. They
    // are far enough apart for the check on `big` below to fall between them.
    client.setTimeouts(std::chrono::milliseconds(300), std::chrono::milliseconds(2000));
    QFuture<QJsonValue> plain = client.request(QStringLiteral("/api/auth/me"));
    RequestOptions upload;
    upload.method = QStringLiteral("POST");
    // A body of exactly kUploadBytes already counts as an upload, so this tests the threshold
    // itself.
    upload.body = QByteArray(ServiceClient::kUploadBytes, 'x');
    QFuture<QJsonValue> big = client.request(QStringLiteral("/api/signatures"), upload);
    QFuture<QJsonValue> queued = client.request(QStringLiteral("/api/items"), pipelinedPost(1));
    QCOMPARE(outcome(plain), QStringLiteral("ERR:") + kTimeoutMessage);
    QCOMPARE(outcome(queued), QStringLiteral("ERR:") + kTimeoutMessage);
    // This has to come before outcome(big), which waits for the answer. At this point about 300 ms
    // have passed, well short of the upload's 2000.
    QVERIFY2(!big.isFinished(), "an upload has the longer time-out");
    QCOMPARE(outcome(big), QStringLiteral("ERR:") + kTimeoutMessage);
    // Status 0 stands for a failure without any HTTP answer, so callers can tell a time-out from a
    // refusal by the service.
    QCOMPARE(statusOf(plain), 0);
}

// Each POST carries an Idempotency-Key of its own, and the same one when Qt sends it again because
// the kept-alive connection closed before the answer. The server here answers the first request,
// drops the connection on the second, and answers whatever comes next.
void TestServiceClient::postsCarryOneKeyEach()
{
    QTcpServer server;
    QVERIFY(server.listen(QHostAddress::LocalHost));
    // Four entries are expected from three calls: "-" for the GET, key A for the POST that is
    // dropped, key A again when it is resent, and key B for the second POST.
    QList<QByteArray> keys; // per request received: its key, "-" for none
    QHash<QTcpSocket*, QByteArray> buffers;
    connect(&server, &QTcpServer::newConnection, this, [&] {
        while (QTcpSocket* socket = server.nextPendingConnection()) {
            connect(socket, &QTcpSocket::disconnected, socket, &QObject::deleteLater);
            connect(socket, &QTcpSocket::readyRead, socket, [&, socket] {
                QByteArray& buffer = buffers[socket];
                buffer += socket->readAll();
                // One request per signal is enough here, unlike in ScriptedServer: the test waits
                // for each outcome before it makes the next request, so no two are in the buffer
                // together.
                const qsizetype end = buffer.indexOf("\r\n\r\n");
                if (end < 0)
                    return;
                QByteArray key = "-";
                qsizetype length = 0;
                for (const QByteArray& line : buffer.left(end).split('\n')) {
                    const qsizetype colon = line.indexOf(':');
                    const QByteArray name = line.left(colon).trimmed().toLower();
                    const QByteArray value = line.mid(colon + 1).trimmed();
                    if (name == "idempotency-key")
                        key = value;
                    if (name == "content-length")
                        length = value.toLongLong();
                }
                if (buffer.size() < end + 4 + length)
                    return;
                buffer.remove(0, end + 4 + length);
                keys << key;
                // `keys` already includes the current request, so 2 means the first POST. It has
                // been received whole by now, which is the case where only the repeated key tells
                // a service that both copies are one action.
                if (keys.size() == 2) {
                    socket->abort(); // the connection closes before the answer
                    return;
                }
                socket->write("HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\nConnection: keep-alive\r\n\r\n{}");
            });
        }
    });
    ServiceClient client(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort())), *m_tokens);
    const RequestOptions post = api::JsonBody().add(QStringLiteral("amount"), 5).request(QStringLiteral("POST"));
    // The GET comes first to open the connection and leave it idle. The POST then goes out on a
    // connection that was already in use, which is what makes Qt send it again when that
    // connection closes.
    QCOMPARE(outcome(client.request(QStringLiteral("/api/auth/me"))), QStringLiteral("OK"));
    QCOMPARE(outcome(client.request(QStringLiteral("/api/expenses"), post)), QStringLiteral("OK"));
    QCOMPARE(outcome(client.request(QStringLiteral("/api/expenses"), post)), QStringLiteral("OK"));
    QCOMPARE(keys.size(), 4);
    QCOMPARE(keys.at(0), QByteArray("-"));
    QVERIFY2(keys.at(1).size() >= 32, keys.at(1).constData());
    QCOMPARE(keys.at(2), keys.at(1)); // sent again by Qt
    QVERIFY(keys.at(3) != keys.at(1)); // the next action
}

// Pipelined requests go out on one connection without waiting for answers (this server answers
// only once all three are in), in the order they were made, and take their answers in that order
// whatever the framing.
void TestServiceClient::pipelinedRequestsFollowEachOtherInOrder()
{
    ScriptedServer server;
    // The first two calls return without writing, and the third writes all three answers at once.
    // A client that waited for answer 1 before sending request 2 would never get the server to
    // three and would time out.
    server.serve = [&](QTcpSocket* socket, const ScriptedServer::Request&) {
        if (server.received.size() < 3)
            return;
        // The second answer is chunked: size 3 with an extension to be ignored gives {"n, size 4
        // gives ":2}, and size 0 ends it, so the body is {"n":2}. The third has 19 bytes, the
        // exact length of {"message":"Taken"}. Any miscount in one answer would spoil those after
        // it.
        socket->write(jsonAnswer("{\"n\":1}")
                      + "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nTransfer-Encoding: chunked\r\n\r\n"
                        "3;x=y\r\n{\"n\r\n4\r\n\":2}\r\n0\r\n\r\n"
                      + "HTTP/1.1 409 Conflict\r\nContent-Type: application/json; charset=utf-8\r\nContent-Length: 19\r\n\r\n"
                        "{\"message\":\"Taken\"}");
    };
    ServiceClient client(server.url(), *m_tokens);
    QList<QFuture<QJsonValue>> futures;
    for (int n = 1; n <= 3; ++n)
        futures << client.request(QStringLiteral("/api/items"), pipelinedPost(n));
    QJsonValue answer;
    QCOMPARE(outcome(futures[0], &answer), QStringLiteral("OK"));
    QCOMPARE(answer[QLatin1String("n")].toInt(), 1);
    QCOMPARE(outcome(futures[1], &answer), QStringLiteral("OK"));
    QCOMPARE(answer[QLatin1String("n")].toInt(), 2);
    QCOMPARE(outcome(futures[2]), QStringLiteral("ERR:Taken"));
    QCOMPARE(statusOf(futures[2]), 409);
    // All three shared a connection, and the 409 at the end failed only its own request.
    QCOMPARE(server.connections, 1);
    QCOMPARE(server.received.size(), 3);
    for (int i = 0; i < 3; ++i) {
        QCOMPARE(server.received[i].body, QByteArray("{\"n\":") + QByteArray::number(i + 1) + '}');
        QVERIFY(server.received[i].key.size() >= 32);
    }
    QVERIFY(server.received[0].key != server.received[1].key);

    // The same framing the service's HTTP library reads: target, headers and body as sent.
    m_tokens->storeToken(QStringLiteral("abc123"));
    RequestOptions echo = pipelinedPost(7);
    // The name is in lower case on purpose: it must still replace the default content type, and
    // the echoed value below would differ if it did not.
    echo.headers.insert("content-type", "application/json; charset=utf-8");
    QCOMPARE(outcome(m_client->request(QStringLiteral("/api/echo/a%2Fb?q=x+y"), echo), &answer), QStringLiteral("OK"));
    QCOMPARE(answer[QLatin1String("target")].toString(), QStringLiteral("/api/echo/a%2Fb?q=x+y"));
    QCOMPARE(answer[QLatin1String("authorization")].toString(), QStringLiteral("Bearer abc123"));
    QCOMPARE(answer[QLatin1String("contentType")].toString(), QStringLiteral("application/json; charset=utf-8"));
    QCOMPARE(answer[QLatin1String("body")].toString(), QStringLiteral(R"({"n":7})"));
}

// A connection that closes goes on: requests not yet answered go again, once, on a new connection
// with the same Idempotency-Key; one whose answer was cut off fails.
void TestServiceClient::pipelinedRequestsGoAgainOnANewConnection()
{
    ScriptedServer server;
    server.serve = [&](QTcpSocket* socket, const ScriptedServer::Request& r) {
        // The digit stands at index 5, right after the five characters {"n": of the body, so
        // {"n":2} gives 2. This works for single digits only.
        const int n = r.body.mid(5, 1).toInt(); // {"n":N}
        if (r.connection == 0 && n == 2) {
            // abort() throws away data not yet sent, so the answer to request 1 is flushed first.
            // Without that, request 1 could lose its answer and be sent again as well.
            socket->flush();
            socket->abort(); // before its answer
        } else if (r.connection == 1 && n == 3) {
            // Some bytes of an answer show that the service took the request up, so the client
            // must report this one as failed and not send it a second time.
            socket->write("HTTP/1.1 201 Created\r\nContent-Le");
            socket->flush();
            socket->abort(); // in the middle of its answer
        } else {
            socket->write(jsonAnswer("{\"n\":" + QByteArray::number(n) + '}'));
        }
    };
    ServiceClient client(server.url(), *m_tokens);
    QList<QFuture<QJsonValue>> futures;
    for (int n = 1; n <= 3; ++n)
        futures << client.request(QStringLiteral("/api/items"), pipelinedPost(n));
    QJsonValue answer;
    QCOMPARE(outcome(futures[0], &answer), QStringLiteral("OK"));
    QCOMPARE(outcome(futures[1], &answer), QStringLiteral("OK"));
    QCOMPARE(answer[QLatin1String("n")].toInt(), 2);
    QCOMPARE(outcome(futures[2]), QStringLiteral("ERR:") + kUnreachableMessage);
    // Connection 0 answers request 1 and closes on request 2; connection 1 answers request 2 and
    // breaks off in request 3. No third connection follows, because nothing is left to send again.
    QCOMPARE(server.connections, 2);
    QHash<QByteArray, QList<int>> connectionsOfKey;
    // Maps each key to the connections its request arrived on, in order, which shows both where a
    // request went and whether it kept its key.
    for (const ScriptedServer::Request& r : std::as_const(server.received))
        connectionsOfKey[r.key] << r.connection;
    QCOMPARE(connectionsOfKey.value(server.received[0].key), QList<int>{0});
    for (int i : {1, 2}) // both on the first connection, again on the second
        QCOMPARE(connectionsOfKey.value(server.received[i].key).last(), 1);
    // A resend under a fresh key would make a fourth entry here.
    QCOMPARE(connectionsOfKey.size(), 3);

    // Next time a new connection opens for the new request.
    QCOMPARE(outcome(client.request(QStringLiteral("/api/items"), pipelinedPost(4))), QStringLiteral("OK"));
    QCOMPARE(server.connections, 3);
}

// Over HTTPS the pipelined connection checks the service's certificate as Qt's transport does: a
// service the system does not trust is refused with the TLS failure's own words; a trusted one
// answers every request.
void TestServiceClient::pipelinedOverTls()
{
    test::TestService svc;
    const QString cert = svc.dataDir() + QStringLiteral("/cert.pem");
    QVERIFY(writeLoopbackCertificate(cert, svc.dataDir() + QStringLiteral("/key.pem")));
    // The certificate and key must be in the configuration before the service starts, and the
    // address is read only afterwards, when the https check below confirms that TLS is in use.
    svc.config().tlsCert = cert;
    svc.config().tlsKey = svc.dataDir() + QStringLiteral("/key.pem");
    QV_START_SERVICE(svc);
    QVERIFY(svc.baseUrl().startsWith(QLatin1String("https://")));

    ServiceClient untrusting(QUrl(svc.baseUrl()), *m_tokens);
    QFuture<QJsonValue> refused = untrusting.request(QStringLiteral("/api/items"), pipelinedPost(1));
    const QString why = outcome(refused);
    // The message must differ from the one for an unreachable service, because a refused
    // certificate calls for another remedy than a lost connection.
    QVERIFY2(why.startsWith(QLatin1String("ERR:")) && why != QStringLiteral("ERR:") + kUnreachableMessage, qPrintable(why));
    QCOMPARE(statusOf(refused), 0);

    // The default TLS configuration belongs to the whole process, so it is kept here and put back
    // at the end; otherwise later tests would go on trusting this certificate.
    const QSslConfiguration before = QSslConfiguration::defaultConfiguration();
    QSslConfiguration trusting = before;
    trusting.addCaCertificates(cert);
    QSslConfiguration::setDefaultConfiguration(trusting);
    // A new client, made after the default was changed, so that its connections start out with the
    // added authority.
    ServiceClient client(QUrl(svc.baseUrl()), *m_tokens);
    QList<QFuture<QJsonValue>> futures;
    for (int n = 1; n <= 3; ++n)
        futures << client.request(QStringLiteral("/api/items"), pipelinedPost(n));
    futures << client.request(QStringLiteral("/api/items")); // and Qt's own transport beside it
    for (const QFuture<QJsonValue>& f : std::as_const(futures)) {
        QVERIFY(outcome(f).startsWith(QLatin1String("ERR:")));
        // Any HTTP status proves that the handshake went through, since a TLS failure gives 0 as
        // above. 401 is what the service answers when no token is stored.
        QCOMPARE(statusOf(f), 401); // no session: answered, over TLS
    }
    QSslConfiguration::setDefaultConfiguration(before);
}

void TestServiceClient::bodyKeepsFieldOrder()
{
    // QJsonObject sorts its keys and would put "a" first. JsonBody writes fields in the order they
    // are added, and it must then escape the quote in the value itself.
    const QByteArray ordered = api::JsonBody().add(QStringLiteral("z"), 1).add(QStringLiteral("a"), QStringLiteral("\"₹")).text();
    QCOMPARE(ordered, QByteArray("{\"z\":1,\"a\":\"\\\"₹\"}"));
    const QJsonObject record{{QStringLiteral("b"), true}, {QStringLiteral("a"), QJsonValue::Null}, {QStringLiteral("x"), 2}};
    const QStringList order{QStringLiteral("x"), QStringLiteral("missing"), QStringLiteral("b"), QStringLiteral("a")};
    // pick() follows the order of the list, not of the record. A name the record lacks is left
    // out, while a field that is present with null is written as null.
    QCOMPARE(api::JsonBody::pick(record, order).text(), QByteArray("{\"x\":2,\"b\":true,\"a\":null}"));
    QCOMPARE(api::JsonBody().text(), QByteArray("{}"));

    // The status travels with the message.
    QFuture<QJsonValue> missing = serviceRequest(QStringLiteral("/api/json404"));
    QCOMPARE(outcome(missing), QStringLiteral("ERR:Invoice not found"));
    QCOMPARE(statusOf(missing), 404);
}

// Each value as QJsonDocument would write it in an object.
void TestServiceClient::bodyValuesAreWrittenAsJson()
{
    // The list covers the spots where a hand-written encoder can differ from Qt's: control
    // characters, text outside ASCII, half a surrogate pair, exponents, integers beyond what a
    // double holds exactly, and infinity and NaN, for which JSON has no notation.
    const QList<QJsonValue> values{
        QStringLiteral("plain"), QString(), QStringLiteral("quote \" back \\ slash /"), QStringLiteral("tab\tnew\nline\r\b\f"),
        QString(QChar(1)) + QChar(0x1f) + QChar(0x7f), QStringLiteral("₹ 99 · ग्राहक"), QStringLiteral("emoji 🙂"),
        QString(QChar(0xd800)) + QStringLiteral("lone"), 0, -12, 99.5, 1e21, -2.5e-7, 0.1, 9007199254740993.0, qint64(1) << 60, std::numeric_limits<double>::infinity(),
        std::nan(""), true, false, QJsonValue::Null,
        QJsonArray{1, QStringLiteral("a")}, QJsonObject{{QStringLiteral("k"), QStringLiteral("v\n")}}};
    for (const QJsonValue& v : values) {
        // The expected text comes from Qt at run time, so the test holds for whichever notation
        // the Qt in use chooses. The key has a quote and an accented letter so that names are
        // checked along with values.
        const QByteArray want = QJsonDocument(QJsonObject{{QStringLiteral("k\"é"), v}}).toJson(QJsonDocument::Compact);
        QCOMPARE(api::JsonBody().add(QStringLiteral("k\"é"), v).text(), want);
    }
}

void TestServiceClient::onlyTheLatestAnswerApplies()
{
    auto pending = [] {
        // A promise stands in for a request whose answer the test releases by hand. start() marks
        // it as running, as a request in flight would be.
        auto p = std::make_shared<QPromise<QJsonObject>>();
        p->start();
        return p;
    };
    auto answer = [](const std::shared_ptr<QPromise<QJsonObject>>& p, int n) {
        p->addResult(QJsonObject{{QStringLiteral("n"), n}});
        p->finish();
    };
    QObject screen;
    api::LatestAnswer latest;
    QStringList applied;
    auto apply = [&](const QJsonObject& o) { applied << QString::number(o.value(QStringLiteral("n")).toInt()); };
    auto fail = [&](const ApiError& e) { applied << e.message(); };

    // Three searches typed in a row; their answers arrive out of order.
    auto first = pending(), second = pending(), third = pending();
    // Each run() makes the ones before it stale. The newest is answered first, then the second
    // fails and the first succeeds; neither the late failure nor the late result may reach
    // `applied`.
    latest.run(&screen, first->future(), apply, fail);
    latest.run(&screen, second->future(), apply, fail);
    latest.run(&screen, third->future(), apply, fail);
    answer(third, 3);
    second->setException(ApiError(QStringLiteral("stale failure")));
    second->finish();
    answer(first, 1);
    QTRY_COMPARE(applied, QStringList{QStringLiteral("3")});

    // A failure of the latest shows; cancel() drops what is in flight.
    auto fourth = pending();
    latest.run(&screen, fourth->future(), apply, fail);
    fourth->setException(ApiError(QStringLiteral("Search failed")));
    fourth->finish();
    // The total is compared, not just the last entry, so a stale answer from the three searches
    // that slipped in late would show up here as well.
    QTRY_COMPARE(applied.size(), 2);
    QCOMPARE(applied.last(), QStringLiteral("Search failed"));
    auto fifth = pending();
    latest.run(&screen, fifth->future(), apply, fail);
    latest.cancel();
    answer(fifth, 5);
    // There is no signal to wait for when nothing should happen, so the event loop gets 50 ms in
    // which a wrongly kept answer could still arrive.
    QTest::qWait(50);
    QCOMPARE(applied.size(), 2);

    // Nothing reaches a screen that is gone.
    auto* closing = new QObject;
    auto sixth = pending();
    latest.run(closing, sixth->future(), apply, fail);
    delete closing;
    answer(sixth, 6);
    QTest::qWait(50);
    QCOMPARE(applied.size(), 2);
}

void TestServiceClient::answersForAClosedScreenAreDropped()
{
    int delivered = 0;
    auto* screen = new QObject;
    // Both continuations use the screen as their context object, which ties them to its lifetime.
    // The screen is deleted before the event loop runs again, so the answer can only arrive after
    // it is gone.
    QFuture<void> chain = serviceRequest(QStringLiteral("/api/json404"))
                              .then(screen, [&](const QJsonValue&) { ++delivered; })
                              .onFailed(screen, [&](const ApiError&) { ++delivered; });
    delete screen;
    QTest::qWait(300);
    QCOMPARE(delivered, 0);

    // The same request with the screen left open does deliver once. This shows that the zero above
    // comes from the deleted screen and not from an answer that never came.
    auto* open = new QObject;
    serviceRequest(QStringLiteral("/api/json404")).then(open, [&](const QJsonValue&) {}).onFailed(open, [&](const ApiError& e) {
        QCOMPARE(e.message(), QStringLiteral("Invoice not found"));
        ++delivered;
    });
    QTRY_COMPARE(delivered, 1);
    delete open;
}

// An empty `accepted` means the address is refused. Otherwise it is the normalised form: a
// trailing slash is dropped and a port is kept.
void TestServiceClient::serviceAddressCheck_data()
{
    QTest::addColumn<QString>("address");
    QTest::addColumn<QString>("accepted");
    QTest::newRow("https") << "https://billing.example.in" << "https://billing.example.in";
    QTest::newRow("https port, trailing slash") << "https://b.example.in:8443/" << "https://b.example.in:8443";
    QTest::newRow("http loopback v4") << "http://127.0.0.1:8420" << "http://127.0.0.1:8420";
    QTest::newRow("http localhost") << "http://localhost:9000" << "http://localhost:9000";
    QTest::newRow("http loopback v6") << "http://[::1]:8420" << "http://[::1]:8420";
    QTest::newRow("http loopback v4, another of 127/8") << "http://127.8.9.10:8420" << "http://127.8.9.10:8420";
    // This is an ordinary host name that merely begins with the loopback digits, so a comparison
    // of prefixes would wrongly let it through. The rows around it show that plain http is
    // accepted for loopback hosts only.
    QTest::newRow("http name starting like loopback") << "http://127.0.0.1.example.in" << "";
    QTest::newRow("http v6 other host") << "http://[2001:db8::1]:8420" << "";
    QTest::newRow("http other host") << "http://billing.example.in" << "";
    QTest::newRow("http lan address") << "http://192.168.1.20:8420" << "";
    QTest::newRow("ftp") << "ftp://example.in" << "";
    QTest::newRow("no scheme") << "billing.example.in" << "";
}

void TestServiceClient::serviceAddressCheck()
{
    QFETCH(QString, address);
    QFETCH(QString, accepted);
    QString error;
    const QUrl url = checkServiceAddress(address, &error);
    QCOMPARE(url.toString(), accepted);
    // The error text and the address exclude each other: a refused address must explain itself,
    // and an accepted one must leave the text empty.
    QCOMPARE(error.isEmpty(), !accepted.isEmpty());
}

void TestServiceClient::fileTokenStoreIsPrivate()
{
    m_tokens->storeToken(QStringLiteral("secret-token"));
    // The comparison is exact, so any right for the group or for others fails it. The User flags
    // are the rights of the current user, who owns the file, and so repeat the Owner flags.
    QCOMPARE(QFile::permissions(m_tokens->filePath()),
             QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser | QFileDevice::WriteUser);
    m_tokens->storeToken(QStringLiteral("next"));
    // A second store object on the same path has to read the file, so this shows that the new
    // token was written there and not just remembered by m_tokens.
    QCOMPARE(FileTokenStore(m_tokens->filePath()).readToken(), QStringLiteral("next"));
    m_tokens->clearToken();
    QCOMPARE(m_tokens->readToken(), QString());
}





// The tests need an event loop for sockets and futures but no windows, so this main creates only a
// QCoreApplication and runs without a display.
QTEST_GUILESS_MAIN(TestServiceClient)
#include "tst_service_client.moc"
