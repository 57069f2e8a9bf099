#pragma once
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// How the financial report's figures and rows read, on the reports screen and in its PDF alike.
namespace qv::reports {

// "3 sales / 2 expenses"; a missing count is 0.
QString entriesText(const QJsonObject& summary);
// A date in the Indian form; an absent or empty date is empty.
QString dateText(const QJsonValue& value);

// An invoice record: its issue date, else its creation time.
QString invoiceDate(const QJsonObject& invoice);
// `clientName`, else the client name of the document, else "Walk-in customer".
QString invoiceCustomer(const QJsonObject& invoice);
// The status, else "draft".
QString invoiceStatus(const QJsonObject& invoice);

// An expense record: `vendorName`, else its notes, else "General expense".
QString expenseVendor(const QJsonObject& expense);
// The payment mode, else "cash".
QString expenseMode(const QJsonObject& expense);

// The company's e-mail and phone, those not empty, joined by " / ".
QString companyContact(const QJsonObject& company);

} // namespace qv::reports
