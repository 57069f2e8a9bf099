#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <optional>
#include <stdexcept>
#include <vector>

namespace httplib {
struct Request;
struct Response;
}

namespace qv::server {

namespace db {
class Database;
}
class Mailer;
struct ServiceConfig;

namespace http {

// Thrown by handlers and helpers; becomes {"message": …} with the given status.
class HttpError : public std::runtime_error {
public:
    HttpError(int status, const QString& message);
    int status() const { return m_status; }
    QString message() const { return QString::fromUtf8(what()); }

private:
    int m_status;
};

// The signed-in account behind a request's bearer token.
struct Principal {
    qint64 userId = 0;
    QString role;
    QStringList menus; // the menu keys the account holds
    QVariantMap account; // the users row read with the session (auth::userColumns() but the password hash)
    bool isAdmin() const { return role == QLatin1String("admin"); }
};

// The deepest nesting a request body may have (the body object itself is level 1).
constexpr int kMaxJsonDepth = 32;

// 422 naming the field (`label`) when `value` is longer than `max` characters.
void checkLength(const QString& value, qsizetype max, const QString& label);

// The JSON object of a request body, with typed field access. Field errors are 422 with a message
// that names the field; a missing optional field gives the fallback.
class JsonBody {
public:
    JsonBody() = default;
    explicit JsonBody(QJsonObject object)
        : m_object(std::move(object))
    {
    }
    const QJsonObject& object() const { return m_object; }
    bool has(const QString& field) const;

    // Text: absent or null gives the fallback; numbers are not accepted as text.
    QString text(const QString& field, const QString& fallback = {}) const;
    // Text that must be present and not blank (trimmed); `label` names the field in the message.
    QString requiredText(const QString& field, const QString& label) const;
    std::optional<double> number(const QString& field) const;
    // A whole number, given as a JSON number or as text of digits; absent, null or "" gives nullopt.
    std::optional<qint64> id(const QString& field) const;
    std::optional<bool> boolean(const QString& field) const;
    std::optional<QJsonArray> array(const QString& field) const;
    std::optional<QStringList> textList(const QString& field) const;

private:
    QJsonObject m_object;
};

// Everything a handler gets: the request, the captured path parameters, the parsed body, the
// signed-in principal (routes that need one), and the shared services.
class Context {
public:
    Context(const httplib::Request& req, httplib::Response& res, db::Database& db, Mailer& mailer,
            const ServiceConfig& config, std::vector<QString> params, QString clientAddress);

    const httplib::Request& request() const { return m_req; }
    db::Database& db() { return m_db; }
    Mailer& mailer() { return m_mailer; }
    const ServiceConfig& config() const { return m_config; }

    // The i-th capture of the route pattern, percent-decoded once (by the HTTP parser, for the whole
    // path), valid UTF-8 and free of NUL characters (the router refuses other paths with 400).
    QString param(int i) const;
    // A capture that must be a positive whole number (a record id); anything else is 404.
    qint64 idParam(int i) const;
    QString query(const QString& key) const;
    // A request header's value; empty when it was not sent.
    QString header(const char* name) const;
    // The request body as a JSON object. 400 when it is not one, is nested deeper than kMaxJsonDepth,
    // or holds a text (value or key, at any depth) with a NUL character or invalid Unicode.
    const JsonBody& body();
    QString bearerToken() const;
    const QString& clientAddress() const { return m_clientAddress; }

    // The signed-in account; set by the router before a protected handler runs.
    const Principal& principal() const { return m_principal; }
    // Every business row carries this id and every query filters on it.
    qint64 accountId() const { return m_principal.userId; }
    void setPrincipal(Principal p) { m_principal = std::move(p); }

    void reply(int status, const QJsonObject& body);
    // A JSON answer already written as text (large lists assembled from stored JSON); the caller
    // guarantees it is valid JSON.
    void replyJsonText(int status, const QByteArray& json);
    void replyHtml(int status, const QString& html);
    // The JSON answer given so far (reply, replyJsonText); status 0 before one is given.
    struct Replied {
        int status = 0;
        QByteArray json;
    };
    const Replied& replied() const { return m_replied; }

private:
    const httplib::Request& m_req;
    httplib::Response& m_res;
    db::Database& m_db;
    Mailer& m_mailer;
    const ServiceConfig& m_config;
    std::vector<QString> m_params;
    QString m_clientAddress;
    std::optional<JsonBody> m_body;
    Principal m_principal;
    Replied m_replied;
};

enum class Access {
    Public, // no token needed
    User, // any signed-in account
    Admin, // a signed-in administrator
};

using Handler = std::function<void(Context&)>;

// The route table. Patterns are regular expressions over the decoded path ("/api/items/(\\d+)");
// captures become Context::param(). A path that matches with another method gives 405. A handler
// whose statement breaks a unique constraint answers 409.
class Router {
public:
    void add(const char* method, const QString& pattern, Access access, Handler handler);
    void get(const QString& p, Access a, Handler h) { add("GET", p, a, std::move(h)); }
    void post(const QString& p, Access a, Handler h) { add("POST", p, a, std::move(h)); }
    void put(const QString& p, Access a, Handler h) { add("PUT", p, a, std::move(h)); }
    void patch(const QString& p, Access a, Handler h) { add("PATCH", p, a, std::move(h)); }
    void del(const QString& p, Access a, Handler h) { add("DELETE", p, a, std::move(h)); }

    struct Match {
        const Handler* handler = nullptr;
        Access access = Access::Public;
        std::vector<QString> params;
        bool pathKnown = false; // the path exists under another method
    };
    Match match(const std::string& method, const std::string& path) const;

    struct RouteInfo {
        std::string method;
        QString pattern;
        Access access;
    };
    // Every route, in the order added.
    std::vector<RouteInfo> routes() const;

private:
    struct Route;
    std::vector<std::shared_ptr<Route>> m_routes;
};

QByteArray jsonText(const QJsonObject& object);
void setJson(httplib::Response& res, int status, const QJsonObject& body);
QJsonObject messageObject(const QString& message);

} // namespace http
} // namespace qv::server
