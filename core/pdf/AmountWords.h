#pragma once
#include <QJsonValue>
#include <QString>

// Rupee amounts in words in the Indian numbering system (Crore, Lakh, Thousand).
namespace qv {

// Words for the whole part of a non-negative number: 2050 gives "Two Thousand Fifty", 0 gives "Zero".
// A crore count of one hundred or more is itself written in words: 1,000,000,000 gives
// "One Hundred Crore", 20,000,000,000 "Two Thousand Crore", 10^12 "One Lakh Crore".
// Missing, negative or non-finite values give "Zero".
QString numberToIndianWords(double value);
QString numberToIndianWords(const QJsonValue& value);

// "INR One Thousand Rupees Only." or "INR Ten Rupees and Fifty Paise Only.". The amount is first
// rounded to whole paise, so 9.999 reads as Ten Rupees. A negative amount reads "INR Minus ...".
QString amountInWords(double amount);
QString amountInWords(const QJsonValue& amount);

} // namespace qv
