// A WhatsApp broadcast to the recipients of an uploaded list, through the configured provider.
#include "api/Registry.h"
#include "format/WhatsAppNumber.h"
#include "http/Http.h"
#include "http/Idempotency.h"
#include "integrations/WhatsAppClient.h"

#include <QJsonArray>

namespace qv::server::api {

using http::Context;
using http::HttpError;

namespace {

// The count is checked before any row is parsed: 1000 entries pass, 1001 are answered with 413.
constexpr qsizetype kMaxRecipients = 1000;
constexpr qsizetype kMaxMessageChars = 4096; // the provider's limit for a text body

// An empty problem marks a row as one to send; broadcast tests it when it collects the messages
// and again when it pairs them with their outcomes.
struct Recipient {
    QJsonValue row;
    QString phone; // normalised; empty when unusable
    QString text;
    QString problem; // why it is not sent
};

// The recipient's own message, else the default, with {name} filled in.
QString messageFor(const QJsonObject& r, const QString& fallback)
{
    // A missing or null message reads as empty text here, so it takes the default just as a blank
    // one does.
    QString text = r.value(QLatin1String("message")).toString().trimmed();
    if (text.isEmpty())
        text = fallback;
    const QString name = r.value(QLatin1String("name")).toString().trimmed();
    return text.replace(QStringLiteral("{name}"), name.isEmpty() ? QStringLiteral("Customer") : name);
}

// A wrongly shaped entry throws and stops the whole request before anything is sent. An unusable
// phone or text is only noted in problem, so the other rows still go out. The result keeps the
// order of the list.
std::vector<Recipient> readRecipients(const QJsonArray& list, const QString& fallback)
{
    std::vector<Recipient> out;
    for (const QJsonValue& v : list) {
        if (!v.isObject())
            throw HttpError(422, QStringLiteral("Each recipient must be an object with row, name, phone and message."));
        const QJsonObject r = v.toObject();
        // A JSON number would read as empty text below, so a phone given as a number is refused by
        // name instead of being reported as an invalid number.
        for (const char* field : {"name", "phone", "message"}) {
            const QJsonValue f = r.value(QLatin1String(field));
            if (!f.isUndefined() && !f.isNull() && !f.isString())
                throw HttpError(422, QStringLiteral("Recipient %1 must be text.").arg(QLatin1String(field)));
        }
        Recipient one{r.value(QLatin1String("row")), qv::whatsapp::normaliseWhatsAppNumber(r.value(QLatin1String("phone")).toString()),
                      messageFor(r, fallback), {}};
        // The first failing check wins, so a row with a bad phone and no text reports the phone.
        // Lengths of 8 and 15 pass, 7 and 16 do not.
        if (one.phone.size() < 8 || one.phone.size() > 15)
            one.problem = QStringLiteral("Not a valid phone number.");
        else if (one.text.isEmpty())
            one.problem = QStringLiteral("No message to send.");
        else if (one.text.size() > kMaxMessageChars)
            one.problem = QStringLiteral("The message is longer than %1 characters.").arg(kMaxMessageChars);
        // The typed text goes back in the results so that the row can be recognised. It is never
        // sent, as an empty phone has already set the problem above.
        if (one.phone.isEmpty())
            one.phone = r.value(QLatin1String("phone")).toString().trimmed().left(40);
        out.push_back(std::move(one));
    }
    return out;
}

void broadcast(Context& ctx)
{
    const WhatsAppClient client(ctx.config());
    if (!client.configured())
        throw HttpError(503, QStringLiteral("WhatsApp sending is not configured on this service. Missing settings: %1.")
                                 .arg(client.missingSettings().join(QStringLiteral(", "))));
    const http::JsonBody& body = ctx.body();
    const QString fallback = body.text(QStringLiteral("message")).trimmed();
    const std::optional<QJsonArray> list = body.array(QStringLiteral("recipients"));
    if (!list || list->isEmpty())
        throw HttpError(422, QStringLiteral("Upload a CSV before sending WhatsApp messages."));
    if (list->size() > kMaxRecipients)
        throw HttpError(413, QStringLiteral("At most %1 recipients can be sent in one broadcast.").arg(kMaxRecipients));
    const std::vector<Recipient> recipients = readRecipients(*list, fallback);

    std::vector<WhatsAppClient::Message> messages;
    for (const Recipient& r : recipients)
        if (r.problem.isEmpty())
            messages.push_back({r.phone, r.text});
    // Claimed after the checks above, so a request they refuse has not used its key, and before
    // the first message leaves.
    http::claimIdempotencyKey(ctx);
    const std::vector<WhatsAppClient::Outcome> outcomes = client.sendAll(messages);

    QJsonArray results;
    size_t next = 0;
    int sent = 0;
    for (const Recipient& r : recipients) {
        // The outcomes cover just the rows that were sent, in order, so next moves on for those
        // alone. With rows good, bad, good, the first takes outcomes[0], the second its own
        // problem and the third outcomes[1].
        const WhatsAppClient::Outcome o = r.problem.isEmpty() ? outcomes[next++] : WhatsAppClient::Outcome{false, r.problem};
        QJsonObject result{{QStringLiteral("row"), r.row}, {QStringLiteral("phone"), r.phone}, {QStringLiteral("sent"), o.sent}};
        if (!o.sent)
            result.insert(QStringLiteral("error"), o.error);
        sent += o.sent ? 1 : 0;
        results.append(result);
    }
    // The status is 200 even when no message went out; the count and the per-row results tell what
    // happened.
    ctx.reply(200, QJsonObject{{QStringLiteral("message"), QStringLiteral("WhatsApp messages sent: %1 of %2.").arg(sent).arg(recipients.size())},
                               {QStringLiteral("results"), results}});
}

} // namespace

void registerAdminWhatsApp(http::Router& r)
{
    r.post(QStringLiteral("/api/admin/whatsapp/broadcast"), http::Access::Admin, broadcast);
}

} // namespace qv::server::api
