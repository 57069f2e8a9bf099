/*
 * Turns the flat screen registry into menu entries and filters them by a user's allowed keys. The
 * entry list is built once; the visibility check then decides both which entries are shown and
 * where a group's title leads. The business name and initials come from the user object, with
 * fixed fallbacks.
 */
#include "shell/ScreenAccess.h"

#include "shell/ScreenRegistry.h"

namespace qv::access {

namespace {

QString text(const QJsonObject& user, const char* field)
{
    return user.value(QLatin1String(field)).toString();
}

} // namespace

bool NavEntry::hasChild(const QString& k) const
{
    for (const NavChild& c : children)
        if (c.key == k)
            return true;
    return false;
}

const QList<NavEntry>& navEntries()
{
    static const QList<NavEntry> entries = [] {
        QList<NavEntry> out;
        for (const screens::Screen& s : screens::all()) {
            // Screens without a label, such as "vendors" and "banks", can be routed to but have no
            // menu entry.
            if (s.label.isEmpty())
                continue;
            if (s.group.isEmpty()) {
                out << NavEntry{s.label, s.key, s.icon, {}};
                continue;
            }
            // Only the last entry is compared, so the rows of a group must stand together in the
            // registry; a split group would appear twice.
            if (out.isEmpty() || out.last().label != s.group)
                out << NavEntry{s.group, QString(), QString(), {}};
            NavEntry& group = out.last();
            group.children << NavChild{s.label, s.key};
            // The row with an icon represents its group. For "Inventory" that is the second row,
            // "inventory", so the title leads to the stock screen and not to the dashboard listed
            // first.
            if (!s.icon.isEmpty()) {
                group.key = s.key;
                group.icon = s.icon;
            }
        }
        return out;
    }();
    return entries;
}

// Plain entries have no children, so "Quotations" also ends at the "sales" fallback.
QString childKeyForLabel(const QString& label)
{
    for (const NavEntry& e : navEntries())
        for (const NavChild& c : e.children)
            if (c.label == label)
                return c.key;
    return QStringLiteral("sales");
}

bool isScreenVisible(const QString& key, const QStringList& allowed)
{
    if (key.isEmpty())
        return true;
    // Has to come before route(), which answers an unknown key with the first row and would make
    // it depend on the "sales" permission.
    if (!screens::isKnown(key))
        return allowed.contains(key);
    const QString& permission = screens::route(key).permission;
    return permission.isEmpty() || allowed.contains(permission);
}

QList<NavEntry> shownEntries(const QStringList& allowed)
{
    QList<NavEntry> out;
    for (const NavEntry& e : navEntries()) {
        if (!e.isGroup()) {
            if (isScreenVisible(e.key, allowed))
                out << e;
            continue;
        }
        // Works on a copy, because the shared entry list must keep all its children for other
        // users' lists.
        NavEntry shown = e;
        shown.children.clear();
        for (const NavChild& c : e.children)
            if (isScreenVisible(c.key, allowed))
                shown.children << c;
        if (!shown.children.isEmpty())
            out << shown;
    }
    return out;
}

QString groupTarget(const NavEntry& entry, const QStringList& allowed)
{
    if (!entry.isGroup())
        return entry.key.isEmpty() ? QStringLiteral("sales") : entry.key;
    if (isScreenVisible(entry.key, allowed))
        return entry.key;
    // With allowed {"kacha"}, "Sales" leads to "receipts": "sales" and "barcode" are not allowed,
    // and "receipts" needs no permission and comes before "kacha".
    for (const NavChild& c : entry.children)
        if (isScreenVisible(c.key, allowed))
            return c.key;
    return QStringLiteral("sales");
}

QString businessName(const QJsonObject& user)
{
    for (const char* field : {"companyName", "tradeBrandName", "fullName"}) {
        const QString v = text(user, field);
        if (!v.isEmpty())
            return v;
    }
    return QStringLiteral("ZEROZAD TRADERS");
}

// Does not look at `tradeBrandName`, unlike businessName(). "Acme" gives "AC", and a one-character
// name gives one character.
QString businessInitials(const QJsonObject& user)
{
    QString source = text(user, "companyName");
    if (source.isEmpty())
        source = text(user, "fullName");
    if (source.isEmpty())
        source = QStringLiteral("LT");
    return source.left(2).toUpper();
}

} // namespace qv::access
