#pragma once
#include <QString>
#include <QStringList>

#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

namespace qv::test {

// A fake SMTP server on 127.0.0.1 (a free port) that accepts every message and keeps it. Point a
// service at url() as its SMTP URL.
class SmtpSink {
public:
    struct Message {
        QString from; // envelope sender
        QStringList to; // envelope recipients
        QString subject; // unfolded, encoded words decoded
        QString headers;
        QString body; // after the header block, line ends as "\n"
    };

    SmtpSink();
    ~SmtpSink();
    SmtpSink(const SmtpSink&) = delete;
    SmtpSink& operator=(const SmtpSink&) = delete;

    bool isListening() const { return m_port > 0; }
    QString url() const; // smtp://127.0.0.1:PORT
    std::vector<Message> messages() const;
    // Waits until at least `count` messages have arrived (or the time is up); gives all of them.
    std::vector<Message> waitForMessages(size_t count, int timeoutMs = 10000) const;

    // The first http(s) link in a text, or the first line that looks like a token
    // (a single run of 40+ URL-safe Base64 characters).
    static QString firstLink(const QString& text);
    // A header value unfolded, with its RFC 2047 encoded words decoded.
    static QString decodeHeader(const QString& value);
    static QString firstToken(const QString& text);

private:
    void run();
    void serve(int client);

    int m_listener = -1;
    int m_port = 0;
    int m_wake[2] = {-1, -1};
    std::thread m_thread;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_arrived;
    std::vector<Message> m_messages;
};

} // namespace qv::test
