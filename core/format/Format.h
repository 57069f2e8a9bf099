#pragma once
#include <QDateTime>
#include <QJsonValue>
#include <QString>

// Rupee amounts with Indian digit grouping and Indian day/month/year dates.
// A missing, null, empty, non-numeric or NaN value counts as 0.
namespace qv {

QString formatRupees(double value);      // ₹12,34,567.89
QString formatRupeesWhole(double value); // ₹12,34,568
QString formatAmount(double value);      // 12,34,567.50
QString formatWholeNumber(double value); // 12,34,568
// Quantities as weighed or counted: whole numbers as formatWholeNumber, fractions to three decimals
// at most (1.5, 0.125), never rounded to a whole one.
QString formatQuantity(double value);
QString formatRupees(const QJsonValue& value);
QString formatRupeesWhole(const QJsonValue& value);
QString formatAmount(const QJsonValue& value);
QString formatWholeNumber(const QJsonValue& value);

// Indian grouping of a number rounded half away from zero to `decimals` places.
// Rounds the shortest decimal form of the double, so 2.675 gives 2.68 as a person expects.
QString groupIndian(double value, int decimals);

// A JSON value as a number: numbers as they are, numeric texts parsed, anything else 0.
double toNumber(const QJsonValue& value);
// A JSON value as text, the one conversion every reader of documents and records uses: texts as they
// are; whole numbers below 10^18 in full, other numbers to 15 significant digits (so binary noise such
// as 0.30000000000000004 reads 0.3); anything else (null, missing, booleans, objects) empty.
QString toText(const QJsonValue& value);

// 20/4/2026 in local time. Accepts ISO date or date-time texts; a missing value is the epoch,
// an unreadable text gives an empty string.
QString formatDateIN(const QDateTime& value);
QString formatDateIN(const QJsonValue& value);
// 20/4/2026, 3:45:12 pm in local time.
QString formatDateTimeIN(const QDateTime& value);
QString formatDateTimeIN(const QJsonValue& value);
// Today's UTC calendar date as YYYY-MM-DD.
QString todayIso();

// Reads an ISO date ("2026-04-20", taken as UTC midnight) or date-time text; invalid when unreadable.
QDateTime parseIsoDateTime(const QString& text);

} // namespace qv
