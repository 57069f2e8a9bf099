#pragma once
#include <QJsonObject>
#include <QJsonValue>
#include <QString>

// Line items of a billing document.
namespace qv::billing {

// A line counts (totals, printing, the register) when its productName, description or hsnSac holds
// something other than white space.
bool lineCounts(const QJsonObject& item);

// The rate that applies to a line: its taxRate unless null or missing, else the payment's taxRate
// unless null or missing, else null (no tax). A line rate of 0 is a real rate.
QJsonValue lineTaxRate(const QJsonObject& item, const QJsonObject& payment);

// Eight random characters from [0-9a-z].
QString newLineId();

// A fresh blank line: unit "PCS", taxRate null, quantity 1, rate 150.
QJsonObject blankLineItem();

} // namespace qv::billing
