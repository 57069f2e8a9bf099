/*
 * Loads the sample month from its fixture and sends it to the service in order: profile,
 * customers, documents, purchases. The first unexpected status ends the run with a text naming the
 * step, and what was saved before it stays in the account.
 */
#include "support/ReturnsMonth.h"

#include "support/Golden.h"

#include <QJsonArray>
#include <QUrl>

namespace qv::test {

QJsonObject sampleMonth() { return fixtureObject(QStringLiteral("returns/month.json")); }

QString saveSampleMonth(ApiClient& api, const Account& account)
{
    const QJsonObject month = sampleMonth();
    const auto refused = [](const char* what, const Reply& r) { return QStringLiteral("%1: %2").arg(QLatin1String(what), r.describe()); };
    // The two PUT steps expect 200 and the two POST steps expect 201; another status counts as a
    // refusal, even a successful one.
    if (const Reply r = api.put(QStringLiteral("/api/company-profile"), month.value(QLatin1String("profile")).toObject(), account.token); r.status != 200)
        return refused("profile", r);
    for (const QJsonValue& c : month.value(QLatin1String("customers")).toArray())
        if (const Reply r = api.post(QStringLiteral("/api/customers"), c.toObject(), account.token); r.status != 201)
            return refused("customer", r);
    for (const QJsonValue& d : month.value(QLatin1String("documents")).toArray()) {
        const QString number = d.toObject().value(QLatin1String("number")).toString();
        // The number is one path segment, so a slash in it must be encoded: A/1 becomes A%2F1 and
        // does not split the path.
        const QString path = QStringLiteral("/api/invoices/") + QString::fromLatin1(QUrl::toPercentEncoding(number));
        const Reply r = api.put(path, QJsonObject{{QStringLiteral("payload"), d.toObject().value(QLatin1String("payload"))}}, account.token);
        if (r.status != 200)
            return refused(qPrintable(number), r);
    }
    for (const QJsonValue& p : month.value(QLatin1String("purchases")).toArray())
        if (const Reply r = api.post(QStringLiteral("/api/purchases"), p.toObject(), account.token); r.status != 201)
            return refused("purchase", r);
    return {};
}

} // namespace qv::test
