#pragma once
#include <QString>
#include <QStringList>

#include <vector>

namespace qv::server {

struct ServiceConfig;

// Text messages through the WhatsApp Business Cloud API (POST <base>/<phone number id>/messages with
// a bearer token). The access token is only ever put in the Authorization header: never logged,
// never part of an error text.
class WhatsAppClient {
public:
    explicit WhatsAppClient(const ServiceConfig& config);

    bool configured() const { return m_missing.isEmpty(); }
    // The settings that sending still needs (environment names), with why when one is unusable.
    QStringList missingSettings() const { return m_missing; }

    struct Message {
        QString to; // digits with the country code
        QString text;
    };
    struct Outcome {
        bool sent = false;
        QString error; // the provider's reason, or why nothing was sent
    };
    // Sends every message on the client's own threads, no faster than the configured rate over the
    // whole process, and waits for them: one outcome per message, in order.
    std::vector<Outcome> sendAll(const std::vector<Message>& messages) const;

private:
    Outcome sendOne(const Message& message) const;

    QString m_endpoint;
    QString m_token;
    int m_ratePerSecond = 20;
    bool m_allowInternal = false;
    QStringList m_missing;
};

} // namespace qv::server
