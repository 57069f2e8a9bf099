/*
 * Builds MIME messages and hands them to an SMTP server through libcurl, normally from one worker
 * thread that drains a queue. The constructor checks both settings and starts the worker only if
 * they pass; send() queues a message, run() takes it out, and deliver() turns it into text with
 * messageText() and transfers it. sendNow() calls deliver() directly on its caller's thread. One
 * mutex guards the queue and the busy and stopping flags, while the settings stay fixed once the
 * worker runs, so deliver() reads them without a lock.
 */
#include "mail/Mailer.h"
#include "net/Curl.h"

#include <QDateTime>
#include <QLocale>
#include <QUrl>
#include <QUuid>

#include <algorithm>


#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <deque>
#include <mutex>
#include <thread>

namespace qv::server {

namespace {

// A line break inside a header value would end that header and begin another, so CR and LF each
// become a space: "a\r\nb" goes out as "a  b".
QString oneLine(QString s)
{
    s.replace(QLatin1Char('\r'), QLatin1Char(' '));
    s.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return s.trimmed();
}

// Without a complete <...> pair the whole text, trimmed, counts as the address.
QString bareAddress(const QString& from)
{
    const qsizetype open = from.indexOf(QLatin1Char('<'));
    const qsizetype close = from.indexOf(QLatin1Char('>'), open + 1);
    return open >= 0 && close > open ? from.mid(open + 1, close - open - 1).trimmed() : from.trimmed();
}

// Tab and DEL fall outside the range. Empty text passes, so headerText() returns it unencoded.
bool printableAscii(const QString& text)
{
    return std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() >= 0x20 && c.unicode() < 0x7f; });
}

// A header text as it goes out: printable ASCII as it is, anything else as RFC 2047 encoded words
// ("=?UTF-8?B?…?="), each holding whole characters and on a line of at most 76 characters (`used` of
// the first taken by the header's name), folded with `separator` (a space within a parameter).
QByteArray headerText(const QString& text, qsizetype used, const char* separator = "\r\n ")
{
    if (printableAscii(text))
        return text.toLatin1();
    const QByteArray utf8 = text.toUtf8();
    QByteArrayList words;
    for (qsizetype start = 0; start < utf8.size();) {
        // Base64 makes 4 characters of 3 bytes. A subject has used = 9, so 76 - 9 - 12 leaves 55
        // characters: 13 groups, or 39 bytes. Later words have 63 characters, or 45 bytes. At
        // least one group is taken even when the room is smaller.
        const qsizetype room = (words.isEmpty() ? 76 - used : 75) - 12; // less "=?UTF-8?B?" and "?="
        qsizetype end = std::min(utf8.size(), start + std::max<qsizetype>(room / 4, 1) * 3);
        // A byte of the form 10xxxxxx continues a UTF-8 character, so the cut moves back to that
        // character's start. Keeping end above start makes every round consume something.
        while (end > start + 1 && end < utf8.size() && (uchar(utf8.at(end)) & 0xC0) == 0x80)
            --end; // not inside a character
        words << "=?UTF-8?B?" + utf8.mid(start, end - start).toBase64() + "?=";
        start = end;
    }
    return words.join(separator);
}

// "Name <address>" with the name encoded when it needs to be.
QByteArray addressHeader(const QString& mailbox, qsizetype used)
{
    const qsizetype open = mailbox.indexOf(QLatin1Char('<'));
    QString name = open > 0 ? mailbox.left(open).trimmed() : QString();
    // Encoded words are not recognised inside a quoted string, so the quotes come off before the
    // name is encoded.
    if (name.size() >= 2 && name.startsWith(QLatin1Char('"')) && name.endsWith(QLatin1Char('"')))
        name = name.mid(1, name.size() - 2);
    if (name.isEmpty() || printableAscii(mailbox))
        return mailbox.toUtf8();
    return headerText(name, used) + "\r\n <" + bareAddress(mailbox).toUtf8() + '>';
}

struct Upload {
    QByteArray data;
    qsizetype offset = 0;
};

// libcurl calls this repeatedly for the next piece, at most size * count bytes. Once offset
// reaches the end it returns 0, which tells libcurl that the upload is complete.
size_t readUpload(char* buffer, size_t size, size_t count, void* user)
{
    auto* up = static_cast<Upload*>(user);
    const size_t room = size * count;
    const size_t left = static_cast<size_t>(up->data.size() - up->offset);
    const size_t n = std::min(room, left);
    memcpy(buffer, up->data.constData() + up->offset, n);
    up->offset += static_cast<qsizetype>(n);
    return n;
}

} // namespace

struct Mailer::Impl {
    QUrl url;
    QString from;
    bool configured = false;
    QStringList missing;

    std::mutex mutex;
    std::condition_variable cv;
    std::condition_variable idle;
    std::deque<MailMessage> queue;
    // True from taking a message off the queue until its delivery has ended; flush() needs it
    // because the queue is already empty while the last message is being sent.
    bool busy = false;
    bool stopping = false;
    std::thread thread;

