/*
 * Derives the default and gated screen lists from the screen registry, and uses them to work out
 * what a user may open and where a request ends up. Both lists are computed on first use and then
 * kept for the life of the program.
 */
#include "shell/Routing.h"

#include "shell/ScreenRegistry.h"

#include <QJsonArray>

#include <algorithm>

namespace qv::routing {

const QStringList& defaultScreens()
{
    static const QStringList keys = [] {
        QList<const screens::Screen*> rows;
        for (const screens::Screen& s : screens::all())
            if (s.defaultOrder > 0)
                rows << &s;
        // Registry rows follow menu order, not default order: "eway-bills" (3) stands before
        // "quotations" (2), so the rows must be sorted.
        std::sort(rows.begin(), rows.end(), [](auto* a, auto* b) { return a->defaultOrder < b->defaultOrder; });
        QStringList out;
        for (const screens::Screen* s : rows)
            out << s->key;
        return out;
    }();
    return keys;
}

const QStringList& gatedScreens()
{
    static const QStringList keys = [] {
        QStringList out;
        for (const screens::Screen& s : screens::all())
            if (s.permission == s.key)
                out << s.key;
        return out;
    }();
    return keys;
}

QStringList allowedScreens(const QJsonObject& user)
{
    if (user.value(QLatin1String("role")).toString() == QLatin1String("admin"))
        return defaultScreens();
    // A missing, non-array or empty value falls through to the default list, so an empty array
    // does not mean "no screens".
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
    // With allowed {"quotations", "sales"}, a request for "kacha" gives "quotations", while
    // "banks" is not gated and comes back as it is.
    if (!gatedScreens().contains(requested) || allowed.contains(requested))
        return requested;
    return allowed.isEmpty() ? QStringLiteral("sales") : allowed.first();
}

} // namespace qv::routing
