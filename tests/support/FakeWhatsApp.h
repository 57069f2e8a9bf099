#pragma once
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace httplib {
class Server;
}

namespace qv::test {

// A fake WhatsApp Business Cloud API on 127.0.0.1 (a free port): POST /<phone number id>/messages
// with the expected bearer token is answered as the real API answers, and kept. Numbers in
// `refuse()` get the API's error answer; a wrong token gets 401.
class FakeWhatsApp {
public:
    struct Message {
        QString path;
        QString authorization;
        QJsonObject body;
    };

    explicit FakeWhatsApp(QString token = QStringLiteral("test-access-token-0123456789"));
    ~FakeWhatsApp();
    FakeWhatsApp(const FakeWhatsApp&) = delete;
    FakeWhatsApp& operator=(const FakeWhatsApp&) = delete;

    QString url() const; // http://127.0.0.1:PORT/v21.0
    QString token() const { return m_token; }
    static QString phoneNumberId() { return QStringLiteral("1098765432"); }
    void refuse(const QString& number, const QString& reason);
    std::vector<Message> messages() const;

private:
    QString m_token;
    std::unique_ptr<httplib::Server> m_server;
    std::thread m_thread;
    int m_port = 0;
    mutable std::mutex m_mutex;
    std::vector<Message> m_messages;
    std::vector<std::pair<QString, QString>> m_refused;
};

} // namespace qv::test