    void run()
    {
        for (;;) {
            MailMessage message;
            {
                std::unique_lock lock(mutex);
                busy = false;
                idle.notify_all();
                // Stopping alone does not end the loop: the worker returns only when the queue is
                // empty too, so messages queued before shutdown still get their delivery attempt.
                cv.wait(lock, [this] { return stopping || !queue.empty(); });
                if (queue.empty())
                    return;
                message = std::move(queue.front());
                queue.pop_front();
                busy = true;
            }
            // Runs without the lock, so send() can queue more during a slow transfer. A failed
            // message is not queued again.
            deliver(message);
        }
    }

    // The message as sent: headers, then the text alone or, with attachments, a multipart body.
    QByteArray messageText(const MailMessage& m) const
    {
        QByteArray head;
        // The C locale gives the English day and month names the header requires, and the UTC time
        // matches the literal +0000.
        head += "Date: " + QLocale::c().toString(QDateTime::currentDateTimeUtc(), QStringLiteral("ddd, dd MMM yyyy HH:mm:ss +0000")).toLatin1() + "\r\n";
        head += "From: " + addressHeader(oneLine(from), 6) + "\r\n";
        head += "To: " + addressHeader(oneLine(m.to), 4) + "\r\n";
        head += "Subject: " + headerText(oneLine(m.subject), 9) + "\r\n";
        head += "Message-ID: <" + QUuid::createUuid().toString(QUuid::WithoutBraces).toUtf8() + '@'
            + bareAddress(from).section(QLatin1Char('@'), 1).toUtf8() + ">\r\nMIME-Version: 1.0\r\n";
        QString body = m.body;
        // Reducing CRLF to LF first keeps existing pairs intact; replacing LF alone would turn
        // "\r\n" into "\r\r\n".
        body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
        body.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
        const QByteArray textPart = "Content-Type: text/plain; charset=utf-8\r\nContent-Transfer-Encoding: 8bit\r\n\r\n" + body.toUtf8() + "\r\n";
        if (m.attachments.empty())
            return head + textPart;
        // The underscore is not in the base64 alphabet, so no attachment line can match the
        // boundary; the random part keeps it apart from the text.
        const QByteArray boundary = "=_qv_" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
        QByteArray out = head + "Content-Type: multipart/mixed;\r\n boundary=\"" + boundary + "\"\r\n\r\n";
        out += "--" + boundary + "\r\n" + textPart;
        for (const MailAttachment& a : m.attachments)
            out += "--" + boundary + "\r\n" + attachmentPart(a);
        out += "--" + boundary + "--\r\n";
        return out;
    }

    static QByteArray attachmentPart(const MailAttachment& a)
    {
        // The name is quoted: quotes, backslashes and line breaks would end the header early. One
        // beyond ASCII goes as UTF-8 (RFC 2231), and as encoded words for older readers.
        QString name = oneLine(a.fileName);
        name.remove(QLatin1Char('"')).remove(QLatin1Char('\\'));
        QByteArray part;
        if (printableAscii(name)) {
            part = "Content-Type: " + a.mediaType + "; name=\"" + name.toLatin1() + "\"\r\n"
                + "Content-Disposition: attachment; filename=\"" + name.toLatin1() + "\"\r\n";
        } else {
            part = "Content-Type: " + a.mediaType + ";\r\n name=\"" + headerText(name, 7, " ") + "\"\r\n"
                + "Content-Disposition: attachment;\r\n filename*=UTF-8''" + name.toUtf8().toPercentEncoding() + "\r\n";
        }
        part += "Content-Transfer-Encoding: base64\r\n\r\n";
        const QByteArray encoded = a.data.toBase64();
        // 100 bytes encode to 136 characters, sent as lines of 76 and 60. Empty data adds no line.
        for (qsizetype i = 0; i < encoded.size(); i += 76)
            part += encoded.mid(i, 76) + "\r\n";
        return part;
    }

