#include "shell/Routing.h"

#include <QJsonArray>

namespace qv::routing {

const QStringList& defaultScreens()
{
    static const QStringList keys{
        QStringLiteral("sales"), QStringLiteral("quotations"), QStringLiteral("eway-bills"),
        QStringLiteral("expenses"), QStringLiteral("products"), QStringLiteral("inventory"),
        QStringLiteral("customers"), QStringLiteral("vendors"), QStringLiteral("reports")};
    return keys;
}

const QStringList& gatedScreens()
{
    static const QStringList keys = defaultScreens()
        + QStringList{QStringLiteral("kacha"), QStringLiteral("barcode"), QStringLiteral("analytics")};
    return keys;
}

QStringList allowedScreens(const QJsonObject& user)
{
    if (user.value(QLatin1String("role")).toString() == QLatin1String("admin"))
        return defaultScreens();
    const QJsonValue perms = user.value(QLatin1String("menuPermissions"));
    if (perms.isArray() && !perms.toArray().isEmpty()) {
        QStringList out;
        for (const QJsonValue& v : perms.toArray())
            out << v.toString();
        return out;
    }
    return defaultScreens();
}

QString resolveScreen(const QString& requested, const QStringList& allowed)
{
    if (!gatedScreens().contains(requested) || allowed.contains(requested))
        return requested;
    return allowed.isEmpty() ? QStringLiteral("sales") : allowed.first();
}

} // namespace qv::routing
