#pragma once
#include "service/ServiceClient.h"

#include <QObject>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

namespace qv {

class Pipeline;
struct Arrival;

// ServiceClient's transport over Qt Network: one QNetworkAccessManager (and one pipelined connection
// for the requests that ask for it), a time-out per transfer, the answer parsed as JSON and turned
// into a result or an ApiError.
class HttpTransport : public QObject, public ServiceTransport {
public:
    HttpTransport(QUrl baseUrl, TokenStore& tokens);

    QFuture<QJsonValue> request(const QString& path, const RequestOptions& options) override;
    void setTimeouts(std::chrono::milliseconds normal, std::chrono::milliseconds upload) override;

private:
    void finish(QNetworkReply* reply, bool timedOut, const QString& sentToken,
                const std::shared_ptr<QPromise<QJsonValue>>& promise);
    void settle(const Arrival& arrival, const QString& sentToken, const std::shared_ptr<QPromise<QJsonValue>>& promise);

    QUrl m_base;
    TokenStore& m_tokens;
    QNetworkAccessManager* m_network;
    Pipeline* m_pipeline = nullptr; // made on the first pipelined request
    std::chrono::milliseconds m_timeout{60000};
    std::chrono::milliseconds m_uploadTimeout{600000};
};

} // namespace qv
