#pragma once
#include "service/InvoicesApi.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

// What the document editor computes without widgets: texts by kind and the records it writes into the
// document from customers, products, the company profile, bank accounts and signatures.
namespace qv::editor {

struct KindTexts {
    QString kindName;      // the kind's editor name: "Invoice" (also for barcode bills), "Kachaa Bill"…
    QString sectionTitle;  // "Invoice Details"
    QString numberLabel;   // "Invoice no."
    QString saveText;      // "Save Invoice"
    QString customerTitle; // "Select Customer" / "Select Customer / Payee"
    QString linesTitle;    // "Line Items", "Receipt Items", "Kachaa Bill Items"
    QString addLineText;   // "Add item" / "+ Add another product"
    bool taxed = true;     // HSN/SAC and tax slab on lines
    bool kacha = false;
};

KindTexts textsFor(const QString& kind);

inline const QStringList kStatuses{QStringLiteral("Draft"), QStringLiteral("Sent"), QStringLiteral("Paid"),
                                   QStringLiteral("Overdue")};
inline const QStringList kDefaultKachaFields{QStringLiteral("SPH"), QStringLiteral("CYL"), QStringLiteral("AXIS"),
                                             QStringLiteral("Lens Type")};

// "+91" and "98300 11111" joined by a space, an empty code left out; empty without a number.
QString joinPhone(const QJsonValue& code, const QJsonValue& phone);

// The selling price less the product's discount (percent unless discountType is "amount"), rounded to
// the paisa on the decimals as written (roundRupees, lessPercent) and not below 0.
double discountedRate(const QJsonObject& product);

// A new line taken from a product for a document of `kind` whose current tax rate is `documentRate`.
invoices::Line productLine(const QJsonObject& product, const QString& kind, double documentRate);
// The document's tax rate after adding `product`: 0 for the untaxed kinds; else the product's non-zero
// rate, or `current`.
double documentRateAfter(const QJsonObject& product, const QString& kind, double current);
// Index of the first line whose trimmed barcode equals the product's (non-blank) one, else -1.
qsizetype lineWithBarcode(const QList<invoices::Line>& items, const QJsonObject& product);

// A kacha line: unit PCS, no tax, quantity 1, rate 0 and the four empty optician fields.
invoices::Line kachaLine();

// The client group from a saved customer.
invoices::Client clientFromCustomer(const QJsonObject& customer);
// The company group from the company profile.
invoices::Company companyFromProfile(const QJsonObject& profile);
// A business name with an e-mail address or phone.
bool businessDetailsReady(const invoices::Company& company);
// `payment` with the account's identity and bank details.
invoices::Payment paymentWithAccount(invoices::Payment payment, const QJsonObject& account);
// The signature group from a saved signature.
invoices::Signature signatureGroup(const QJsonObject& signature);
// The record marked isDefault, else the first; empty for an empty list.
QJsonObject defaultRecord(const QJsonArray& records);
// The record whose id equals `id` as a number, else empty.
QJsonObject recordWithId(const QJsonArray& records, const QJsonValue& id);

// The refusal of a create-only save whose number is already stored.
QString numberTakenMessage(const QString& kind, const QString& number);

} // namespace qv::editor
