#include "integrations/GspClient.h"

#include <QHostAddress>
#include <QUrl>

#include <curl/curl.h>

#include <algorithm>

#include <memory>

namespace qv::server::integrations {

namespace {

// Bounded: a provider's answer is a small JSON object.
constexpr qsizetype kMaxAnswerBytes = 1 << 20;

size_t collect(char* data, size_t size, size_t count, void* user)
{
    auto* out = static_cast<QByteArray*>(user);
    const size_t n = size * count;
    if (out->size() + static_cast<qsizetype>(n) > kMaxAnswerBytes)
        return 0; // aborts the transfer
    out->append(data, static_cast<qsizetype>(n));
    return n;
}

bool loopbackHost(const QString& host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

bool allowedOutboundUrl(const QString& url)
{
    const QUrl u(url, QUrl::StrictMode);
    if (!u.isValid() || u.host().isEmpty() || !u.userInfo().isEmpty())
        return false;
    const QString scheme = u.scheme().toLower();
    return scheme == QLatin1String("https") || (scheme == QLatin1String("http") && loopbackHost(u.host()));
}

GspReply postJson(const QString& url, const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& body, int timeoutSec)
{
    GspReply reply;
    std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
    if (!curl)
        return reply;
    curl_slist* list = curl_slist_append(nullptr, "Content-Type: application/json");
    list = curl_slist_append(list, "Accept: application/json");
    for (const auto& [name, value] : headers)
        list = curl_slist_append(list, (name + ": " + value).constData());
    std::unique_ptr<curl_slist, decltype(&curl_slist_free_all)> headerList(list, curl_slist_free_all);

    const QByteArray address = url.toUtf8();
    CURL* c = curl.get();
    curl_easy_setopt(c, CURLOPT_URL, address.constData());
    curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https,http");
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headerList.get());
    curl_easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
    curl_easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(std::min(timeoutSec, 10)));
    curl_easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(timeoutSec));
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply.body);
    const CURLcode rc = curl_easy_perform(c);
    if (rc == CURLE_OPERATION_TIMEDOUT) {
        reply.outcome = GspReply::Outcome::TimedOut;
        return reply;
    }
    if (rc != CURLE_OK)
        return reply;
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    reply.httpStatus = static_cast<int>(status);
    reply.outcome = GspReply::Outcome::Answered;
    return reply;
}

} // namespace qv::server::integrations
