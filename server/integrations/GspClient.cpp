/*
 * Sends one JSON POST through libcurl and reports the result as a GspReply. The address is checked
 * and resolved first, and the connection is then pinned to what that check found. The reply starts
 * out as Unreachable, so each early return after the check needs no outcome of its own; only a
 * finished exchange becomes Answered, whatever its HTTP status.
 */
#include "integrations/GspClient.h"
#include "integrations/Outbound.h"
#include "net/Curl.h"

#include <QUrl>

#include <algorithm>
#include <memory>

namespace qv::server::integrations {

namespace {

// Bounded: a provider's answer is a small JSON object.
constexpr qsizetype kMaxAnswerBytes = 1 << 20;

// libcurl may call this many times, once per piece. Exactly 1 MiB still fits; a piece that goes
// past it makes easy_perform fail, which postJson reports as Unreachable.
size_t collect(char* data, size_t size, size_t count, void* user)
{
    auto* out = static_cast<QByteArray*>(user);
    const size_t n = size * count;
    if (out->size() + static_cast<qsizetype>(n) > kMaxAnswerBytes)
        return 0; // aborts the transfer
    out->append(data, static_cast<qsizetype>(n));
    return n;
}

} // namespace

GspReply postJson(const QString& url, const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& body, int timeoutSec,
                  bool allowInternal)
{
    GspReply reply;
    const std::optional<QByteArray> pin = pinnedResolve(url, allowInternal, &reply.refusal);
    if (!pin) {
        reply.outcome = GspReply::Outcome::Refused;
        return reply;
    }
    const curl::Library* lib = curl::library();
    if (!lib)
        return reply; // unreachable
    std::unique_ptr<CURL, void (*)(CURL*)> curl(lib->easy_init(), lib->easy_cleanup);
    if (!curl)
        return reply;
    curl_slist* list = lib->slist_append(nullptr, "Content-Type: application/json");
    list = lib->slist_append(list, "Accept: application/json");
    // slist_append copies the text, so the joined temporary may go at once.
    for (const auto& [name, value] : headers)
        list = lib->slist_append(list, (name + ": " + value).constData());
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> headerList(list, lib->slist_free_all);
    // An empty pin means the host is an address already, so there is nothing to pin. libcurl keeps
    // only pointers to both lists, which must live until easy_perform returns.
    std::unique_ptr<curl_slist, void (*)(curl_slist*)> resolve(pin->isEmpty() ? nullptr : lib->slist_append(nullptr, pin->constData()),
                                                               lib->slist_free_all);

    const QByteArray address = QUrl(url.trimmed()).toEncoded();
    CURL* c = curl.get();
    lib->easy_setopt(c, CURLOPT_URL, address.constData());
    lib->easy_setopt(c, CURLOPT_PROTOCOLS_STR, allowInternal ? "https,http" : "https");
    if (resolve)
        lib->easy_setopt(c, CURLOPT_RESOLVE, resolve.get());
    lib->easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    lib->easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    lib->easy_setopt(c, CURLOPT_HTTPHEADER, headerList.get());
    // The body is not copied either. Its size is given so that libcurl does not measure it as a C
    // string.
    lib->easy_setopt(c, CURLOPT_POSTFIELDS, body.constData());
    lib->easy_setopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(body.size()));
    // A limit of 30 gives 10 s to connect and 30 s in all; 5 gives 5 for both. Running out of
    // either counts as TimedOut. To libcurl a total of 0 means no limit.
    lib->easy_setopt(c, CURLOPT_CONNECTTIMEOUT, static_cast<long>(std::min(timeoutSec, 10)));
    lib->easy_setopt(c, CURLOPT_TIMEOUT, static_cast<long>(timeoutSec));
    lib->easy_setopt(c, CURLOPT_WRITEFUNCTION, collect);
    lib->easy_setopt(c, CURLOPT_WRITEDATA, &reply.body);
    const CURLcode rc = lib->easy_perform(c);
    if (rc == CURLE_OPERATION_TIMEDOUT) {
        reply.outcome = GspReply::Outcome::TimedOut;
        return reply;
    }
    // The body may hold part of an answer here, so callers must look at the outcome first.
    if (rc != CURLE_OK)
        return reply;
    long status = 0;
    lib->easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
    reply.httpStatus = static_cast<int>(status);
    reply.outcome = GspReply::Outcome::Answered;
    return reply;
}

} // namespace qv::server::integrations
