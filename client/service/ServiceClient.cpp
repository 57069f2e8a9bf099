#include "service/ServiceClient.h"

#include "service/ApiError.h"
#include "service/SessionSignals.h"
#include "service/TokenStore.h"

#include <QHostAddress>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <QPromise>
#include <QTimer>
#include <QUuid>

#include <memory>

namespace qv {

namespace {

QPointer<ServiceClient>& currentClient()
{
    static QPointer<ServiceClient> client;
    return client;
}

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

bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    QHostAddress address;
    return address.setAddress(host) && address.isLoopback();
}

} // namespace

ServiceClient::ServiceClient(QUrl baseUrl, TokenStore& tokens, QObject* parent)
    : QObject(parent)
    , m_base(std::move(baseUrl))
    , m_tokens(tokens)
    , m_network(new QNetworkAccessManager(this))
{
    currentClient() = this;
}

ServiceClient::~ServiceClient()
{
    if (currentClient() == this)
        currentClient() = nullptr;
}

ServiceClient* ServiceClient::current() { return currentClient(); }

void ServiceClient::setTimeouts(std::chrono::milliseconds normal, std::chrono::milliseconds upload)
{
    m_timeout = normal;
    m_uploadTimeout = upload;
}

QFuture<QJsonValue> ServiceClient::request(const QString& path, const RequestOptions& options)
{
    auto promise = std::make_shared<QPromise<QJsonValue>>();
    promise->start();
    QFuture<QJsonValue> future = promise->future();

    // Path and query are already encoded; keep them byte for byte.
    const QUrl url = QUrl::fromEncoded(m_base.toEncoded() + path.toUtf8(), QUrl::StrictMode);
    QNetworkRequest req(url);
    req.setRawHeader("Content-Type", "application/json");
    const QString token = m_tokens.readToken();
    if (!token.isEmpty())
        req.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    const QByteArray method = options.method.isEmpty() ? QByteArrayLiteral("GET") : options.method.toLatin1();
    // One key per call of a create: Qt sends the same request again (same headers) when the
    // connection closes before the answer, and the service then answers from what it stored.
    if (method == "POST")
        req.setRawHeader("Idempotency-Key", QUuid::createUuid().toByteArray(QUuid::WithoutBraces));
    for (auto it = options.headers.cbegin(); it != options.headers.cend(); ++it)
        req.setRawHeader(it.key(), it.value());

    if (options.pipelined)
        req.setAttribute(QNetworkRequest::HttpPipeliningAllowedAttribute, true);
    QNetworkReply* reply = m_network->sendCustomRequest(req, method, options.body);

    std::chrono::milliseconds limit = options.timeout;
    if (limit.count() <= 0)
        limit = options.body.size() >= kUploadBytes ? m_uploadTimeout : m_timeout;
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

// The message for a request that got no answer: one sentence for the connection failures a user
// meets when the service is down or the network is gone; the transport's text otherwise (TLS …).
QString noAnswerMessage(QNetworkReply::NetworkError error, const QString& transportText)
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
        return kUnreachableMessage;
    default:
        return transportText;
    }
}

} // namespace

void ServiceClient::finish(QNetworkReply* reply, bool timedOut, const QString& sentToken,
                           const std::shared_ptr<QPromise<QJsonValue>>& promise)
{
    reply->deleteLater();
    auto fail = [&](const QString& message, int status) {
        promise->setException(ApiError(message, status));
        promise->finish();
    };
    const QVariant statusAttr = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!statusAttr.isValid()) {
        // No answer at all: the transport's own text, or ours for a transfer that ran out of time.
        fail(timedOut ? kTimeoutMessage : noAnswerMessage(reply->error(), reply->errorString()), 0);
        return;
    }
    const int status = statusAttr.toInt();
    QJsonValue answer(QJsonValue::Undefined);
    if (QString::fromLatin1(reply->rawHeader("content-type")).contains(QLatin1String("application/json"))) {
        QString parseError;
        if (!parseJson(reply->readAll(), &answer, &parseError)) {
            fail(timedOut ? kTimeoutMessage : parseError, status);
            return;
        }
    }
    // Only answers for the token still stored speak about the current session.
    const bool currentSession = !sentToken.isEmpty() && m_tokens.readToken() == sentToken;
    const QByteArray menus = reply->rawHeader("X-Menu-Permissions");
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

QFuture<QJsonValue> serviceRequest(const QString& path, const RequestOptions& options)
{
    ServiceClient* client = ServiceClient::current();
    if (!client) {
        QPromise<QJsonValue> promise;
        promise.start();
        promise.setException(ApiError(QStringLiteral("No service configured")));
        promise.finish();
        return promise.future();
    }
    return client->request(path, options);
}

QString encodeComponent(const QString& value)
{
    return QString::fromLatin1(value.toUtf8().toPercentEncoding("!~*'()"));
}

QString formQuery(const QList<QPair<QString, QString>>& pairs)
{
    auto encode = [](const QString& s) {
        QByteArray out = s.toUtf8().toPercentEncoding(" *", "~");
        out.replace(' ', '+');
        return QString::fromLatin1(out);
    };
    QStringList parts;
    for (const auto& [key, value] : pairs)
        parts << encode(key) + QLatin1Char('=') + encode(value);
    return parts.join(QLatin1Char('&'));
}

QUrl checkServiceAddress(const QString& address, QString* error)
{
    auto fail = [&](const QString& why) {
        if (error)
            *error = why;
        return QUrl();
    };
    QUrl url(address.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return fail(QStringLiteral("The service address \"%1\" is not a valid address. Use https://host[:port].")
                        .arg(address));
    const QString scheme = url.scheme().toLower();
    if (scheme == QLatin1String("http")) {
        if (!isLoopbackHost(url.host()))
            return fail(QStringLiteral("The service address \"%1\" uses plain http:// to another machine, which "
                                       "would send your sign-in token unencrypted. Use https://%2 instead.")
                            .arg(address, url.authority()));
    } else if (scheme != QLatin1String("https")) {
        return fail(QStringLiteral("The service address \"%1\" must start with https://.").arg(address));
    }
    if (url.hasQuery() || url.hasFragment())
        return fail(QStringLiteral("The service address \"%1\" must not carry a query or fragment.").arg(address));
    QString path = url.path();
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path);
    return url;
}

} // namespace qv
