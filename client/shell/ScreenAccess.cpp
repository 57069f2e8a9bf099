#include "shell/ScreenAccess.h"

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
    static const QList<NavEntry> entries{
        {QStringLiteral("Sales"), QStringLiteral("sales"), QStringLiteral("sale"),
         {{QStringLiteral("Invoices"), QStringLiteral("sales")},
          {QStringLiteral("Barcode Invoice"), QStringLiteral("barcode")},
          {QStringLiteral("Receipts"), QStringLiteral("receipts")},
          {QStringLiteral("Kachaa Bill"), QStringLiteral("kacha")},
          {QStringLiteral("E-way Bills"), QStringLiteral("eway-bills")}}},
        {QStringLiteral("Quotations"), QStringLiteral("quotations"), QStringLiteral("quote"), {}},
        {QStringLiteral("Expenses"), QStringLiteral("expenses"), QStringLiteral("expense"), {}},
        {QStringLiteral("Products & Services"), QStringLiteral("products"), QStringLiteral("product"), {}},
        {QStringLiteral("Inventory"), QStringLiteral("inventory"), QStringLiteral("inventory"),
         {{QStringLiteral("Inventory Dashboard"), QStringLiteral("inventory-dashboard")},
          {QStringLiteral("Stock"), QStringLiteral("inventory")},
          {QStringLiteral("Stock Ledger"), QStringLiteral("stock-ledger")},
          {QStringLiteral("Inventory Reports"), QStringLiteral("inventory-reports")}}},
        {QStringLiteral("Purchases"), QStringLiteral("purchases"), QStringLiteral("expense"), {}},
        {QStringLiteral("Customers"), QStringLiteral("customers"), QStringLiteral("user"), {}},
        {QStringLiteral("Reports"), QStringLiteral("reports"), QStringLiteral("report"), {}},
        {QStringLiteral("Analytics"), QStringLiteral("analytics"), QStringLiteral("report"), {}},
    };
    return entries;
}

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
    if (key.isEmpty() || key == QLatin1String("receipts") || key == QLatin1String("purchases"))
        return true;
    if (key == QLatin1String("inventory-dashboard") || key == QLatin1String("stock-ledger")
        || key == QLatin1String("inventory-reports"))
        return allowed.contains(QStringLiteral("inventory"));
    return allowed.contains(key);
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
