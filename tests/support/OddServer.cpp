/*
 * Serves answers that a well-behaved service seldom gives, so a client's handling of status,
 * content type and body can be tested one case at a time. Most GET routes are fixed; login and
 * register let the request choose the answer, and the echo routes send back what arrived. Logout
 * records the Authorization header under the mutex, as handlers run on httplib's threads. All
 * routes are set before the listening thread starts, and the constructor waits until the server
 * runs.
 */
#include "support/OddServer.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

#include <chrono>

namespace qv::test {

OddServer::OddServer()
{
    // The routes capture this helper by value, because they are called long after the
    // constructor's locals are gone.
    auto json = [](httplib::Response& res, int status, const char* body,
                   const char* type = "application/json") {
        res.status = status;
        res.set_content(body, type);
    };
    m_http.set_tcp_nodelay(true);
    // An error whose body is not JSON, so there is no message to take from it.
    m_http.Get("/api/html500", [=](const httplib::Request&, httplib::Response& res) {
        json(res, 500, "<html><body>Internal Server Error</body></html>", "text/html");
    });
    m_http.Get("/api/json404", [=](const httplib::Request&, httplib::Response& res) {
        json(res, 404, R"({"message":"Invoice not found"})");
    });
    // Valid JSON with an empty message, which differs from having no message at all.
    m_http.Get("/api/nomessage", [=](const httplib::Request&, httplib::Response& res) {
        json(res, 422, R"({"error":"bad","message":""})");
    });
    m_http.Get("/api/unauth", [=](const httplib::Request&, httplib::Response& res) {
        json(res, 401, R"({"message":"Session expired"})");
    });
    m_http.Get("/api/plain", [=](const httplib::Request&, httplib::Response& res) {
        json(res, 200, "ok", "text/plain");
    });
    // A success status with plain text in place of the signed-in user.
    m_http.Get("/api/auth/me", [=](const httplib::Request&, httplib::Response& res) {
        json(res, 200, "ok", "text/plain");
    });
    // The type promises JSON, but the body breaks off after the colon and cannot be parsed.
    m_http.Get("/api/badjson", [=](const httplib::Request&, httplib::Response& res) {
        json(res, 200, "{\"a\":", "application/json");
    });
    // The charset parameter makes a plain comparison with "application/json" fail; the next route
    // does the same through letter case.
    m_http.Get("/api/charset", [=](const httplib::Request&, httplib::Response& res) {
        json(res, 200, R"([1,2])", "application/json; charset=utf-8");
    });
    m_http.Get("/api/upper", [=](const httplib::Request&, httplib::Response& res) {
        json(res, 200, R"({"a":1})", "Application/JSON");
    });
    // A JSON string at the top level, neither object nor array.
    m_http.Get("/api/bare", [=](const httplib::Request&, httplib::Response& res) {
        json(res, 200, R"("text")");
    });
    // The identifier picks the case: "wrong" is refused with 400, "slow" signs in after 300 ms,
    // and "nouser" gets a token but no user. Another name such as "x" signs in at once with token
    // "t-x".
    m_http.Post("/api/auth/login", [](const httplib::Request& req, httplib::Response& res) {
        const QJsonObject in = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
        const QString who = in.value(QStringLiteral("identifier")).toString();
        if (who == QLatin1String("wrong")) {
            res.status = 400;
            res.set_content(R"({"message":"Invalid email/phone or password"})", "application/json");
            return;
        }
        if (who == QLatin1String("slow"))
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        QJsonObject out{{QStringLiteral("token"), QStringLiteral("t-") + who}};
        if (who != QLatin1String("nouser"))
            out.insert(QStringLiteral("user"), QJsonObject{{QStringLiteral("id"), 7}, {QStringLiteral("fullName"), who},
                                                           {QStringLiteral("role"), QStringLiteral("user")},
                                                           {QStringLiteral("companyName"), QString()}});
        res.set_content(QJsonDocument(out).toJson().toStdString(), "application/json");
    });
    // The name is sent back raw as the body, so a test can supply any JSON, or text that is not
    // JSON, as the answer.
    m_http.Post("/api/auth/register", [](const httplib::Request& req, httplib::Response& res) {
        const QJsonObject in = QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object();
        // The full name picks the answer.
        res.set_content(in.value(QStringLiteral("fullName")).toString().toStdString(), "application/json");
    });
    // The target includes the query string as it was sent. The separate hasAuthorization flag
    // tells a missing header from an empty one, which both read as "".
    auto echo = [](const httplib::Request& req, httplib::Response& res) {
        QJsonObject o{
            {QStringLiteral("method"), QString::fromStdString(req.method)},
            {QStringLiteral("target"), QString::fromStdString(req.target)},
            {QStringLiteral("hasAuthorization"), req.has_header("Authorization")},
            {QStringLiteral("authorization"), QString::fromStdString(req.get_header_value("Authorization"))},
            {QStringLiteral("contentType"), QString::fromStdString(req.get_header_value("Content-Type"))},
            {QStringLiteral("body"), QString::fromStdString(req.body)},
        };
        res.set_content(QJsonDocument(o).toJson().toStdString(), "application/json");
    };
    m_http.Post("/api/auth/logout", [this](const httplib::Request& req, httplib::Response& res) {
        std::lock_guard lock(m_mutex);
        m_logouts.push_back(req.get_header_value("Authorization"));
        res.status = 404; // an older service without the endpoint
    });
    // The trailing .* lets a test add any suffix to the path and see it again in the target.
    m_http.Get(R"(/api/echo.*)", echo);
    m_http.Post(R"(/api/echo.*)", echo);
    m_http.Delete(R"(/api/echo.*)", echo);
    // The port is fixed before the thread starts, so it can be read as soon as the object exists.
    m_port = m_http.bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_http.listen_after_bind(); });
    while (!m_http.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

OddServer::~OddServer()
{
    // The thread sits in listen_after_bind until the server is stopped, so the join has to come
    // second.
    m_http.stop();
    m_thread.join();
}

} // namespace qv::test
