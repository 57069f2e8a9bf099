/*
 * Sends blocking HTTP requests to a service and turns each answer into a Reply. The verb helpers
 * all go through send, which sets the headers, keeps the raw body and also parses it as JSON where
 * possible. A failed exchange comes back as status 0. One httplib client lives as long as the
 * object, so successive requests can reuse its connection.
 */
#include "support/ApiClient.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QUrl>

#include <httplib.h>

namespace qv::test {

QString Reply::describe() const
{
    // The cut is made at 300 bytes before decoding, so a multi-byte character at the edge may show
    // as a replacement mark.
    return QStringLiteral("%1 %2").arg(status).arg(QString::fromUtf8(body.left(300)));
}

ApiClient::ApiClient(const QString& baseUrl)
{
    const QUrl url(baseUrl);
    // Only the host and port of the base URL are used; a path in it is ignored, and a URL without
    // a port means 80.
    m_client = std::make_unique<httplib::Client>(url.host().toStdString(), url.port(80));
    m_client->set_tcp_nodelay(true);
    m_client->set_keep_alive(true);
    m_client->set_read_timeout(60);
    m_client->set_write_timeout(60);
}

// Defined here because the header only forward-declares httplib::Client, and unique_ptr needs the
// complete type to delete it.
ApiClient::~ApiClient() = default;

Reply ApiClient::get(const QString& path, const QString& token) { return send(QStringLiteral("GET"), path, {}, token); }
Reply ApiClient::del(const QString& path, const QString& token) { return send(QStringLiteral("DELETE"), path, {}, token); }

Reply ApiClient::post(const QString& path, const QJsonObject& body, const QString& token)
{
    return send(QStringLiteral("POST"), path, QJsonDocument(body).toJson(QJsonDocument::Compact), token);
}

Reply ApiClient::put(const QString& path, const QJsonObject& body, const QString& token)
{
    return send(QStringLiteral("PUT"), path, QJsonDocument(body).toJson(QJsonDocument::Compact), token);
}

Reply ApiClient::patch(const QString& path, const QJsonObject& body, const QString& token)
{
    return send(QStringLiteral("PATCH"), path, QJsonDocument(body).toJson(QJsonDocument::Compact), token);
}

QByteArray Reply::header(const char* name) const
{
    // Names compare without regard to case and the first match wins; for a repeated header, the
    // later values are found in `headers`.
    for (const auto& [key, value] : headers)
        if (qstricmp(key.c_str(), name) == 0)
            return QByteArray::fromStdString(value);
    return {};
}

Reply ApiClient::send(const QString& method, const QString& path, const QByteArray& body, const QString& token,
                      const QString& contentType, const std::vector<std::pair<std::string, std::string>>& headers)
{
    httplib::Request req;
    req.method = method.toStdString();
    req.path = path.toStdString();
    req.set_header("Content-Type", contentType.toStdString());
    if (!token.isEmpty())
        req.set_header("Authorization", "Bearer " + token.toStdString());
    for (const auto& [name, value] : headers)
        req.set_header(name, value);
    req.body = body.toStdString();
    // A POST or DELETE without a body thus states a length of 0, while a plain GET sends no
    // length.
    if (!body.isEmpty() || method != QLatin1String("GET"))
        req.set_header("Content-Length", std::to_string(body.size()));
    Reply reply;
    const httplib::Result res = m_client->send(req);
    if (!res)
        return reply;
    reply.status = res->status;
    reply.body = QByteArray::fromStdString(res->body);
    reply.contentType = QString::fromStdString(res->get_header_value("Content-Type"));
    reply.headers.assign(res->headers.begin(), res->headers.end());
    QJsonParseError err;
    const QJsonDocument doc = QJsonDocument::fromJson(reply.body, &err);
    // A body that does not parse is no failure of the request: status and body stay usable, and
    // only json is left unset.
    if (err.error == QJsonParseError::NoError)
        reply.json = doc.isObject() ? QJsonValue(doc.object()) : QJsonValue(doc.array());
    return reply;
}

} // namespace qv::test
