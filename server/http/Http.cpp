/*
 * Turns an HTTP request into checked values for a handler and writes the answer back.
 * Router::match() picks the handler and path captures for a decoded path; the handler then works
 * on a Context, whose body() parses and checks the JSON on first use and keeps it. Bad input is
 * reported by throwing HttpError: 400 for a body or path that cannot be read, 422 for a field of
 * the wrong type, 404 for a bad id in the path. JSON answers given through the Context are also
 * kept for replied().
 */
#include "http/Http.h"

#include "db/Database.h"

#include <QJsonDocument>
#include <QStringDecoder>
#include <QJsonValue>
#include <QRegularExpression>

#include <httplib.h>

#include <strings.h>

namespace qv::server::http {

// The text is stored as UTF-8 in the base class, which message() decodes again.
HttpError::HttpError(int status, const QString& message)
    : std::runtime_error(message.toStdString())
    , m_status(status)
{
}

// ---- JSON body ----

namespace {
[[noreturn]] void badField(const QString& field, const char* what)
{
    // Both values go in with one arg() call, so a "%2" inside a field name is not itself replaced.
    throw HttpError(422, QStringLiteral("%1 must be %2.").arg(field, QLatin1String(what)));
}
} // namespace

void checkLength(const QString& value, qsizetype max, const QString& label)
{
    // The size counts UTF-16 units: an emoji outside the basic plane counts as two. Exactly `max`
    // passes.
    if (value.size() > max)
        throw HttpError(422, QStringLiteral("%1 must be at most %2 characters.").arg(label).arg(max));
}

namespace {

// Texts must be storable as they are on both databases: no NUL (PostgreSQL cannot hold it) and no
// lone UTF-16 surrogate (a "\udfff" escape), which has no UTF-8 form.
void checkText(const QString& text)
{
    const qsizetype n = text.size();
    const QChar* c = text.constData();
    for (qsizetype i = 0; i < n; ++i) {
        if (c[i].unicode() == 0)
            throw HttpError(400, QStringLiteral("Texts must not contain NUL characters."));
        // A high surrogate followed by a low one is a single character (U+1F600 is D83D DE00), so
        // both units are skipped. Whatever surrogate reaches the check below has no partner.
        if (c[i].isHighSurrogate() && i + 1 < n && c[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        if (c[i].isSurrogate())
            throw HttpError(400, QStringLiteral("The request holds text that is not valid Unicode."));
    }
}

// Declared ahead because the two overloads call each other, one step per nesting level.
void checkJson(const QJsonValue& value, int depth);

void checkJson(const QJsonObject& object, int depth)
{
    for (auto it = object.begin(); it != object.end(); ++it) {
        // Keys are client text too and get the same check as values.
        checkText(it.key());
        checkJson(it.value(), depth);
    }
}

// `depth` is the level of the object or list that holds `value`.
void checkJson(const QJsonValue& value, int depth)
{
    if (value.isString()) {
        checkText(value.toString());
        return;
    }
    if (!value.isObject() && !value.isArray())
        return;
    // With a limit of 32, a list inside a level 31 object is level 32 and passes; an object inside
    // that list would be level 33 and is refused before its contents are visited.
    if (depth + 1 > kMaxJsonDepth)
        throw HttpError(400, QStringLiteral("The request body is nested too deeply."));
    if (value.isObject()) {
        checkJson(value.toObject(), depth + 1);
        return;
    }
    for (const QJsonValue& v : value.toArray())
        checkJson(v, depth + 1);
}

} // namespace

bool JsonBody::has(const QString& field) const
{
    const QJsonValue v = m_object.value(field);
    // An explicit null counts as absent, here and in the typed getters, so a caller cannot tell
    // {"a": null} from {}.
    return !v.isUndefined() && !v.isNull();
}

QString JsonBody::text(const QString& field, const QString& fallback) const
{
    const QJsonValue v = m_object.value(field);
    if (v.isUndefined() || v.isNull())
        return fallback;
    if (!v.isString())
        badField(field, "text");
    return v.toString();
}

QString JsonBody::requiredText(const QString& field, const QString& label) const
{
    const QString value = text(field).trimmed();
    if (value.isEmpty())
        throw HttpError(422, QStringLiteral("%1 is required.").arg(label));
    return value;
}

std::optional<double> JsonBody::number(const QString& field) const
{
    const QJsonValue v = m_object.value(field);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isDouble())
        badField(field, "a number");
    return v.toDouble();
}

std::optional<qint64> JsonBody::id(const QString& field) const
{
    const QJsonValue v = m_object.value(field);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    // "42" and " 42 " both give 42, while "12abc" or digits too large for 64 bits are refused. The
    // sign is not checked, so zero and negative numbers reach the caller.
    if (v.isString()) {
        const QString s = v.toString().trimmed();
        if (s.isEmpty())
            return std::nullopt;
        bool ok = false;
        const qint64 n = s.toLongLong(&ok);
        if (!ok)
            badField(field, "a whole number");
        return n;
    }
    if (!v.isDouble())
        badField(field, "a whole number");
    const double d = v.toDouble();
    // The round trip through an integer drops any fraction: 1.5 comes back as 1 and is refused,
    // 7.0 comes back as 7 and passes.
    if (d != static_cast<double>(static_cast<qint64>(d)))
        badField(field, "a whole number");
    return static_cast<qint64>(d);
}

std::optional<bool> JsonBody::boolean(const QString& field) const
{
    const QJsonValue v = m_object.value(field);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isBool())
        badField(field, "true or false");
    return v.toBool();
}

std::optional<QJsonArray> JsonBody::array(const QString& field) const
{
    const QJsonValue v = m_object.value(field);
    if (v.isUndefined() || v.isNull())
        return std::nullopt;
    if (!v.isArray())
        badField(field, "a list");
    return v.toArray();
}

std::optional<QStringList> JsonBody::textList(const QString& field) const
{
    const auto a = array(field);
    if (!a)
        return std::nullopt;
    QStringList out;
    // One entry that is not a string, null included, refuses the whole list. An empty list gives
    // an empty result, not nullopt, so a caller can tell "clear it" from "not given".
    for (const QJsonValue& v : *a) {
        if (!v.isString())
            badField(field, "a list of texts");
        out << v.toString();
    }
    return out;
}

// ---- context ----

Context::Context(const httplib::Request& req, httplib::Response& res, db::Database& db, Mailer& mailer,
                 const ServiceConfig& config, std::vector<QString> params, QString clientAddress)
    : m_req(req)
    , m_res(res)
    , m_db(db)
    , m_mailer(mailer)
    , m_config(config)
    , m_params(std::move(params))
    , m_clientAddress(std::move(clientAddress))
{
}

QString Context::param(int i) const
{
    // An index with no capture gives an empty string, which idParam() then turns into 404 because
    // it is not a number.
    return i >= 0 && i < static_cast<int>(m_params.size()) ? m_params[static_cast<size_t>(i)] : QString();
}

qint64 Context::idParam(int i) const
{
    bool ok = false;
    const qint64 id = param(i).toLongLong(&ok);
    if (!ok || id <= 0)
        throw HttpError(404, QStringLiteral("Not found"));
    return id;
}

QString Context::query(const QString& key) const
{
    const std::string k = key.toStdString();
    return m_req.has_param(k.c_str()) ? QString::fromStdString(m_req.get_param_value(k.c_str())) : QString();
}

QString Context::header(const char* name) const { return QString::fromStdString(m_req.get_header_value(name)); }

const JsonBody& Context::body()
{
    // m_body is set only after every check has passed, so a body that was refused is parsed and
    // refused again on the next call.
    if (!m_body) {
        if (m_req.body.empty())
            throw HttpError(400, QStringLiteral("The request needs a JSON body."));
        QJsonParseError err;
        // fromRawData borrows the request's bytes instead of copying them; they need to stay valid
        // only while fromJson runs.
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromRawData(m_req.body.data(), static_cast<qsizetype>(m_req.body.size())), &err);
        if (err.error == QJsonParseError::IllegalUTF8String)
            throw HttpError(400, QStringLiteral("The request holds text that is not valid Unicode."));
        if (err.error == QJsonParseError::DeepNesting)
            throw HttpError(400, QStringLiteral("The request body is nested too deeply."));
        if (err.error != QJsonParseError::NoError)
            throw HttpError(400, QStringLiteral("The request body is not valid JSON."));
        if (!doc.isObject())
            throw HttpError(400, QStringLiteral("The request body must be a JSON object."));
        QJsonObject object = doc.object();
        checkJson(object, 1);
        m_body.emplace(std::move(object));
    }
    return *m_body;
}

