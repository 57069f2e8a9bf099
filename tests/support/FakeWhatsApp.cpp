/*
 * Answers message posts over HTTP on the loopback interface, from a server that runs in its own
 * thread. The constructor binds, starts that thread and waits until the server runs; the
 * destructor stops it and joins the thread. Request handlers and the test's own calls run on
 * different threads, so the kept messages and the refused numbers are shared under m_mutex.
 */
#include "support/FakeWhatsApp.h"

#include <httplib.h>

#include <QJsonArray>
#include <QJsonDocument>

#include <chrono>
#include <thread>

namespace qv::test {

namespace {

void replyJson(httplib::Response& res, int status, const QJsonObject& body)
{
    res.status = status;
    res.set_content(QJsonDocument(body).toJson(QJsonDocument::Compact).toStdString(), "application/json");
}

QJsonObject errorBody(const QString& message, int code)
{
    return {{QStringLiteral("error"), QJsonObject{{QStringLiteral("message"), message}, {QStringLiteral("type"), QStringLiteral("OAuthException")}, {QStringLiteral("code"), code}}}};
}

} // namespace

FakeWhatsApp::FakeWhatsApp(QString token)
    : m_token(std::move(token))
    , m_server(std::make_unique<httplib::Server>())
{
    m_server->set_tcp_nodelay(true);
    m_server->Post("/v21.0/([0-9]+)/messages", [this](const httplib::Request& req, httplib::Response& res) {
        Message m{QString::fromStdString(req.path), QString::fromStdString(req.get_header_value("Authorization")),
                  QJsonDocument::fromJson(QByteArray::fromStdString(req.body)).object()};
        const QString to = m.body.value(QLatin1String("to")).toString();
        QString refusal;
        {
            // The request is kept before the token and refusal checks, so messages() also holds
            // those answered with 401 or 400. If a number was refused twice, the later reason
            // wins; an empty reason refuses nothing.
            std::lock_guard lock(m_mutex);
            m_messages.push_back(m);
            for (const auto& [number, reason] : m_refused)
                if (number == to)
                    refusal = reason;
        }
        if (m.authorization != QStringLiteral("Bearer ") + m_token)
            return replyJson(res, 401, errorBody(QStringLiteral("Invalid OAuth access token."), 190));
        if (!refusal.isEmpty())
            return replyJson(res, 400, errorBody(refusal, 131026));
        replyJson(res, 200, {{QStringLiteral("messaging_product"), QStringLiteral("whatsapp")},
                             {QStringLiteral("contacts"), QJsonArray{QJsonObject{{QStringLiteral("input"), to}, {QStringLiteral("wa_id"), to}}}},
                             {QStringLiteral("messages"), QJsonArray{QJsonObject{{QStringLiteral("id"), QStringLiteral("wamid.fake.") + to}}}}});
    });
    // Binding here, before the thread starts, makes the port known to url() as soon as the
    // constructor returns.
    m_port = m_server->bind_to_any_port("127.0.0.1");
    m_thread = std::thread([this] { m_server->listen_after_bind(); });
    // A stop() before the server runs would do nothing and leave the join waiting for ever.
    while (!m_server->is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

FakeWhatsApp::~FakeWhatsApp()
{
    // stop() makes listen_after_bind() return, which lets the join finish. The thread uses
    // m_server, so it must end before the members are destroyed.
    m_server->stop();
    if (m_thread.joinable())
        m_thread.join();
}

QString FakeWhatsApp::url() const { return QStringLiteral("http://127.0.0.1:%1/v21.0").arg(m_port); }

void FakeWhatsApp::refuse(const QString& number, const QString& reason)
{
    std::lock_guard lock(m_mutex);
    m_refused.emplace_back(number, reason);
}

std::vector<FakeWhatsApp::Message> FakeWhatsApp::messages() const
{
    std::lock_guard lock(m_mutex);
    // The copy is made under the lock, so the caller can read it while further requests arrive.
    return m_messages;
}

} // namespace qv::test
