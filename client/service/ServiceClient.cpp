/*
 * Hands requests to a transport made by the network module and holds the helpers that encode query
 * text and check the service address. Resource modules call serviceRequest(), which looks up the
 * current client and forwards to its transport. Where the client or the transport is missing, the
 * caller gets a finished future holding an ApiError, so it handles that in the same onFailed() as
 * a failed transfer.
 */
#include "service/ServiceClient.h"

#include "app/Modules.h"
#include "service/ApiError.h"

#include <QPointer>
#include <QPromise>
#include <QStringList>

#include <memory>

#include <arpa/inet.h>
#include <netinet/in.h>

namespace qv {

namespace {

QPointer<ServiceClient>& currentClient()
{
    // Built on first use, so it does not depend on the order in which static objects are
    // initialised.
    static QPointer<ServiceClient> client;
    return client;
}

// localhost, 127.0.0.0/8, ::1 or ::ffff:127.x.y.z (the address in its usual written form).
bool isLoopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QByteArray text = host.toLatin1();
    in_addr v4{};
    if (inet_pton(AF_INET, text.constData(), &v4) == 1)
        return (ntohl(v4.s_addr) >> 24) == 127;
    in6_addr v6{};
    if (inet_pton(AF_INET6, text.constData(), &v6) != 1)
        return false;
    // A mapped address holds its IPv4 part in bytes 12 to 15, so byte 12 is the first octet.
    return IN6_IS_ADDR_LOOPBACK(&v6) || (IN6_IS_ADDR_V4MAPPED(&v6) && v6.s6_addr[12] == 127);
}

} // namespace

ServiceClient::ServiceClient(QUrl baseUrl, TokenStore& tokens, QObject* parent)
    : QObject(parent)
{
    if (const modules::Network* network = modules::network(&m_unavailable))
        m_transport.reset(network->createTransport(std::move(baseUrl), tokens));
    currentClient() = this;
}

ServiceClient::~ServiceClient()
{
    // A client created later may have taken the place; only the one still registered clears it.
    if (currentClient() == this)
        currentClient() = nullptr;
}

ServiceClient* ServiceClient::current() { return currentClient(); }

void ServiceClient::setTimeouts(std::chrono::milliseconds normal, std::chrono::milliseconds upload)
{
    if (m_transport)
        m_transport->setTimeouts(normal, upload);
}

QFuture<QJsonValue> ServiceClient::request(const QString& path, const RequestOptions& options)
{
    if (m_transport)
        return m_transport->request(path, options);
    QPromise<QJsonValue> promise;
    promise.start();
    promise.setException(ApiError(m_unavailable));
    promise.finish();
    return promise.future();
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
        // The space is kept through the escaping and replaced afterwards. A real "+" has become
        // %2B by then, so the two stay distinct: "A B+C" gives "A+B%2BC".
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
    // Strict mode rejects malformed input where the default mode would try to correct it.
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
    // A lone "/" becomes an empty path and "/books//" becomes "/books", so a request path starting
    // with "/api/" can follow without a double slash.
    while (path.endsWith(QLatin1Char('/')))
        path.chop(1);
    url.setPath(path);
    return url;
}

} // namespace qv