QString Context::bearerToken() const
{
    const std::string h = m_req.get_header_value("Authorization");
    static const std::string prefix = "Bearer ";
    // The scheme is compared without regard to case, so "bearer abc" gives "abc". Another scheme,
    // or nothing after the prefix, gives an empty token.
    if (h.size() <= prefix.size() || strncasecmp(h.c_str(), prefix.c_str(), prefix.size()) != 0)
        return {};
    return QString::fromStdString(h.substr(prefix.size())).trimmed();
}

void Context::reply(int status, const QJsonObject& body)
{
    const QByteArray bytes = jsonText(body);
    m_res.status = status;
    m_res.set_content(bytes.constData(), static_cast<size_t>(bytes.size()), "application/json; charset=utf-8");
    m_replied = {status, bytes};
}

void Context::replyJsonText(int status, const QByteArray& json)
{
    m_res.status = status;
    m_replied = {status, json};
    // Sent from the shared buffer itself: a copy of megabytes into the response costs more than the
    // rest of building it.
    m_res.set_content_provider(static_cast<size_t>(json.size()), "application/json; charset=utf-8",
                               [json](size_t offset, size_t length, httplib::DataSink& sink) {
                                   return sink.write(json.constData() + offset, length);
                               });
}

// Leaves m_replied alone: replied() does not report an HTML answer.
void Context::replyHtml(int status, const QString& html)
{
    m_res.status = status;
    const QByteArray bytes = html.toUtf8();
    m_res.set_content(bytes.constData(), static_cast<size_t>(bytes.size()), "text/html; charset=utf-8");
}

