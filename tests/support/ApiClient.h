#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace httplib {
class Client;
}

namespace qv::test {

// One answer of the service.
struct Reply {
    int status = 0; // 0: no answer (connection failed)
    QByteArray body;
    QString contentType;
    QJsonValue json; // undefined when the body is not JSON
    std::vector<std::pair<std::string, std::string>> headers;

    // A header's value; empty when it was not sent.
    QByteArray header(const char* name) const;

    QJsonObject object() const { return json.toObject(); }
    QString message() const { return object().value(QStringLiteral("message")).toString(); }
    // "401 Please sign in …" — handy in failure messages.
    QString describe() const;
};

// A small synchronous JSON client for service tests. Not thread-safe: one per thread.
class ApiClient {
public:
    explicit ApiClient(const QString& baseUrl);
    ~ApiClient();
    ApiClient(const ApiClient&) = delete;
    ApiClient& operator=(const ApiClient&) = delete;

    Reply get(const QString& path, const QString& token = {});
    Reply del(const QString& path, const QString& token = {});
    Reply post(const QString& path, const QJsonObject& body, const QString& token = {});
    Reply put(const QString& path, const QJsonObject& body, const QString& token = {});
    Reply patch(const QString& path, const QJsonObject& body, const QString& token = {});
    // Any method with a raw body (malformed JSON, oversized bodies …).
    Reply send(const QString& method, const QString& path, const QByteArray& body, const QString& token = {},
               const QString& contentType = QStringLiteral("application/json"),
               const std::vector<std::pair<std::string, std::string>>& headers = {});

private:
    std::unique_ptr<httplib::Client> m_client;
};

} // namespace qv::test
