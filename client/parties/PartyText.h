#pragma once
#include "service/CustomersApi.h"

#include <QByteArray>
#include <QColor>
#include <QDate>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>

// The texts of the parties screen and the rules that present, export and import its records.
namespace qv::parties {

// The words that depend on the screen key ("customers" or "vendors").
struct Labels {
    QString type;            // "customer" / "vendor": the partyType sent
    QString plural;          // "Customers"
    QString firstTab;        // "All Customers"
    QString searchHint;      // "Search customers by name, company, phone etc.."
    QString createButton;    // "+ New Customer"
    QString namePlaceholder; // "Kiran MEHRA"
    QString sampleEmail;     // shown as the e-mail field's placeholder
    QString debitHint;       // "Customer pays you"
    QString creditHint;      // "You pay customer"
    QString noInitials;      // "CU"
};

// "vendors" gives the vendor labels; anything else the customer labels.
Labels labelsFor(const QString& screenKey);

inline const QString kSampleGstin = QStringLiteral("29AABCT1332L000");

// Up to two initials from the name's first two words, upper-cased; `fallback` when there are none.
QString initials(const QString& name, const QString& fallback);
// The avatar colour of the row at `position` on the page.
QColor avatarColor(int position);
// The dialling prefix and the number, empty ones left out, joined by a blank.
QString phoneText(const customers::Party& party);
// The opening balance as rupees ("₹1,500.00"); missing or empty as 0.
QString balanceText(const customers::Party& party);

// The export's header columns, in order.
const QStringList& exportColumns();
// The export file: the header and one line per party, CR LF between lines, no byte-order mark.
// Values are written as the service gave them.
QByteArray exportFile(const QList<customers::Party>& parties);
// "customers-2024-04-01.csv" for the given (UTC) date.
QString exportFileName(const Labels& labels, const QDate& utcDate);

// The create bodies an import file gives, in file order, each with its data row in the file (the
// first row under the header is 1); rows without a name are skipped. An empty `error` means the file
// could be read ("CSV must include a fullName header." otherwise).
struct ImportPlan {
    QList<QJsonObject> bodies;
    QList<int> rows;
    QString error;
};
ImportPlan planImport(const QByteArray& fileBytes, const QString& partyType);

// What tells an imported party again: its name (trimmed, any letter case), the digits of its phone,
// its e-mail (any letter case) and its GSTIN (any letter case). Two different parties of one name
// differ in the rest.
QString importKey(const customers::Party& party);

} // namespace qv::parties
