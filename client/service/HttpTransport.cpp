#include "service/HttpTransport.h"

#include "service/ApiError.h"
#include "service/Pipeline.h"
#include "service/SessionSignals.h"
#include "service/TokenStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPromise>
#include <QTimer>
#include <QUuid>

#include <algorithm>

namespace qv {

namespace {

// Parses a JSON text of any kind (object, array or a bare value).
bool parseJson(const QByteArray& body, QJsonValue* out, QString* error)
{
    QJsonParseError pe{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &pe);
    if (pe.error == QJsonParseError::NoError) {
        *out = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
        return true;
    }
    QJsonParseError wrappedError{};
    const QJsonDocument wrapped = QJsonDocument::fromJson('[' + body + ']', &wrappedError);
    if (wrappedError.error == QJsonParseError::NoError && wrapped.array().size() == 1) {
        *out = wrapped.array().at(0);
        return true;
    }
    *error = pe.errorString();
    return false;
}

} // namespace

HttpTransport::HttpTransport(QUrl baseUrl, TokenStore& tokens)
    : m_base(std::move(baseUrl))
    , m_tokens(tokens)
    , m_network(new QNetworkAccessManager(this))
{
}

void HttpTransport::setTimeouts(std::chrono::milliseconds normal, std::chrono::milliseconds upload)
{
    m_timeout = normal;
    m_uploadTimeout = upload;
}

QFuture<QJsonValue> HttpTransport::request(const QString& path, const RequestOptions& options)
{
    auto promise = std::make_shared<QPromise<QJsonValue>>();
    promise->start();
    QFuture<QJsonValue> future = promise->future();

    // Path and query are already encoded; keep them byte for byte.
    const QUrl url = QUrl::fromEncoded(m_base.toEncoded() + path.toUtf8(), QUrl::StrictMode);
    QList<QPair<QByteArray, QByteArray>> headers{{"Content-Type", "application/json"}};
    const QString token = m_tokens.readToken();
    if (!token.isEmpty())
        headers.append({"Authorization", "Bearer " + token.toUtf8()});
    const QByteArray method = options.method.isEmpty() ? QByteArrayLiteral("GET") : options.method.toLatin1();
    // One key per call of a create: a request sent again because the connection closed before the
    // answer carries the same headers, and the service then answers from what it stored.
    if (method == "POST")
        headers.append({"Idempotency-Key", QUuid::createUuid().toByteArray(QUuid::WithoutBraces)});
    for (auto it = options.headers.cbegin(); it != options.headers.cend(); ++it) {
        auto same = std::find_if(headers.begin(), headers.end(),
                                 [&](const auto& h) { return h.first.compare(it.key(), Qt::CaseInsensitive) == 0; });
        if (same != headers.end())
            same->second = it.value();
        else
            headers.append({it.key(), it.value()});
    }

    std::chrono::milliseconds limit = options.timeout;
    if (limit.count() <= 0)
        limit = options.body.size() >= ServiceClient::kUploadBytes ? m_uploadTimeout : m_timeout;

    if (options.pipelined) {
        if (!m_pipeline)
            m_pipeline = new Pipeline(m_base, this);
        m_pipeline->send(method, url.toEncoded(QUrl::RemoveScheme | QUrl::RemoveAuthority | QUrl::RemoveFragment), headers,
                         options.body, limit, [this, token, promise](const Arrival& arrival) { settle(arrival, token, promise); });
        return future;
    }

    QNetworkRequest req(url);
    for (const auto& [name, value] : std::as_const(headers))
        req.setRawHeader(name, value);
    QNetworkReply* reply = m_network->sendCustomRequest(req, method, options.body);

    auto timedOut = std::make_shared<bool>(false);
    auto* timer = new QTimer(reply);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, reply, [reply, timedOut] {
        *timedOut = true;
        reply->abort();
    });
    timer->start(limit);

    connect(reply, &QNetworkReply::finished, this,
            [this, reply, timedOut, token, promise] { finish(reply, *timedOut, token, promise); });
    return future;
}

namespace {

// The connection failures a user meets when the service is down or the network is gone (refused,
// reset, unknown host, network down), which get one sentence instead of the transport's text.
bool isUnreachable(QNetworkReply::NetworkError error)
{
    switch (error) {
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::RemoteHostClosedError:
    case QNetworkReply::HostNotFoundError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
    case QNetworkReply::UnknownNetworkError:
    case QNetworkReply::ProxyConnectionRefusedError:
    case QNetworkReply::ProxyConnectionClosedError:
    case QNetworkReply::ProxyNotFoundError:
    case QNetworkReply::ProxyTimeoutError:
        return true;
    default:
        return false;
    }
}

} // namespace

void HttpTransport::finish(QNetworkReply* reply, bool timedOut, const QString& sentToken,
                           const std::shared_ptr<QPromise<QJsonValue>>& promise)
{
    reply->deleteLater();
    Arrival arrival;
    arrival.timedOut = timedOut;
    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttr.isValid()) {
        arrival.unreachable = isUnreachable(reply->error());
        arrival.transportText = reply->errorString();
    } else {
        arrival.status = statusAttr.toInt();
        arrival.contentType = reply->rawHeader("content-type");
        arrival.menus = reply->rawHeader("X-Menu-Permissions");
        arrival.body = reply->readAll();
    }
    settle(arrival, sentToken, promise);
}

void HttpTransport::settle(const Arrival& arrival, const QString& sentToken, const std::shared_ptr<QPromise<QJsonValue>>& promise)
{
    auto fail = [&](const QString& message, int status) {
        promise->setException(ApiError(message, status));
        promise->finish();
    };
    if (arrival.status <= 0) {
        // No answer at all: the transport's own text, or ours for a transfer that ran out of time.
        fail(arrival.timedOut ? kTimeoutMessage : arrival.unreachable ? kUnreachableMessage : arrival.transportText, 0);
        return;
    }
    const int status = arrival.status;
    QJsonValue answer(QJsonValue::Undefined);
    if (QString::fromLatin1(arrival.contentType).contains(QLatin1String("application/json"))) {
        QString parseError;
        if (!parseJson(arrival.body, &answer, &parseError)) {
            fail(arrival.timedOut ? kTimeoutMessage : parseError, status);
            return;
        }
    }
    // Only answers for the token still stored speak about the current session (read only for the
    // answers that may: a store may read a file each time).
    const QByteArray& menus = arrival.menus;
    const bool speaks = status == 401 || status == 403 || !menus.isEmpty();
    const bool currentSession = speaks && !sentToken.isEmpty() && m_tokens.readToken() == sentToken;
    if (status < 200 || status > 299) {
        // Only the token this request carried is invalid; a newer sign-in keeps its own.
        if (status == 401 && currentSession)
            m_tokens.clearToken();
        const QString message = answer.toObject().value(QLatin1String("message")).toString();
        fail(message.isEmpty() ? QStringLiteral("Request failed") : message, status);
    } else {
        promise->addResult(answer);
        promise->finish();
    }
    if (!currentSession)
        return;
    SessionSignals* session = SessionSignals::instance();
    if (status == 401) {
        Q_EMIT session->tokenRefused(answer.toObject().value(QLatin1String("message")).toString());
    } else if (!menus.isEmpty()) {
        QStringList keys;
        for (const QJsonValue& v : QJsonDocument::fromJson(menus).array())
            keys << v.toString();
        Q_EMIT session->menusAnnounced(keys);
    } else if (status == 403) {
        Q_EMIT session->accessRefused();
    }
}

} // namespace qv
