/*
 * Turns e-way bill requests into JSON POSTs to the account's provider, and the answers into a bill
 * number, a cancellation time or an HttpError. Generating and cancelling share askProvider, which
 * builds the address, posts, and judges the transport outcome before the body. A 2xx status alone
 * does not count as acceptance, and the wanted fields may sit at the top of the answer or inside
 * one wrapper. Times come back as the provider's text; validUntilMs turns such text into an
 * instant, and ewayExpired rests on it.
 */
#include "integrations/Gsp.h"

#include "http/Http.h"
#include "integrations/GspClient.h"
#include "integrations/Outbound.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QTimeZone>
#include <QUrl>

namespace qv::server::integrations {

using http::HttpError;

namespace {

// The first object among the answer and its usual wrappers that holds `field`.
QJsonObject holding(const QJsonObject& answer, const char* field)
{
    for (const char* wrapper : {"", "data", "result", "response"}) {
        // A wrapper that is missing or is no object reads as an empty object and is passed over.
        // The whole holder is returned, so the caller can read its other fields too.
        const QJsonObject o = *wrapper ? answer.value(QLatin1String(wrapper)).toObject() : answer;
        if (o.contains(QLatin1String(field)))
            return o;
    }
    return {};
}

// The text of the first message field of an object ("message", "errorMessage", … at any depth of
// those fields); texts elsewhere in the answer are never taken.
QString messageField(const QJsonObject& o);

// Recurses with messageField. For {"error": {"message": "Bad GSTIN"}} the top-level "message" is
// absent, "error" is an object, and its own "message" gives the text. Of an array only the first
// element counts; a number or boolean gives no text.
QString messageText(const QJsonValue& v)
{
    if (v.isString())
        return v.toString();
    if (v.isObject())
        return messageField(v.toObject());
    if (v.isArray() && !v.toArray().isEmpty())
        return messageText(v.toArray().first());
    return {};
}

QString messageField(const QJsonObject& o)
{
    for (const char* field : {"message", "errorMessage", "error_message", "errorDesc", "error", "errors"}) {
        // An empty text does not end the search, so a blank "message" still lets a filled "error"
        // speak.
        if (const QString t = messageText(o.value(QLatin1String(field))); !t.isEmpty())
            return t;
    }
    return {};
}

// The provider's own words from a message field, cut to a sentence or two; never the raw answer.
// `what` names the request refused ("the e-way bill", "the cancellation").
QString refusalMessage(const QByteArray& body, int httpStatus, const QString& what)
{
    // A body that is not JSON ends as an empty object, and so as the HTTP status text below.
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const QJsonObject first = doc.isArray() ? (doc.array().isEmpty() ? QJsonObject() : doc.array().first().toObject()) : doc.object();
    QString text = messageField(first);
    // Whitespace is collapsed before the cut, so line breaks and padding do not use up the 300
    // characters.
    text = text.simplified().left(300);
    if (text.isEmpty())
        text = QStringLiteral("no reason given (HTTP %1)").arg(httpStatus);
    // Both texts go in with one arg call: a "%1" inside the provider's words stays as it is.
    return QStringLiteral("The GSP refused %1: %2").arg(what, text);
}

// Catches refusals sent with a success status. The isDouble and isBool tests matter: toInt and
// toBool give 0 and false for a missing value, so without them an answer lacking these fields
// would count as refused.
bool refused(const QJsonObject& answer)
{
    const QJsonValue status = answer.value(QLatin1String("status"));
    const QJsonValue success = answer.value(QLatin1String("success"));
    return status.toString() == QLatin1String("0") || (status.isDouble() && status.toInt() == 0)
        || (success.isBool() && !success.toBool()) || answer.contains(QLatin1String("error"));
}

} // namespace

const QStringList& gspProviders()
{
    static const QStringList list{QStringLiteral("cleartax"), QStringLiteral("vayana"), QStringLiteral("custom")};
    return list;
}

// Checks the form only; the check character is not computed. "29ABCDE1234F1Z5" fits; lower-case
// letters do not.
bool validGstin(const QString& gstin)
{
    static const QRegularExpression form(QStringLiteral("^[0-9]{2}[A-Z]{5}[0-9]{4}[A-Z][1-9A-Z]Z[0-9A-Z]$"));
    return form.match(gstin).hasMatch();
}

QString generateUrl(const QString& baseUrl, const QString& generatePath, bool allowInternal)
{
    QString base = baseUrl.trimmed();
    // Slashes are evened out on both sides: a base ending in "/api/" and the path "ewb/cancel"
    // join as "/api/ewb/cancel".
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    QString path = generatePath.trimmed();
    if (!path.startsWith(QLatin1Char('/')))
        path.prepend(QLatin1Char('/'));
    // Each segment needs at least one character, so "//" fails, and so does an empty path, which
    // has become "/" by now. "@", "#", backslashes and spaces are outside the set.
    static const QRegularExpression pathForm(QStringLiteral("^(/[A-Za-z0-9._~!$&'()*+,;=:%-]+)+/?(\\?[A-Za-z0-9._~!$&'()*+,;=:%/?-]*)?$"));
    if (!pathForm.match(path).hasMatch() || path.contains(QLatin1String("/../")) || path.endsWith(QLatin1String("/..")))
        return {};
    const QString joined = base + path;
    // The parts were joined as text, so the result is parsed again and must still name the base's
    // host and port.
    if (!allowedOutboundUrl(joined, allowInternal) || QUrl(joined).host() != QUrl(base).host() || QUrl(joined).port() != QUrl(base).port())
        return {};
    return joined;
}

namespace {

// Posts `request` to one of the provider's routes with the account's credentials and gives the
// accepted answer; `what` names the request in a refusal, `timedOut` is the message for no answer.
QJsonObject askProvider(const GspAccount& account, const QString& path, const QJsonObject& request, int timeoutSec, bool allowInternal,
                        const QString& what, const QString& timedOut)
{
    // Status codes tell the causes apart: 503 for an address to be corrected, 504 for no answer in
    // time, 502 for an unreachable or refusing provider.
    const QString url = generateUrl(account.baseUrl, path, allowInternal);
    if (url.isEmpty())
        throw HttpError(503, QStringLiteral("The GSP address is not usable. Connect the GSP again."));
    const GspReply reply = postJson(url,
                                    {{"gstin", account.gstin.toUtf8()}, {"username", account.username.toUtf8()}, {"password", account.password.toUtf8()}},
                                    QJsonDocument(request).toJson(QJsonDocument::Compact), timeoutSec, allowInternal);
    if (reply.outcome == GspReply::Outcome::Refused)
        throw HttpError(503, QStringLiteral("The GSP address cannot be used: %1. Connect the GSP again with its https:// address.").arg(reply.refusal));
    // Kept apart from Unreachable because the provider may have acted on the request already; the
    // caller's message says so.
    if (reply.outcome == GspReply::Outcome::TimedOut)
        throw HttpError(504, timedOut);
    if (reply.outcome == GspReply::Outcome::Unreachable)
        throw HttpError(502, QStringLiteral("The GSP could not be reached. Please try again later."));
    // A body that is no JSON object gives an empty answer, which passes as accepted under a 2xx
    // status. The callers must therefore handle missing fields themselves.
    const QJsonObject answer = QJsonDocument::fromJson(reply.body).object();
    // The raw body is handed on because refusalMessage can also read an array, which is lost in
    // `answer`.
    if (reply.httpStatus < 200 || reply.httpStatus >= 300 || refused(answer))
        throw HttpError(502, refusalMessage(reply.body, reply.httpStatus, what));
    return answer;
}

} // namespace

GeneratedBill generateEwayBill(const GspAccount& account, const QJsonObject& request, int timeoutSec, bool allowInternal)
{
    const QJsonObject answer = askProvider(account, account.generatePath, request, timeoutSec, allowInternal, QStringLiteral("the e-way bill"),
                                           QStringLiteral("The GSP did not answer in time. The e-way bill may not have been created; check the portal before trying again."));
    const QJsonObject bill = holding(answer, "ewayBillNo");
    // The number may arrive as a JSON number or as text. Going through QVariant reads both, where
    // toString on the JSON value would give nothing for a number.
    const QString number = bill.value(QLatin1String("ewayBillNo")).toVariant().toString().trimmed();
    if (number.isEmpty())
        throw HttpError(502, QStringLiteral("The GSP's answer carried no e-way bill number."));
    return {number.left(40), bill.value(QLatin1String("validUpto")).toString().trimmed().left(40),
            bill.value(QLatin1String("ewayBillDate")).toString().trimmed().left(40)};
}

QString cancelReasonText(int code)
{
    static const char* const reasons[] = {"Duplicate", "Order Cancelled", "Data Entry Mistake", "Others"};
    // The range test comes before the index: 2 reads reasons[1], "Order Cancelled", while 0 and 5
    // give an empty text.
    return code >= 1 && code <= 4 ? QString::fromLatin1(reasons[code - 1]) : QString();
}

QString cancelEwayBill(const GspAccount& account, const QString& number, int reasonCode, const QString& remark, int timeoutSec,
                       bool allowInternal)
{
    if (account.cancelPath.trimmed().isEmpty())
        throw HttpError(503, QStringLiteral("Cancelling e-way bills is not set up: open Connect GSP and fill in the Cancel E-way Bill API Path."));
    // The portal's e-way bill numbers are twelve digits, sent as a number.
    bool numeric = false;
    const qint64 ewbNo = number.trimmed().toLongLong(&numeric);
    // "331001234567" goes out as a number; a text that does not parse, such as "EWB-1", goes out
    // as a string. Reason code and remark are sent as given.
    const QJsonObject request{{QStringLiteral("ewbNo"), numeric ? QJsonValue(ewbNo) : QJsonValue(number.trimmed())},
                              {QStringLiteral("cancelRsnCode"), reasonCode},
                              {QStringLiteral("cancelRmrk"), remark}};
    const QJsonObject answer = askProvider(account, account.cancelPath, request, timeoutSec, allowInternal, QStringLiteral("the cancellation"),
                                           QStringLiteral("The GSP did not answer in time. The e-way bill may have been cancelled; check the portal before trying again."));
    // A missing time is no failure here, since askProvider has already accepted the answer.
    return holding(answer, "cancelDate").value(QLatin1String("cancelDate")).toString().trimmed().left(40);
}

qint64 validUntilMs(const QString& validUntil)
{
    const QString t = validUntil.trimmed();
    if (t.isEmpty())
        return 0;
    const QTimeZone ist("Asia/Kolkata");
    for (const char* format : {"dd/MM/yyyy hh:mm:ss AP", "dd/MM/yyyy h:mm:ss AP", "dd/MM/yyyy HH:mm:ss", "dd/MM/yyyy HH:mm", "yyyy-MM-dd HH:mm:ss"}) {
        QDateTime d = QDateTime::fromString(t, QLatin1String(format));
        if (d.isValid()) {
            // Parsing gives the server's local time. setTimeZone keeps the clock reading and
            // changes only the zone, so 11:59:00 PM becomes 18:29:00 UTC wherever the server runs.
            d.setTimeZone(ist);
            return d.toMSecsSinceEpoch();
        }
    }
    // A date alone lasts through its day: "03/01/2027" is 3 January, 23:59:59 in India.
    if (const QDate day = QDate::fromString(t, QStringLiteral("dd/MM/yyyy")); day.isValid())
        return QDateTime(day, QTime(23, 59, 59), ist).toMSecsSinceEpoch();
    QDateTime iso = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (iso.isValid()) {
        // Only a text without an offset is taken as Indian time; "Z" or "+05:30" keeps its own
        // meaning.
        if (iso.timeSpec() == Qt::LocalTime)
            iso.setTimeZone(ist);
        return iso.toMSecsSinceEpoch();
    }
    if (const QDate day = QDate::fromString(t, Qt::ISODate); day.isValid())
        return QDateTime(day, QTime(23, 59, 59), ist).toMSecsSinceEpoch();
    return 0;
}

bool ewayExpired(const QJsonObject& ewayBill, qint64 nowMs)
{
    if (ewayBill.value(QLatin1String("status")).toString() != QLatin1String("generated"))
        return false;
    const qint64 until = validUntilMs(ewayBill.value(QLatin1String("validUntil")).toString());
    // An unreadable validity gives 0 and does not count as expired. Nor does a bill whose last
    // millisecond is exactly now.
    return until > 0 && until < nowMs;
}

} // namespace qv::server::integrations
