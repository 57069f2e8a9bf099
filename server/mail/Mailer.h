#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace qv::server {

struct MailAttachment {
    QString fileName;
    QByteArray mediaType; // "application/pdf"
    QByteArray data;
};

struct MailMessage {
    QString to;
    QString subject;
    QString body; // plain text
    std::vector<MailAttachment> attachments;
};

// Sends e-mail over SMTP (libcurl) on a background thread, so that a request never waits for the
// mail server and answers take the same time whether or not a message goes out.
class Mailer {
public:
    // smtpUrl: smtp[s]://user:pass@host:port; from: "Name <address>" or an address.
    Mailer(const QString& smtpUrl, const QString& from);
    ~Mailer(); // sends what is queued (bounded by the SMTP time-outs), then stops
    Mailer(const Mailer&) = delete;
    Mailer& operator=(const Mailer&) = delete;

    bool configured() const;
    // The settings that e-mail still needs (environment names).
    QStringList missingSettings() const;
    void send(MailMessage message);
    // Sends on the calling thread and waits for the SMTP server's answer: "" when it took the
    // message, else what went wrong (for the log; it holds no credentials).
    QString sendNow(const MailMessage& message);
    // Waits until everything queued so far has been handed to the SMTP server or has failed.
    void flush();

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace qv::server
