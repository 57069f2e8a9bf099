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

// A row: id, invoiceNumber, payload, ewayNumber, amount, status, documentStatus (the bill's own
// status as the register shows it: "paid", "pending", "cancelled" …), customer, phone, business,
// date, createdAt, updatedAt, vehicleNumber, transporterName, validUntil, generatedAt, distanceKm,
// transportMode, supplyType.
QJsonObject ewayRow(const QJsonObject& record, const QString& business);
// The e-way bills of the bills the screen lists (invoices and barcode bills), merged newest first.
QJsonArray mergeLists(const QJsonArray& invoices, const QJsonArray& barcodeBills);
// A bill cancelled in the register: it needs no e-way bill and carries no value.
bool documentCancelled(const QJsonObject& row);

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
// The amounts of the shown rows, cancelled bills left out.
double sumAmounts(const QJsonArray& rows, const QList<int>& shown);

// Rows neither "generated" nor "cancelled", of bills not cancelled themselves, matching the picker's
// search (invoice number, customer, phone, amount, status).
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

// The form's total box. The taxable value is the GST engine's (the one place this screen takes it
// from); total is the stored total; pending is the total unless the bill is paid.
double taxableValue(const QJsonObject& payload);
double amountPending(const QJsonObject& row);

// The portal's reasons for cancelling, code and text, in the portal's order.
struct CancelReason {
    int code;
    const char* text;
};
inline constexpr CancelReason kCancelReasons[] = {{1, "Duplicate"}, {2, "Order Cancelled"}, {3, "Data Entry Mistake"}, {4, "Others"}};
inline constexpr int kCancelRemarkChars = 50;

// "ClearTax", "Vayana", "Custom GSP" for the service's provider keys; another key as it is.
QString providerName(const QString& key);
// The words for the service's names of missing settings ("GSP base URL" for "baseUrl" …).
QString missingSettingText(const QString& name);

// "Connected to ClearTax for ${gstin}" once the provider has taken the details; "GSP details saved
// for …" before; "GSP setup incomplete: GSP base URL, generate path, …" while some are missing.
QString gspMessage(const QJsonObject& status);

} // namespace qv::eway
