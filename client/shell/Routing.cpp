/*
 * Works out the menu keys an account holds, and replaces a screen those keys do not open by the
 * first of them. resolveScreen() takes its `allowed` list in the form allowedScreens() returns.
 */
#include "shell/Routing.h"

#include "rules/MenuKeys.h"

#include <QJsonArray>

namespace qv::routing {

const QStringList& defaultScreens()
{
    static const QStringList keys = menus::defaultKeys();
    return keys;
}

QStringList allowedScreens(const QJsonObject& user)
{
    if (user.value(QLatin1String("role")).toString() == QLatin1String("admin"))
        return defaultScreens();
    const QJsonValue perms = user.value(QLatin1String("menuPermissions"));
    if (perms.isArray() && !perms.toArray().isEmpty()) {
        QStringList out;
        // An entry that is not a string comes out as an empty key.
        for (const QJsonValue& v : perms.toArray())
            out << v.toString();
        return out;
    }
    return defaultScreens();
}

QString resolveScreen(const QString& requested, const QStringList& allowed)
{
    // The screen registry holds a row for each of these screens.
    const menus::Screen* screen = menus::screen(requested);
    if (!screen)
        return requested;
    const QString& permission = screen->permission;
    if (permission.isEmpty() || allowed.contains(permission))
        return requested;
    // With only "expenses" allowed, "receipts" (menu key "sales") becomes "expenses".
    return allowed.isEmpty() ? QStringLiteral("sales") : allowed.first();
}

} // namespace qv::routing
