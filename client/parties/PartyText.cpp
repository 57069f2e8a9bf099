#include "parties/PartyText.h"

#include "csv/Csv.h"
#include "format/Format.h"

#include <QHash>

#include <array>

namespace qv::parties {

Labels labelsFor(const QString& screenKey)
{
    if (screenKey == QLatin1String("vendors"))
        return {QStringLiteral("vendor"), QStringLiteral("Vendors"), QStringLiteral("All Vendors"),
                QStringLiteral("Search vendors by name, company, phone etc.."), QStringLiteral("+ New Vendor"),
                QStringLiteral("Vendor name"), QStringLiteral("vendor@example.com"), QStringLiteral("You pay vendor"),
                QStringLiteral("Vendor owes you"), QStringLiteral("VE")};
    return {QStringLiteral("customer"), QStringLiteral("Customers"), QStringLiteral("All Customers"),
            QStringLiteral("Search customers by name, company, phone etc.."), QStringLiteral("+ New Customer"),
            QStringLiteral("Kiran MEHRA"), QStringLiteral("customer@example.com"), QStringLiteral("Customer pays you"),
            QStringLiteral("You pay customer"), QStringLiteral("CU")};
}

QString initials(const QString& name, const QString& fallback)
{
    // Dropping empty parts makes at(0) valid despite doubled, leading or trailing blanks: "  asha
    // rao k" gives "AR", and a name of blanks gives the fallback.
    const QStringList words = name.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    QString result;
    for (int i = 0; i < words.size() && i < 2; ++i)
        result += words.at(i).at(0);
    result = result.toUpper();
    return result.isEmpty() ? fallback : result;
}

QColor avatarColor(int position)
{
    static constexpr std::array<const char*, 5> kColors{"#f7d278", "#b9ddd3", "#badfd8", "#b7ddd3", "#c0dfd7"};
    const int count = static_cast<int>(kColors.size());
    // C++ keeps the sign of the left operand in %, so the count is added before a second %:
    // position 7 gives index 2, and -1 gives -1 + 5 = 4 instead of an index outside the array.
    return QColor(QLatin1String(kColors[static_cast<size_t>(((position % count) + count) % count)]));
}

QString phoneText(const customers::Party& party)
{
    QStringList parts;
    for (const QString& part : {party.phoneCountryCode, party.phone})
        if (!part.isEmpty())
            parts << part;
    return parts.join(QLatin1Char(' '));
}

QString balanceText(const customers::Party& party) { return formatRupees(party.openingBalanceAmount.value_or(0)); }

const QStringList& exportColumns()
{
    // Each name is both a header cell and the JSON key read from a party, and importBody looks for
    // the same spellings, so a renamed column must change in both places for an exported file to
    // import again.
    static const QStringList columns{
        QStringLiteral("fullName"),       QStringLiteral("email"),           QStringLiteral("phoneCountryCode"),
        QStringLiteral("phone"),          QStringLiteral("gstin"),           QStringLiteral("billingAddress"),
        QStringLiteral("shippingAddress"), QStringLiteral("openingBalanceType"), QStringLiteral("openingBalanceAmount"),
        QStringLiteral("tdsEnabled"),     QStringLiteral("notes"),           QStringLiteral("tags"),
        QStringLiteral("discount"),       QStringLiteral("ccEmails"),        QStringLiteral("pricelist"),
        QStringLiteral("creditLimit")};
    return columns;
}

QByteArray exportFile(const QList<customers::Party>& parties)
{
    QStringList lines;
    lines.reserve(parties.size() + 1);
    lines << exportColumns().join(QLatin1Char(','));
    QList<QJsonValue> values;
    for (const customers::Party& entry : parties) {
        const QJsonObject party = entry.toJson();
        values.clear();
        for (const QString& column : exportColumns())
            values << party.value(column);
        lines << csv::csvRow(values);
    }
    return csv::csvFile(lines);
}

QString exportFileName(const Labels& labels, const QDate& utcDate)
{
    return labels.plural.toLower() + QLatin1Char('-') + utcDate.toString(QStringLiteral("yyyy-MM-dd"))
           + QStringLiteral(".csv");
}

namespace {

// One import row as a create body.
QJsonObject importBody(const QHash<QString, QString>& cells, const QString& partyType)
{
    auto cell = [&](const char* name) { return cells.value(QLatin1String(name)); };
    auto orDefault = [&](const char* name, const QString& fallback) {
        const QString value = cell(name);
        return value.isEmpty() ? fallback : value;
    };
    QJsonObject body{{QStringLiteral("fullName"), cell("fullName")},
                     {QStringLiteral("partyType"), partyType},
                     {QStringLiteral("phoneCountryCode"), orDefault("phoneCountryCode", QStringLiteral("+91"))},
                     {QStringLiteral("openingBalanceType"), orDefault("openingBalanceType", QStringLiteral("debit"))},
                     {QStringLiteral("tdsEnabled"), cell("tdsEnabled").toLower() == QLatin1String("true")}};
    const QString amount = cell("openingBalanceAmount");
    // An empty or absent amount is sent as the number 0; a filled one goes on as the cell's text,
    // unparsed.
    body.insert(QStringLiteral("openingBalanceAmount"), amount.isEmpty() ? QJsonValue(0) : QJsonValue(amount));
    for (const char* name : {"email", "phone", "gstin", "billingAddress", "shippingAddress", "notes", "tags", "discount",
                             "ccEmails", "pricelist", "creditLimit"}) {
        // constFind tells a missing column from an empty cell: without a notes column the body has
        // no notes key, while an empty notes cell sends an empty string.
        const auto found = cells.constFind(QLatin1String(name));
        if (found != cells.cend())
            body.insert(found.key(), found.value());
    }
    return body;
}

} // namespace

ImportPlan planImport(const QByteArray& fileBytes, const QString& partyType)
{
    const QList<QStringList> rows = csv::parseCsv(csv::fileText(fileBytes));
    ImportPlan plan;
    QHash<QString, int> columnOf; // a name given twice: the rightmost column
    if (!rows.isEmpty()) {
        const QStringList& header = rows.first();
        for (int i = 0; i < header.size(); ++i)
            columnOf.insert(header.at(i).trimmed(), i);
    }
    if (!columnOf.contains(QStringLiteral("fullName"))) {
        plan.error = QStringLiteral("CSV must include a fullName header.");
        return plan;
    }
    for (int r = 1; r < rows.size(); ++r) {
        const QStringList& row = rows.at(r);
        QHash<QString, QString> cells;
        for (auto it = columnOf.cbegin(); it != columnOf.cend(); ++it)
            cells.insert(it.key(), it.value() < row.size() ? row.at(it.value()) : QString());
        if (cells.value(QStringLiteral("fullName")).trimmed().isEmpty())
            continue;
        plan.bodies << importBody(cells, partyType);
        plan.rows << r;
    }
    return plan;
}

QString importKey(const customers::Party& party)
{
    QString digits;
    for (const QChar c : party.phone.trimmed())
        if (c.isDigit())
            digits += c;
    return QStringList{party.fullName.trimmed().toCaseFolded(), digits, party.email.trimmed().toCaseFolded(), party.gstin.trimmed().toCaseFolded()}
        .join(QLatin1Char('\n'));
}

} // namespace qv::parties
