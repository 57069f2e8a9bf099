#pragma once
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The e-way bill screen's rules without widgets: a row from a stored invoice record, the filters,
// counts and sums, the bills a new e-way bill may be made for, the form's values, the issues to
// resolve and the goods of an invoice.
namespace qv::eway {

// Status filters, in tab order, with their tab captions.
inline constexpr const char* kFilters[] = {"all", "not-created", "generated", "expired", "cancelled"};
QString filterCaption(const QString& filter);

// A row: id, invoiceNumber, payload, ewayNumber, amount, status, customer, phone, business, date,
// createdAt, updatedAt, vehicleNumber, transporterName, validUntil, distanceKm, transportMode, supplyType.
QJsonObject ewayRow(const QJsonObject& record, const QString& business);

// "not created" for "not-created": the first hyphen becomes a space.
QString statusText(const QString& status);
// A Pill::Tone for a status.
int statusTone(const QString& status);
// "Road" for "1" … "Ship" for "4"; another code as it is; "Road" for none.
QString transportModeName(const QString& code);

// Rows with the status (any for "all") whose invoice number, e-way bill number, customer, phone,
// vehicle number or transporter name contain the trimmed search, ignoring case; in list order.
QList<int> filterRows(const QJsonArray& rows, const QString& filter, const QString& search);
int countStatus(const QJsonArray& rows, const QString& status);
double sumAmounts(const QJsonArray& rows, const QList<int>& shown);

// Rows neither "generated" nor "cancelled" matching the picker's search (invoice number, customer,
// phone, amount, status).
QList<int> eligibleRows(const QJsonArray& rows, const QString& search);
int indexOfInvoice(const QJsonArray& rows, const QString& number);

// The form's values before any row is opened, and on opening a row (its whole document in payload).
QJsonObject defaultForm(const QString& today);
QJsonObject formForRow(const QJsonObject& row, const QString& today);

// The address choices' texts.
QString companyAddressText(const QJsonObject& payload);
QString clientAddressText(const QJsonObject& payload, const QString& customer);
// "20/04/2026" from the issue date (else createdAt), or the stored text when it is no date.
QString documentDate(const QJsonObject& row);

// The issues, in order; empty when all required details look ready.
QStringList issues(const QJsonObject& payload, const QJsonObject& form);
inline const QString kReady = QStringLiteral("All required details look ready.");

// The goods: items with a product name or description; productName, description, hsnSac, unit,
// quantity, rate, amount.
QJsonArray goods(const QJsonObject& payload);

// The copy of a whole document that cancelling saves: its ewayBill kept whole, status "cancelled".
QJsonObject cancelledSnapshot(const QJsonObject& payload);

// "Connected to ${provider} for ${gstin}", "GSP setup incomplete: a, b".
QString gspMessage(const QJsonObject& status);

} // namespace qv::eway
