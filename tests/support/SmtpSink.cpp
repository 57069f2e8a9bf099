/*
 * Receives mail over a loopback socket and keeps it for the test to inspect. One background thread
 * accepts a client, serves its session to the end and then accepts the next. Finished messages go
 * into m_messages under m_mutex, and m_arrived wakes those waiting for them. A pipe polled beside
 * the sockets lets the destructor interrupt the thread wherever it waits.
 */
#include "support/SmtpSink.h"

#include <QRegularExpression>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>

namespace qv::test {

// A failed step returns early with m_port still 0, so isListening() is false and no thread runs;
// the destructor closes whatever was opened.
SmtpSink::SmtpSink()
{
    if (pipe(m_wake) != 0)
        return;
    m_listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system choose a free port; getsockname() below reads back which one it
    // chose.
    addr.sin_port = 0;
    socklen_t len = sizeof addr;
    if (m_listener < 0 || bind(m_listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || listen(m_listener, 8) != 0
        || getsockname(m_listener, reinterpret_cast<sockaddr*>(&addr), &len) != 0)
        return;
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { run(); });
}

SmtpSink::~SmtpSink()
{
    // The byte is never read from the pipe, so it stays visible to both polls: first readLine()
    // gives up and ends the session, then run() returns. The descriptors are closed after the join
    // because the thread still uses them until then.
    if (m_wake[1] >= 0)
        (void)!write(m_wake[1], "x", 1);
    if (m_thread.joinable())
        m_thread.join();
    for (int fd : {m_listener, m_wake[0], m_wake[1]}) {
        if (fd >= 0)
            close(fd);
    }
}

QString SmtpSink::url() const { return QStringLiteral("smtp://127.0.0.1:%1").arg(m_port); }

std::vector<SmtpSink::Message> SmtpSink::messages() const
{
    std::lock_guard lock(m_mutex);
    return m_messages;
}

std::vector<SmtpSink::Message> SmtpSink::waitForMessages(size_t count, int timeoutMs) const
{
    std::unique_lock lock(m_mutex);
    // The lock is released while waiting, so the thread can add messages. If enough have already
    // arrived, this returns at once; after a time-out the result may hold fewer than `count`.
    m_arrived.wait_for(lock, std::chrono::milliseconds(timeoutMs), [&] { return m_messages.size() >= count; });
    return m_messages;
}

void SmtpSink::run()
{
    for (;;) {
        pollfd fds[2] = {{m_listener, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
        // A failed poll, for instance one interrupted by a signal, is simply tried again.
        if (poll(fds, 2, -1) < 0)
            continue;
        // Tested before accept(), so a waiting client cannot delay the shutdown.
        if (fds[1].revents)
            return;
        const int client = accept(m_listener, nullptr, nullptr);
        if (client >= 0) {
            serve(client);
            close(client);
        }
    }
}

// One SMTP session: enough of RFC 5321 for libcurl (no STARTTLS, no AUTH).
void SmtpSink::serve(int client)
{
    std::string buffer;
    // MSG_NOSIGNAL keeps a client that has hung up from killing the test process with SIGPIPE.
    auto say = [&](const char* line) { (void)!::send(client, line, strlen(line), MSG_NOSIGNAL); };
    // Gives one line without its CRLF. Bytes beyond it stay in `buffer` for the next call, so
    // several lines in one chunk, or a CRLF split between two chunks, are handled. It returns
    // false when the client closes, when 10 s pass without data, or on shutdown.
    auto readLine = [&](std::string& line) -> bool {
        for (;;) {
            const size_t end = buffer.find("\r\n");
            if (end != std::string::npos) {
                line = buffer.substr(0, end);
                buffer.erase(0, end + 2);
                return true;
            }
            pollfd fds[2] = {{client, POLLIN, 0}, {m_wake[0], POLLIN, 0}};
            if (poll(fds, 2, 10000) <= 0 || fds[1].revents)
                return false;
            char chunk[4096];
            const ssize_t n = recv(client, chunk, sizeof chunk, 0);
            if (n <= 0)
                return false;
            buffer.append(chunk, static_cast<size_t>(n));
        }
    };
    say("220 sink.test ESMTP\r\n");
    Message current;
    std::string line;
    while (readLine(line)) {
        const QString cmd = QString::fromStdString(line.substr(0, 4)).toUpper();
        if (cmd == QLatin1String("EHLO") || cmd == QLatin1String("HELO")) {
            say("250-sink.test\r\n250 8BITMIME\r\n");
        } else if (cmd == QLatin1String("MAIL")) {
            // A new envelope starts here, dropping what the previous message left in `current`;
            // RSET itself clears nothing.
            current = Message{};
            current.from = QString::fromStdString(line).section(QLatin1Char(':'), 1).trimmed().remove(QLatin1Char('<')).remove(QLatin1Char('>'));
            say("250 OK\r\n");
        } else if (cmd == QLatin1String("RCPT")) {
            current.to << QString::fromStdString(line).section(QLatin1Char(':'), 1).trimmed().remove(QLatin1Char('<')).remove(QLatin1Char('>'));
            say("250 OK\r\n");
        } else if (cmd == QLatin1String("DATA")) {
            say("354 End with <CRLF>.<CRLF>\r\n");
            std::string data;
            bool complete = false;
            while (readLine(line)) {
                if (line == ".") {
                    complete = true;
                    break;
                }
                // The sender doubles a leading dot so that a text line cannot look like the end
                // mark; "..x" is restored to ".x" here.
                data += (line.rfind("..", 0) == 0 ? line.substr(1) : line) + "\n";
            }
            // A connection lost in the middle of the data leaves no partial message behind.
            if (!complete)
                return;
            const QString text = QString::fromUtf8(data.data(), static_cast<qsizetype>(data.size()));
            // The first blank line ends the headers. Without one, indexOf() gives -1, left(-1)
            // takes the whole text as headers and the body stays empty.
            const qsizetype split = text.indexOf(QStringLiteral("\n\n"));
            current.headers = text.left(split);
            current.body = split >= 0 ? text.mid(split + 2) : QString();
            // Lines starting with a space or tab continue the subject, so they are captured with
            // it and unfolded by decodeHeader().
            static const QRegularExpression subject(QStringLiteral("^Subject: (.*(?:\n[ \t].*)*)$"), QRegularExpression::MultilineOption);
            current.subject = decodeHeader(subject.match(current.headers).captured(1));
            {
                // The message is stored before the 250 reply, so a client that has seen its mail
                // accepted can rely on messages() containing it.
                std::lock_guard lock(m_mutex);
                m_messages.push_back(current);
            }
            m_arrived.notify_all();
            say("250 OK queued\r\n");
        } else if (cmd == QLatin1String("QUIT")) {
            say("221 Bye\r\n");
            return;
        } else if (cmd == QLatin1String("RSET") || cmd == QLatin1String("NOOP")) {
            say("250 OK\r\n");
        } else {
            say("502 Not implemented\r\n");
        }
    }
}

QString SmtpSink::decodeHeader(const QString& value)
{
    QString unfolded = value;
    unfolded.replace(QRegularExpression(QStringLiteral("\n[ \t]")), QStringLiteral(" "));
    // Encoded words ("=?charset?B|Q?text?="); the white space between two of them is dropped.
    static const QRegularExpression word(QStringLiteral("=\\?([^?]+)\\?([BbQq])\\?([^?]*)\\?=(\\s+(?==\\?))?"));
    // `at` marks the end of the last encoded word, so plain text between words is copied
    // unchanged. The charset is matched but not used: decoded bytes are read as UTF-8.
    QString out;
    qsizetype at = 0;
    for (auto it = word.globalMatch(unfolded); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += unfolded.mid(at, m.capturedStart() - at);
        const QByteArray data = m.captured(3).toLatin1();
        QByteArray bytes;
        if (m.captured(2).toUpper() == QLatin1String("B")) {
            bytes = QByteArray::fromBase64(data);
        } else {
            QByteArray q = data;
            // In Q encoding "_" means a space and "=" starts a hex pair, so "a_b=21" becomes "a
            // b!". Underscores are replaced first, so that one written as =5F survives.
            q.replace('_', ' ');
            bytes = QByteArray::fromPercentEncoding(q, '=');
        }
        out += QString::fromUtf8(bytes);
        at = m.capturedEnd();
    }
    return (out + unfolded.mid(at)).trimmed();
}

QString SmtpSink::firstLink(const QString& text)
{
    // The match runs to the next white space, so punctuation directly behind a link is returned
    // with it.
    static const QRegularExpression re(QStringLiteral(R"(https?://\S+)"));
    return re.match(text).captured(0);
}

QString SmtpSink::firstToken(const QString& text)
{
    static const QRegularExpression re(QStringLiteral(R"(^\s*([A-Za-z0-9_-]{40,})\s*$)"), QRegularExpression::MultilineOption);
    return re.match(text).captured(1);
}

} // namespace qv::test