// ---- router ----

struct Router::Route {
    std::string method;
    QString source; // the pattern as registered
    QRegularExpression pattern;
    Access access;
    // The wrapped handler made by add(); match() hands out its address.
    Handler handler;
};

void Router::add(const char* method, const QString& pattern, Access access, Handler handler)
{
    auto route = std::make_shared<Route>();
    route->method = method;
    route->source = pattern;
    // Anchored at both ends: "/api/items/(\\d+)" matches "/api/items/42" but not
    // "/api/items/42/x".
    route->pattern = QRegularExpression(QRegularExpression::anchoredPattern(pattern));
    // Compiles the expression now, at registration, rather than during the first request.
    route->pattern.optimize();
    route->access = access;
    // Only a unique violation is translated; other database errors are rethrown unchanged for the
    // caller of the handler.
    route->handler = [handler = std::move(handler)](Context& ctx) {
        try {
            handler(ctx);
        } catch (const db::DbError& e) {
            if (!e.isUniqueViolation())
                throw;
            throw HttpError(409, QStringLiteral("This record already exists."));
        }
    };
    // Order matters: match() takes the first route that fits both path and method.
    m_routes.push_back(std::move(route));
}

namespace {
// The decoded path as text; 400 for bytes that are not UTF-8 ("%FF") and for NUL ("%00").
QString pathText(const std::string& path)
{
    // Stateless makes a sequence cut off at the end an error instead of keeping it for a next
    // call. The decoding runs on conversion to QString, so hasError() means something only after
    // the next line.
    QStringDecoder utf8(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    QString text = utf8(QByteArrayView(path.data(), static_cast<qsizetype>(path.size())));
    if (utf8.hasError())
        throw HttpError(400, QStringLiteral("The request address is not valid UTF-8."));
    if (text.contains(QChar(0)))
        throw HttpError(400, QStringLiteral("The request address must not contain NUL characters."));
    return text;
}
} // namespace

Router::Match Router::match(const std::string& method, const std::string& path) const
{
    Match out;
    const QString p = pathText(path);
    // HEAD is looked up as GET, so a GET route answers it too.
    const std::string& m = method == "HEAD" ? std::string("GET") : method;
    for (const auto& route : m_routes) {
        const QRegularExpressionMatch rm = route->pattern.match(p);
        if (!rm.hasMatch())
            continue;
        // The search goes on, since a later route may have this path with the right method.
        // pathKnown can therefore be true along with a handler: test the handler first, and take
        // 405 only without one.
        if (route->method != m) {
            out.pathKnown = true;
            continue;
        }
        // Points into the Route held by m_routes, so it stays valid while the router lives, even
        // if more routes are added.
        out.handler = &route->handler;
        out.access = route->access;
        // Capture 0 is the whole match and is left out: "/api/items/42" gives params {"42"}, read
        // as param(0).
        for (int i = 1; i <= route->pattern.captureCount(); ++i)
            out.params.push_back(rm.captured(i));
        return out;
    }
    return out;
}

std::vector<Router::RouteInfo> Router::routes() const
{
    std::vector<RouteInfo> out;
    for (const auto& route : m_routes)
        out.push_back(RouteInfo{route->method, route->source, route->access});
    return out;
}

// ---- JSON answers ----

QByteArray jsonText(const QJsonObject& object) { return QJsonDocument(object).toJson(QJsonDocument::Compact); }

// For answers given without a Context, such as GuardedServer::headersRead(); nothing is recorded
// for replied().
void setJson(httplib::Response& res, int status, const QJsonObject& body)
{
    res.status = status;
    const QByteArray bytes = jsonText(body);
    res.set_content(bytes.constData(), static_cast<size_t>(bytes.size()), "application/json; charset=utf-8");
}

QJsonObject messageObject(const QString& message) { return QJsonObject{{QStringLiteral("message"), message}}; }

} // namespace qv::server::http
