#pragma once
#include "rules/Reminder.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The payments screens' rules without widgets: amounts typed, bills filled oldest first, the texts
// of a payment row, and a party's reminder from its open bills.
namespace qv::payments {

// The modes a payment is recorded with, as the service keeps them.
const QStringList& modes();

// Whole paise of an amount typed ("1180", "1,180.50"); none when blank or not a number; negative
// amounts and more than two decimals are refused too.
std::optional<qint64> paiseOfText(const QString& text);
// "680.00", for an amount field.
QString amountText(qint64 paise);
// Whole paise of a JSON amount in rupees.
qint64 paiseOf(const QJsonValue& rupees);

// What each bill takes of `amountPaise`, in the order given (oldest first): all it owes while the
// amount lasts, then the rest, then nothing.
QList<qint64> fillOldestFirst(const QList<qint64>& duePaise, qint64 amountPaise);

// "Received" for a payment in, "Paid" for one out.
QString directionLabel(const QJsonObject& payment);
// The bills a payment settles ("INV-1, INV-4", "Purchase #3"), with "advance ₹…" for what no
// bill took; "Advance" alone for a payment set against nothing.
QString billsText(const QJsonObject& payment);

// The register's line under a document's amount: "Due ₹680.00" once part of it is paid, else "".
QString balanceLine(const QJsonObject& record);
// Whether a register record still owes something (a record without the balance fields: yes).
bool owesSomething(const QJsonObject& record);

// The default bank account's UPI ID from a bank accounts list ({banks: […]}), else "".
QString defaultUpiId(const QJsonObject& banksAnswer);

// A party's reminder from its open-bills answer ({bills, advance}).
reminders::Dues reminderDues(const QJsonObject& openBills, const QString& party, const QString& business, const QString& upiId);

} // namespace qv::payments
