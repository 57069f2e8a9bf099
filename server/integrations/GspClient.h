#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

namespace qv::server::integrations {

// An outbound address the service may call: https://, or http:// to a loopback host (tests).
bool allowedOutboundUrl(const QString& url);

// One JSON POST to a provider and what came of it.
struct GspReply {
    enum class Outcome { Answered, TimedOut, Unreachable } outcome = Outcome::Unreachable;
    int httpStatus = 0;
    QByteArray body;
};

// POSTs `body` as JSON with the given headers (libcurl), waiting at most `timeoutSec` for the whole
// exchange. Redirects are not followed, so credentials never go to another host.
GspReply postJson(const QString& url, const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& body, int timeoutSec);

} // namespace qv::server::integrations
