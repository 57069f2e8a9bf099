/*
 * Sends HTTP/1.1 requests down one TCP or TLS connection without waiting for earlier answers, and
 * matches answers to requests purely by order. send() appends to m_pending, and the bytes go out
 * at once or when the connection is ready; readAnswers() cuts whole answers off the front of m_in
 * and hands each to the front request. A lost connection goes through connectionLost(), which
 * fails some requests and may send the others again on a new socket. One timer follows the front
 * request's deadline. Callbacks run only once the queue is in order, since they may call send()
 * again.
 */
#include "service/Pipeline.h"

#include <QPointer>
#include <QSslSocket>
#include <QTcpSocket>
#include <QTimer>

namespace qv {

namespace {

bool isTls(const QUrl& base) { return base.scheme().compare(QLatin1String("https"), Qt::CaseInsensitive) == 0; }

// For these errors connectionLost() gets the socket's own text and fails the whole queue instead
// of sending it again.
bool isTlsFailure(QAbstractSocket::SocketError error)
{
    return error == QAbstractSocket::SslHandshakeFailedError || error == QAbstractSocket::SslInternalError
           || error == QAbstractSocket::SslInvalidUserDataError;
}

// The value of header `name` (lower case) in a block of header lines, or a null array.
QByteArray headerValue(const QList<QByteArray>& lines, const QByteArray& name)
{
    // The lines may still end in '\r', which trimmed() takes off. The first match wins, and a line
    // with no colon is passed over.
    for (const QByteArray& line : lines) {
        const qsizetype colon = line.indexOf(':');
        if (colon > 0 && line.left(colon).trimmed().toLower() == name)
            return line.mid(colon + 1).trimmed();
    }
    return {};
}

// A chunked body that starts at `from`: its bytes and where it ends, or -1 while incomplete (-2 when
// malformed).
qsizetype readChunked(const QByteArray& in, qsizetype from, QByteArray* body)
{
    // Nothing is removed from `in`, so an incomplete body is read again from its start when more
    // bytes arrive; hence the clear. With "3\r\nabc\r\n0\r\n\r\n" from 0, `at` moves to 3, "abc"
    // is appended, `at` becomes 8, the zero chunk moves it to 11, and the empty line there gives
    // 13.
    qsizetype at = from;
    body->clear();
    for (;;) {
        const qsizetype lineEnd = in.indexOf("\r\n", at);
        if (lineEnd < 0)
            return -1;
        // An extension after ';' is cut off before the size is read as hexadecimal: "1a;x" means
        // 26 bytes.
        QByteArray sizeText = in.mid(at, lineEnd - at);
        if (const qsizetype semi = sizeText.indexOf(';'); semi >= 0)
            sizeText.truncate(semi);
        bool ok = false;
        const qint64 size = sizeText.trimmed().toLongLong(&ok, 16);
        if (!ok || size < 0)
            return -2;
        at = lineEnd + 2;
        if (size == 0) {
            // Trailer lines, then an empty line.
            for (;;) {
                const qsizetype end = in.indexOf("\r\n", at);
                if (end < 0)
                    return -1;
                if (end == at)
                    return end + 2;
                at = end + 2;
            }
        }
        if (in.size() < at + size + 2)
            return -1;
        body->append(in.constData() + at, size);
        at += size + 2;
    }
}

} // namespace

Pipeline::Pipeline(QUrl base, QObject* parent)
    : QObject(parent)
    , m_base(std::move(base))
    , m_deadlineTimer(new QTimer(this))
{
    QUrl origin = m_base;
    origin.setUserInfo(QString());
    m_host = origin.authority(QUrl::FullyEncoded).toLatin1();
    m_deadlineTimer->setSingleShot(true);
    connect(m_deadlineTimer, &QTimer::timeout, this, &Pipeline::checkDeadline);
}

Pipeline::~Pipeline() = default;

void Pipeline::send(const QByteArray& method, const QByteArray& target, const QList<QPair<QByteArray, QByteArray>>& headers,
                    const QByteArray& body, std::chrono::milliseconds timeout, Done done)
{
    // The request is built once and kept, so that a resend has the same bytes. A path in m_base is
    // not added here: `target` goes out as given.
    QByteArray wire = method + ' ' + (target.isEmpty() ? QByteArrayLiteral("/") : target) + " HTTP/1.1\r\nHost: " + m_host + "\r\n";
    for (const auto& [name, value] : headers)
        wire += name + ": " + value + "\r\n";
    wire += "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
    // The deadline runs from here, so it also covers connecting and any resend.
    m_pending.push_back({std::move(wire), std::move(done), QDeadlineTimer(timeout)});
    // The timer serves only the front request. With others ahead, it is started for this one when
    // it reaches the front.
    if (m_pending.size() == 1)
        m_deadlineTimer->start(std::max<qint64>(0, m_pending.front().deadline.remainingTime()));
    // While a socket is still connecting neither branch runs: its `ready` handler writes whatever
    // is queued by then.
    if (!m_socket)
        connectSocket();
    else if (m_connected)
        writeUnsent();
}

void Pipeline::connectSocket()
{
    m_connected = false;
    m_answerBegun = false;
    m_in.clear();
    const bool tls = isTls(m_base);
    QTcpSocket* socket = tls ? new QSslSocket(this) : new QTcpSocket(this);
    m_socket = socket;
    // Each handler keeps its own socket and compares it with m_socket, so that a late signal from
    // a replaced connection is ignored.
    auto ready = [this, socket] {
        if (socket != m_socket)
            return;
        m_connected = true;
        socket->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        writeUnsent();
    };
    // Over TLS, requests wait for the end of the handshake, not just for the TCP connection.
    if (tls)
        connect(static_cast<QSslSocket*>(socket), &QSslSocket::encrypted, this, ready);
    else
        connect(socket, &QTcpSocket::connected, this, ready);
    connect(socket, &QTcpSocket::readyRead, this, [this, socket] {
        if (socket == m_socket)
            readAnswers();
    });
    auto lost = [this, socket] {
        if (socket != m_socket)
            return;
        const QAbstractSocket::SocketError error = socket->error();
        // Answers that arrived with the close still count.
        m_in += socket->readAll();
        readAnswers();
        if (socket == m_socket)
            connectionLost(!m_connected || isTlsFailure(error), isTlsFailure(error) ? socket->errorString() : QString());
    };
    // One failure can raise both signals. dropSocket() disconnects them, so the loss is handled
    // once.
    connect(socket, &QAbstractSocket::errorOccurred, this, lost);
    connect(socket, &QAbstractSocket::disconnected, this, lost);
    const quint16 port = quint16(m_base.port(tls ? 443 : 80));
    if (tls)
        static_cast<QSslSocket*>(socket)->connectToHostEncrypted(m_base.host(), port);
    else
        socket->connectToHost(m_base.host(), port);
}

void Pipeline::writeUnsent()
{
    // connectionLost() clears `written` on requests that are to go again, while `sends` keeps
    // counting across connections.
    for (Pending& p : m_pending) {
        if (p.written)
            continue;
        p.written = true;
        ++p.sends;
        m_socket->write(p.wire);
    }
}

bool Pipeline::takeAnswer(Arrival* arrival, bool* closeAfter)
{
    for (;;) {
        const qsizetype headEnd = m_in.indexOf("\r\n\r\n");
        if (headEnd < 0)
            return false;
        // Splitting at '\n' leaves a '\r' on the lines, so the status line is trimmed before it is
        // taken apart.
        const QList<QByteArray> lines = m_in.left(headEnd).split('\n');
        const QList<QByteArray> statusLine = lines.first().trimmed().split(' ');
        bool ok = false;
        const int status = statusLine.size() >= 2 && statusLine.first().startsWith("HTTP/") ? statusLine.at(1).toInt(&ok) : 0;
        if (!ok || status < 100) {
            arrival->status = -1; // unreadable
            return true;
        }
        const qsizetype bodyStart = headEnd + 4;
        if (status < 200) { // an interim answer; the real one follows
            m_in.remove(0, bodyStart);
            continue;
        }
        // HTTP/1.1 keeps the connection open unless told "close"; HTTP/1.0 closes it unless told
        // "keep-alive".
        const QByteArray connection = headerValue(lines, "connection").toLower();
        *closeAfter = connection == "close" || (statusLine.first() == "HTTP/1.0" && connection != "keep-alive");
        qsizetype end = bodyStart;
        const QByteArray length = headerValue(lines, "content-length");
        // Chunked framing takes precedence over a Content-Length, as HTTP/1.1 requires.
        if (headerValue(lines, "transfer-encoding").toLower().contains("chunked")) {
            end = readChunked(m_in, bodyStart, &arrival->body);
            if (end == -2) {
                arrival->status = -1;
                return true;
            }
            if (end < 0)
                return false;
        } else if (!length.isNull()) {
            const qint64 size = length.toLongLong(&ok);
            if (!ok || size < 0) {
                arrival->status = -1;
                return true;
            }
            if (m_in.size() < bodyStart + size)
                return false;
            end = bodyStart + size;
            arrival->body = m_in.mid(bodyStart, size);
        } else if (status != 204 && status != 304) {
            return false; // the body runs to the close; the service always sends a length
        }
        arrival->status = status;
        arrival->contentType = headerValue(lines, "content-type");
        arrival->menus = headerValue(lines, "x-menu-permissions");
        // Only this answer's bytes go; what remains belongs to the next request's answer.
        m_in.remove(0, end);
        return true;
    }
}

void Pipeline::readAnswers()
{
    if (m_socket)
        m_in += m_socket->readAll();
    if (m_pending.empty())
        m_in.clear(); // nothing was asked: not an answer
    // A callback may delete this object, so `self` is checked before members are touched again.
    QPointer<Pipeline> self(this);
    while (!m_in.isEmpty() && !m_pending.empty()) {
        m_answerBegun = true;
        Arrival arrival;
        bool closeAfter = false;
        if (!takeAnswer(&arrival, &closeAfter))
            return;
        if (arrival.status < 0) {
            // After an unreadable answer nobody can tell where the next one starts, so the whole
            // queue fails with it.
            dropSocket();
            Arrival unreadable;
            unreadable.transportText = QStringLiteral("The service's answer could not be read.");
            failAll(unreadable);
            return;
        }
        // The request leaves the queue before its callback runs, so a send() from there sees the
        // true queue.
        Pending front = std::move(m_pending.front());
        m_pending.pop_front();
        m_answerBegun = !m_in.isEmpty();
        if (!m_pending.empty())
            m_deadlineTimer->start(std::max<qint64>(0, m_pending.front().deadline.remainingTime()));
        else
            m_deadlineTimer->stop();
        front.done(arrival);
        if (!self)
            return;
        // The service will answer nothing more here, so requests already written behind this one
        // must go out again on a new connection.
        if (closeAfter) {
            connectionLost(false, QString());
            return;
        }
    }
}

void Pipeline::connectionLost(bool neverServed, const QString& why)
{
    // Taken before dropSocket(), which resets it.
    const bool begun = m_answerBegun;
    dropSocket();
    Arrival lost;
    lost.unreachable = why.isEmpty();
    lost.transportText = why;
    if (neverServed) {
        failAll(lost);
        return;
    }
    // A request whose answer was cut off, or that already went twice, fails; the others go again.
    QPointer<Pipeline> self(this);
    // With A, B and C written and A's answer cut off, A fails while B and C go again. If that
    // connection is lost too, both have `sends` at 2 and fail, so no request is written a third
    // time.
    std::deque<Pending> again;
    std::deque<Pending> failed;
    bool first = true;
    for (Pending& p : m_pending) {
        if (p.written && ((first && begun) || p.sends >= 2)) {
            failed.push_back(std::move(p));
        } else {
            p.written = false;
            again.push_back(std::move(p));
        }
        first = false;
    }
    // The survivors are queued and reconnecting before any callback runs, so a request sent from a
    // callback lines up behind them.
    m_pending = std::move(again);
    if (!m_pending.empty()) {
        m_deadlineTimer->start(std::max<qint64>(0, m_pending.front().deadline.remainingTime()));
        connectSocket();
    } else {
        m_deadlineTimer->stop();
    }
    for (Pending& p : failed) {
        p.done(lost);
        if (!self)
            return;
    }
}

void Pipeline::failAll(const Arrival& arrival)
{
    m_deadlineTimer->stop();
    // Callers drop the socket first. With the queue emptied here, a send() from a callback starts
    // a new queue and connection, and is not failed by this loop.
    std::deque<Pending> all = std::move(m_pending);
    m_pending.clear();
    QPointer<Pipeline> self(this);
    for (Pending& p : all) {
        p.done(arrival);
        if (!self)
            return;
    }
}

void Pipeline::checkDeadline()
{
    if (m_pending.empty())
        return;
    // Qt's coarse timers may fire slightly early; the timer is then set for the time left.
    if (!m_pending.front().deadline.hasExpired()) {
        m_deadlineTimer->start(std::max<qint64>(0, m_pending.front().deadline.remainingTime()));
        return;
    }
    // The ones behind it wait on the same connection: they fail with it.
    dropSocket();
    Arrival late;
    late.timedOut = true;
    failAll(late);
}

void Pipeline::dropSocket()
{
    if (!m_socket)
        return;
    QTcpSocket* socket = m_socket;
    m_socket = nullptr;
    m_connected = false;
    m_answerBegun = false;
    m_in.clear();
    // Disconnected before abort(), whose signals would otherwise run the loss handler again. The
    // deletion is deferred because this can run inside one of the socket's own signals.
    socket->disconnect(this);
    socket->abort();
    socket->deleteLater();
}

} // namespace qv