    // Hands the message to the SMTP server; gives "" or libcurl's reason for the failure.
    QString deliver(const MailMessage& m)
    {
        const QString to = oneLine(m.to);
        // libcurl keeps only a pointer to this, so it must outlive easy_perform().
        Upload upload{messageText(m), 0};

        QString unavailable;
        const curl::Library* lib = curl::library(&unavailable);
        if (!lib)
            return unavailable;
        CURL* curl = lib->easy_init();
        if (!curl)
            return QStringLiteral("no mail client");
        const bool tls = url.scheme() == QLatin1String("smtps");
        const QString host = url.host();
        const int port = url.port(tls ? 465 : 25);
        // Rebuilt from scheme, host and port alone; the user name and password go to libcurl as
        // separate options.
        const QByteArray target = QStringLiteral("%1://%2:%3").arg(url.scheme(), host).arg(port).toUtf8();
        const QByteArray user = url.userName(QUrl::FullyDecoded).toUtf8();
        const QByteArray pass = url.password(QUrl::FullyDecoded).toUtf8();
        const QByteArray mailFrom = (QLatin1Char('<') + bareAddress(from) + QLatin1Char('>')).toUtf8();
        const QByteArray rcpt = (QLatin1Char('<') + bareAddress(to) + QLatin1Char('>')).toUtf8();
        // libcurl does not copy the recipient list, so it is freed only after the transfer. The
        // string options are copied when set.
        curl_slist* rcpts = lib->slist_append(nullptr, rcpt.constData());
        lib->easy_setopt(curl, CURLOPT_URL, target.constData());
        if (!user.isEmpty()) {
            lib->easy_setopt(curl, CURLOPT_USERNAME, user.constData());
            lib->easy_setopt(curl, CURLOPT_PASSWORD, pass.constData());
        }
        // Credentials never travel in the clear: plain smtp:// upgrades with STARTTLS, required
        // unless the server is on this machine.
        const bool loopback = host == QLatin1String("localhost") || host.startsWith(QLatin1String("127.")) || host == QLatin1String("::1");
        // CURLUSESSL_ALL makes the transfer fail if TLS cannot be had, while CURLUSESSL_TRY
        // carries on without it. With smtps the connection is encrypted from the start.
        if (!tls)
            lib->easy_setopt(curl, CURLOPT_USE_SSL, static_cast<long>(user.isEmpty() || loopback ? CURLUSESSL_TRY : CURLUSESSL_ALL));
        lib->easy_setopt(curl, CURLOPT_MAIL_FROM, mailFrom.constData());
        lib->easy_setopt(curl, CURLOPT_MAIL_RCPT, rcpts);
        lib->easy_setopt(curl, CURLOPT_READFUNCTION, readUpload);
        lib->easy_setopt(curl, CURLOPT_READDATA, &upload);
        lib->easy_setopt(curl, CURLOPT_UPLOAD, 1L);
        lib->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 15L);
        // Covers the whole transfer, connecting included. It also bounds shutdown: three queued
        // messages can hold the destructor for about three minutes.
        lib->easy_setopt(curl, CURLOPT_TIMEOUT, 60L);
        // Keeps libcurl from using signals for its time-outs, which is not safe in a program with
        // several threads.
        lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
        const CURLcode rc = lib->easy_perform(curl);
        QString error;
        if (rc != CURLE_OK) {
            error = QString::fromUtf8(lib->easy_strerror(rc));
            // Logs only the domain, not the recipient's full address.
            std::fprintf(stderr, "mail to a recipient at %s failed: %s\n", qPrintable(bareAddress(to).section(QLatin1Char('@'), 1)), qPrintable(error));
        }
        lib->slist_free_all(rcpts);
        lib->easy_cleanup(curl);
        return error;
    }
};

Mailer::Mailer(const QString& smtpUrl, const QString& from)
    : d(std::make_unique<Impl>())
{
    d->url = QUrl(smtpUrl.trimmed());
    d->from = from.trimmed();
    const bool urlOk = d->url.isValid() && !d->url.host().isEmpty()
        && (d->url.scheme() == QLatin1String("smtp") || d->url.scheme() == QLatin1String("smtps"));
    if (!urlOk)
        d->missing << QStringLiteral("QUORVIX_SMTP_URL");
    if (d->from.isEmpty() || !bareAddress(d->from).contains(QLatin1Char('@')))
        d->missing << QStringLiteral("QUORVIX_MAIL_FROM");
    d->configured = d->missing.isEmpty();
    // Started last, since the worker reads the settings without a lock.
    if (d->configured)
        d->thread = std::thread([this] { d->run(); });
}

Mailer::~Mailer()
{
    {
        // Setting the flag under the lock prevents a lost wake-up: otherwise the worker could test
        // it, miss the change and then sleep through the notification.
        std::lock_guard lock(d->mutex);
        d->stopping = true;
    }
    d->cv.notify_all();
    if (d->thread.joinable())
        d->thread.join();
}

bool Mailer::configured() const { return d->configured; }
QStringList Mailer::missingSettings() const { return d->missing; }

// Without valid settings the message is dropped silently; callers that need to know ask
// configured() first.
void Mailer::send(MailMessage message)
{
    if (!d->configured)
        return;
    {
        std::lock_guard lock(d->mutex);
        d->queue.push_back(std::move(message));
    }
    d->cv.notify_one();
}

// Bypasses the queue, so it can overtake waiting messages and run alongside the worker; each
// deliver() call has its own curl handle. flush() does not wait for it.
QString Mailer::sendNow(const MailMessage& message)
{
    if (!d->configured)
        return QStringLiteral("e-mail is not configured");
    return d->deliver(message);
}

void Mailer::flush()
{
    std::unique_lock lock(d->mutex);
    // Returns at once when unconfigured, as no worker would ever signal. Messages queued by other
    // threads during the wait are waited for as well.
    d->idle.wait(lock, [this] { return !d->configured || (d->queue.empty() && !d->busy); });
}

} // namespace qv::server
