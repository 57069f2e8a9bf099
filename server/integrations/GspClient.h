#pragma once
#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

namespace qv::server::integrations {

// One JSON POST to a provider and what came of it.
struct GspReply {
    enum class Outcome { Answered, TimedOut, Unreachable, Refused } outcome = Outcome::Unreachable;
    int httpStatus = 0;
    QByteArray body;
    QString refusal;
};

// POSTs `body` as JSON with the given headers (libcurl), waiting at most `timeoutSec` for the whole
// exchange, to the addresses the host resolved to once checked (integrations/Outbound.h; internal
// ones only when `allowInternal`). Redirects are not followed, so credentials never go to another
// host. A refused address is Outcome::Refused with the reason in `refusal`.
GspReply postJson(const QString& url, const QList<QPair<QByteArray, QByteArray>>& headers, const QByteArray& body, int timeoutSec,
                  bool allowInternal);

} // namespace qv::server::integrations
