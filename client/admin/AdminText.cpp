#include "admin/AdminText.h"

#include "format/Format.h"
#include "format/Money.h"

#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>

namespace qv::adminui {

namespace {

// A missing field and a value that is not a string both come back as an empty string, so a phone
// held as a JSON number reads as no phone at all.
QString text(const QJsonObject& o, const char* field) { return o.value(QLatin1String(field)).toString(); }

QString firstOf(const QJsonObject& o, std::initializer_list<const char*> fields, const QString& fallback)
{
    // The order of the names is their priority, and an empty string is passed over just like a
    // missing field.
    for (const char* f : fields) {
        const QString v = text(o, f);
        if (!v.isEmpty())
            return v;
    }
    return fallback;
}

// Lets a narrow cell wrap an e-mail address before its "@" and after its dots rather than anywhere.
QString breakableAddresses(QString text)
{
    // Text without an "@" goes back unchanged, so the dots in a company name such as "A.B.
    // Traders" gain no break points.
    if (!text.contains(QLatin1Char('@')))
        return text;
    return text.replace(QLatin1Char('@'), QStringLiteral("\u200B@")).replace(QLatin1Char('.'), QStringLiteral(".\u200B"));
}

// A phone number that never wraps inside: its blanks and hyphens do not break.
QString unbroken(QString phone) { return phone.replace(QLatin1Char(' '), QChar(0x00A0)).replace(QLatin1Char('-'), QChar(0x2011)); }

// A bold first line and muted lines under it.
QString lines(const QString& first, const QStringList& rest, bool bold = true)
{
    QString html = bold ? QStringLiteral("<b>%1</b>").arg(first.toHtmlEscaped()) : first.toHtmlEscaped();
    // The break points go in before escaping, which leaves zero-width spaces alone. Escaping keeps
    // a "<" in a record from being read as markup by the rich text cell.
    for (const QString& line : rest)
        html += QStringLiteral("<br><span style=\"color:#64748b;\">%1</span>").arg(breakableAddresses(line).toHtmlEscaped());
    return html;
}

} // namespace

const QList<MenuKey>& menuKeys() { return menus::keys(); }

QStringList assumedPermissions() { return menus::defaultKeys(); }

bool isAdminAccount(const QJsonObject& user) { return text(user, "role") == QLatin1String("admin"); }

QStringList effectivePermissions(const QJsonObject& user)
{
    if (isAdminAccount(user))
        return menus::allKeys();
    QStringList saved;
    for (const QJsonValue& v : user.value(QLatin1String("menuPermissions")).toArray())
        saved << v.toString();
    return saved.isEmpty() ? assumedPermissions() : saved;
}

std::optional<QStringList> toggledPermissions(const QJsonObject& user, const QString& key)
{
    // Starting from the effective list matters for a user with nothing saved: ticking "kacha"
    // gives the 8 assumed keys plus "kacha", not "kacha" alone.
    QStringList list = effectivePermissions(user);
    if (list.contains(key))
        list.removeAll(key);
    else
        list << key;
    // An empty list cannot stand for "no menus", because effectivePermissions() reads it as
    // nothing saved and would hand back the 8 assumed keys. Removing the last key is therefore
    // refused.
    if (list.isEmpty())
        return std::nullopt;
    return list;
}

QString formatAdminDateTime(const QJsonValue& value, const QString& fallback)
{
    const QString raw = value.toString().trimmed();
    if (raw.isEmpty())
        return fallback;
    // The format with milliseconds is tried first and the plain ISO format second; text that
    // neither can read ends in the fallback.
    QDateTime t = QDateTime::fromString(raw, Qt::ISODateWithMs);
    if (!t.isValid())
        t = QDateTime::fromString(raw, Qt::ISODate);
    if (!t.isValid())
        return fallback;
    const QLocale india(QLocale::English, QLocale::India);
    // The conversion comes before both date and time are taken, since it can move the day: 20:00
    // UTC on 4 January is 1:30 am on 5 January at UTC+5:30.
    const QDateTime local = t.toLocalTime();
    return india.toString(local.date(), QStringLiteral("d MMM yyyy")) + QStringLiteral(", ")
        + india.toString(local.time(), QStringLiteral("h:mm ap")).toLower();
}

QList<double> barPercents(const QJsonArray& entries)
{
    // Starting at 1 avoids dividing by zero when the list holds nothing but zero totals.
    double largest = 1;
    for (const QJsonValue& e : entries)
        largest = std::max(largest, qv::toNumber(e.toObject().value(QLatin1String("total"))));
    QList<double> out;
    // Totals of 10, 50 and 200 give 8, 25 and 100: the first would be 5 percent and is raised to
    // 8. The output keeps the order and length of the input.
    for (const QJsonValue& e : entries)
        out << std::max(8.0, qv::toNumber(e.toObject().value(QLatin1String("total"))) / largest * 100);
    return out;
}

QString deleteUserQuestion(const QJsonObject& user)
{
    return QStringLiteral("Delete ") + firstOf(user, {"fullName", "email", "phone"}, QStringLiteral("this user"))
        + QStringLiteral("? This will permanently remove their invoices, customers, items, and profile data.");
}

QString deleteMemberQuestion(const QJsonObject& member)
{
    return QStringLiteral("Delete ") + firstOf(member, {"fullName", "email", "phone"}, QStringLiteral("this sales team member"))
        + QStringLiteral("? This will remove the member from sales rewards and user referral selections.");
}

QString userCell(const QJsonObject& u)
{
    QString contact = text(u, "email").isEmpty() ? QStringLiteral("No email") : text(u, "email");
    contact += QLatin1Char(' ');
    if (!text(u, "phone").isEmpty())
        contact += QStringLiteral(" / ") + unbroken(text(u, "phone"));
    QString second = firstOf(u, {"companyName", "tradeBrandName", "email", "phone"}, QString());
    if (second == text(u, "phone"))
        second = unbroken(second);
    return lines(text(u, "fullName"), {second, contact.trimmed()});
}

QString salesMemberCell(const QJsonObject& u)
{
    const QString name = text(u, "salesMemberName");
    if (name.isEmpty())
        return lines(QStringLiteral("Not selected"), {});
    return lines(name, {firstOf(u, {"salesMemberEmail", "salesMemberPhone"}, QStringLiteral("Sales team"))});
}

QString dataCell(const QJsonObject& u)
{
    const auto n = [&u](const char* f) { return QString::number(u.value(QLatin1String(f)).toInteger()); };
    return QStringLiteral("%1 invoices<br>%2 customers<br>%3 items").arg(n("invoiceCount"), n("customerCount"), n("itemCount"));
}

QString customerCell(const QJsonObject& c) { return lines(text(c, "fullName"), {firstOf(c, {"billingAddress"}, QStringLiteral("No address saved"))}); }

QString ownerCell(const QJsonObject& c)
{
    return lines(firstOf(c, {"companyName", "tradeBrandName", "ownerName"}, QStringLiteral("Unknown owner")),
                 {firstOf(c, {"ownerEmail", "ownerPhone"}, QStringLiteral("No owner contact"))});
}

QString contactCell(const QJsonObject& c)
{
    QStringList parts;
    for (const char* f : {"phoneCountryCode", "phone"})
        if (!text(c, f).isEmpty())
            parts << text(c, f);
    const QString phone = text(c, "phone").isEmpty() ? QStringLiteral("No phone") : unbroken(parts.join(QLatin1Char(' ')));
    return lines(phone, {firstOf(c, {"email"}, QStringLiteral("No email"))}, false);
}

QString balanceCell(const QJsonObject& c)
{
    return lines(formatRupees(c.value(QLatin1String("openingBalanceAmount"))), {text(c, "openingBalanceType")});
}

QString memberCell(const QJsonObject& m)
{
    // A record without isActive counts as active here, whereas statusCell() in the dashboard tab
    // takes a missing flag as inactive.
    const bool active = m.value(QLatin1String("isActive")).toBool(true);
    return lines(text(m, "fullName"), {active ? QStringLiteral("Active sales member") : QStringLiteral("Inactive sales member")});
}

QString rewardMemberCell(const QJsonObject& r)
{
    return lines(text(r, "salesUserName"),
                 {firstOf(r, {"companyName", "tradeBrandName", "salesUserEmail", "salesUserPhone"}, QStringLiteral("Sales team")), text(r, "rewardType")});
}

QString referenceCell(const QJsonObject& r)
{
    return lines(firstOf(r, {"referenceNo"}, QStringLiteral("-")), {firstOf(r, {"notes"}, QStringLiteral("No notes"))}, false);
}

QString memberChoice(const QJsonObject& m)
{
    const QString contact = firstOf(m, {"email", "phone"}, QString());
    return contact.isEmpty() ? text(m, "fullName") : text(m, "fullName") + QStringLiteral(" - ") + contact;
}

bool rewardAmountValid(const QString& typed)
{
    const std::optional<double> amount = readNumber(typed, kAmountDecimals, ExtraDecimals::Refuse);
    return amount && *amount >= 1;
}

QList<Recipient> readRecipients(const QList<QStringList>& rows)
{
    if (rows.isEmpty())
        return {};
    static const QRegularExpression joiners(QStringLiteral("[\\s_-]+"));
    QStringList header;
    // Case, spaces, underscores and hyphens are dropped before comparing, so "Full Name",
    // "full_name" and "FULL-NAME" all become "fullname".
    for (const QString& cell : rows.first())
        header << cell.trimmed().toLower().remove(joiners);
    // The leftmost matching header cell wins, whatever the order of the names; -1 means that no
    // cell matched.
    const auto column = [&header](std::initializer_list<const char*> names) -> int {
        for (int i = 0; i < header.size(); ++i)
            for (const char* n : names)
                if (header[i] == QLatin1String(n))
                    return i;
        return -1;
    };
    const int phone = column({"phone", "mobile", "whatsapp", "number", "contact"});
    const int name = column({"name", "fullname", "customername"});
    const int message = column({"message", "body", "text"});
    const auto cell = [](const QStringList& row, int i) { return i >= 0 && i < row.size() ? row[i] : QString(); };
    QList<Recipient> out;
    int number = 0;
    // A phone column marks the first row as a header to skip. Without one, the first row is read
    // as data too and phones come from column 0.
    for (qsizetype r = phone >= 0 ? 1 : 0; r < rows.size(); ++r) {
        const QStringList& row = rows[r];
        // The number goes up before the phone is checked, so a dropped row still uses one: if the
        // second of three data rows has no phone, the recipients are 1 and 3. Rows shorter than
        // the header give empty strings for the cells they lack.
        Recipient one{++number, cell(row, name), cell(row, phone >= 0 ? phone : 0), cell(row, message)};
        if (!one.phone.isEmpty())
            out << one;
    }
    return out;
}

QJsonArray recipientsJson(const QList<Recipient>& recipients)
{
    QJsonArray out;
    for (const Recipient& r : recipients)
        out.append(QJsonObject{{QStringLiteral("row"), r.row}, {QStringLiteral("name"), r.name}, {QStringLiteral("phone"), r.phone}, {QStringLiteral("message"), r.message}});
    return out;
}

} // namespace qv::adminui
