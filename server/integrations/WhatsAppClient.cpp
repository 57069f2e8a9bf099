/*
 * Sends text messages through the WhatsApp API, several at a time but at a limited rate. The
 * constructor checks the settings, notes the unusable ones in m_missing and builds the endpoint.
 * sendAll is the way in: it starts a few threads that share out the messages, wait for a slot and
 * call sendOne for each, and it returns only when all are done. A failure becomes the outcome of
 * its own message and does not stop the others.
 */
#include "integrations/WhatsAppClient.h"
#include "integrations/Outbound.h"
#include "net/Curl.h"

#include "Service.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QUrl>


#include <algorithm>
#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>

namespace qv::server {

namespace {

// Limits the requests in flight per sendAll call, apart from the rate. If each answer takes 2 s,
// four threads manage about two messages a second, however high the rate is set.
constexpr int kSenderThreads = 4;

using Clock = std::chrono::steady_clock;

// Spaces sends evenly over the whole process: each caller gets the next free slot and sleeps
// until it comes.
void waitForSlot(int ratePerSecond)
{
    static std::mutex mutex;
    static Clock::time_point next = Clock::now();
    // A rate of 20 gives 50 ms between slots; zero or less counts as 1 per second.
    const auto gap = std::chrono::microseconds(1'000'000 / std::max(1, ratePerSecond));
    Clock::time_point slot;
    {
        std::lock_guard lock(mutex);
        // Three callers at once with a 50 ms gap get 0, 50 and 100 ms. Taking the later of the two
        // times means that idle time is not saved up for a burst.
        slot = std::max(next, Clock::now());
        next = slot + gap;
    }
    // Sleeping happens outside the lock, so others can book their slots meanwhile.
    std::this_thread::sleep_until(slot);
}

size_t collect(char* data, size_t size, size_t count, void* user)
{
    auto* out = static_cast<QByteArray*>(user);
    const size_t n = size * count;
    // Beyond 64 KiB the pieces are dropped but still reported as taken: returning less would abort
    // the transfer and turn a delivered message into a failure.
    if (out->size() < 64 * 1024)
        out->append(data, static_cast<qsizetype>(n));
    return n;
}

// The provider's reason from its message field ({"error": {"message": …}}), else the status; never
// the raw answer.
QString providerError(long status, const QByteArray& body)
{
    // A body that is not JSON, or has another shape, ends as an empty message, and the status is
    // named instead.
    const QJsonObject error = QJsonDocument::fromJson(body).object().value(QLatin1String("error")).toObject();
    const QString message = error.value(QLatin1String("message")).toString().trimmed().left(300);
    return message.isEmpty() ? QStringLiteral("WhatsApp refused the message (HTTP %1).").arg(status) : message;
}

} // namespace

WhatsAppClient::WhatsAppClient(const ServiceConfig& config)
    : m_token(config.whatsappAccessToken.trimmed())
    , m_ratePerSecond(config.whatsappRatePerSecond)
    , m_allowInternal(config.allowLoopbackProviders)
{
    QString base = config.whatsappApiUrl.trimmed();
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    // The token goes in a header: plain http (and this machine, a private network) only when the
    // operator allows it (the tests' fake provider).
    if (!integrations::allowedOutboundUrl(base, m_allowInternal))
        m_missing << QStringLiteral("QUORVIX_WHATSAPP_API_URL (an https:// address)");
    const QString phoneId = config.whatsappPhoneNumberId.trimmed();
    // The id becomes part of the URL path, so only digits are let in. The test for empty is needed
    // because all_of is true for an empty range.
    const bool idOk = !phoneId.isEmpty() && std::all_of(phoneId.begin(), phoneId.end(), [](QChar c) { return c.isDigit(); });
    if (!idOk)
        m_missing << QStringLiteral("QUORVIX_WHATSAPP_PHONE_NUMBER_ID");
    // A line break inside the token would split the Authorization header in two.
    if (m_token.isEmpty() || m_token.contains(QLatin1Char('\n')) || m_token.contains(QLatin1Char('\r')))
        m_missing << QStringLiteral("QUORVIX_WHATSAPP_ACCESS_TOKEN");
    // Built even when a setting is missing; sendAll asks configured() before it is used.
    m_endpoint = base + QLatin1Char('/') + phoneId + QStringLiteral("/messages");
}

WhatsAppClient::Outcome WhatsAppClient::sendOne(const Message& message) const
{
    const QByteArray body = QJsonDocument(QJsonObject{
                                              {QStringLiteral("messaging_product"), QStringLiteral("whatsapp")},
                                              {QStringLiteral("recipient_type"), QStringLiteral("individual")},
                                              {QStringLiteral("to"), message.to},
                                              {QStringLiteral("type"), QStringLiteral("text")},
                                              {QStringLiteral("text"), QJsonObject{{QStringLiteral("preview_url"), false}, {QStringLiteral("body"), message.text}}},
                                          })
                                .toJson(QJsonDocument::Compact);
    QString refusal;
    // Done anew for each message, so a changed DNS answer is checked again.
    const std::optional<QByteArray> pin = integrations::pinnedResolve(m_endpoint, m_allowInternal, &refusal);
    if (!pin)
        return {false, QStringLiteral("WhatsApp was not called: %1.").arg(refusal)};
    const curl::Library* lib = curl::library();
    CURL* curl = lib ? lib->easy_init() : nullptr;
    if (!curl)
        return {false, QStringLiteral("The WhatsApp client could not start.")};
    // The lists and the handle are freed by hand below. There is no return between here and there;
    // a new one would have to free them first.
    curl_slist* resolve = pin->isEmpty() ? nullptr : lib->slist_append(nullptr, pin->constData());
    const QByteArray endpoint = QUrl(m_endpoint).toEncoded();
    const QByteArray auth = "Authorization: Bearer " + m_token.toUtf8();
    curl_slist* headers = lib->slist_append(nullptr, auth.constData());
    headers = lib->slist_append(headers, "Content-Type: application/json");
    QByteArray answer;
    lib->easy_setopt(curl, CURLOPT_URL, endpoint.constData());
    lib->easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // libcurl keeps only the pointer, so `body` must outlive easy_perform.
    lib->easy_setopt(curl, CURLOPT_POSTFIELDS, body.constData());
    lib->easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body.size()));
    lib->easy_setopt(curl, CURLOPT_WRITEFUNCTION, collect);
    lib->easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    lib->easy_setopt(curl, CURLOPT_PROTOCOLS_STR, m_allowInternal ? "https,http" : "https");
    if (resolve)
        lib->easy_setopt(curl, CURLOPT_RESOLVE, resolve);
    lib->easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    lib->easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    lib->easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    lib->easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    const CURLcode rc = lib->easy_perform(curl);
    long status = 0;
    // Must come before easy_cleanup, which ends the handle.
    lib->easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    lib->easy_cleanup(curl);
    lib->slist_free_all(headers);
    lib->slist_free_all(resolve);
    // A timeout lands here too, so a failed outcome does not prove that the message was not
    // delivered.
    if (rc != CURLE_OK)
        return {false, QStringLiteral("WhatsApp could not be reached: %1").arg(QString::fromUtf8(lib->easy_strerror(rc)))};
    if (status < 200 || status >= 300)
        return {false, providerError(status, answer)};
    return {true, {}};
}

std::vector<WhatsAppClient::Outcome> WhatsAppClient::sendAll(const std::vector<Message>& messages) const
{
    // Sized in advance: outcome i belongs to message i, and each thread writes only elements of
    // its own, so no lock is needed.
    std::vector<Outcome> out(messages.size());
    if (!configured()) {
        for (Outcome& o : out)
            o.error = QStringLiteral("WhatsApp is not configured.");
        return out;
    }
    std::atomic<size_t> nextIndex{0};
    const auto work = [&] {
        // The atomic increment hands out each index once. A thread that draws one past the end
        // stops.
        for (size_t i = nextIndex++; i < messages.size(); i = nextIndex++) {
            waitForSlot(m_ratePerSecond);
            out[i] = sendOne(messages[i]);
        }
    };
    std::vector<std::thread> senders;
    // Two messages start two threads, and an empty list starts none.
    const size_t threads = std::min<size_t>(kSenderThreads, messages.size());
    for (size_t t = 0; t < threads; ++t)
        senders.emplace_back(work);
    // The threads work on this call's locals by reference, so all of them must end before it
    // returns.
    for (std::thread& t : senders)
        t.join();
    return out;
}

} // namespace qv::server
