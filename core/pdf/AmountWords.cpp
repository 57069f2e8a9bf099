/*
 * Spells numbers by cutting them into crore, lakh, thousand and a rest below one thousand, and
 * joining the groups that are not zero. Amounts are first turned into whole paise, so rupees and
 * paise come from one rounded integer and cannot disagree. The JSON overloads convert their value
 * and hand it to the double versions.
 */
#include "pdf/AmountWords.h"

#include "format/Format.h"
#include "format/Money.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace qv {

namespace {

// The empty first entry makes belowHundred(0) an empty string; the callers test for zero first, so
// no stray space or unit appears.
const char* const kUnits[] = {"", "One", "Two", "Three", "Four", "Five", "Six", "Seven", "Eight", "Nine"};
const char* const kTeens[] = {"Ten", "Eleven", "Twelve", "Thirteen", "Fourteen", "Fifteen", "Sixteen",
    "Seventeen", "Eighteen", "Nineteen"};
const char* const kTens[] = {"", "", "Twenty", "Thirty", "Forty", "Fifty", "Sixty", "Seventy", "Eighty", "Ninety"};

QString belowHundred(int n)
{
    if (n < 10)
        return QString::fromLatin1(kUnits[n]);
    if (n < 20)
        return QString::fromLatin1(kTeens[n - 10]);
    QString words = QString::fromLatin1(kTens[n / 10]);
    if (n % 10 != 0)
        words += QLatin1Char(' ') + QString::fromLatin1(kUnits[n % 10]);
    return words;
}

QString belowThousand(int n)
{
    QString words;
    if (n >= 100)
        words = QString::fromLatin1(kUnits[n / 100]) + QStringLiteral(" Hundred");
    if (n % 100 != 0) {
        if (!words.isEmpty())
            words += QLatin1Char(' ');
        words += belowHundred(n % 100);
    }
    return words;
}

QString wholeWords(std::uint64_t n)
{
    if (n == 0)
        return QStringLiteral("Zero");
    QStringList parts;
    const std::uint64_t crore = n / 10000000;
    // 123456789 splits into 12 crore, 34 lakh, 56 thousand and 789. Lakh and thousand stay below
    // 100 by the modulo, but crore has no upper bound, so from 100 on it is spelled by a recursive
    // call.
    if (crore > 0)
        parts << (crore < 100 ? belowHundred(static_cast<int>(crore)) : wholeWords(crore)) + QStringLiteral(" Crore");
    const int lakh = static_cast<int>(n / 100000 % 100);
    if (lakh > 0)
        parts << belowHundred(lakh) + QStringLiteral(" Lakh");
    const int thousand = static_cast<int>(n / 1000 % 100);
    if (thousand > 0)
        parts << belowHundred(thousand) + QStringLiteral(" Thousand");
    const int rest = static_cast<int>(n % 1000);
    if (rest > 0)
        parts << belowThousand(rest);
    return parts.join(QLatin1Char(' '));
}

// Largest whole number a double holds exactly; beyond it the words would name digits that are not there.
constexpr double kMaxExact = 9007199254740992.0;

} // namespace

QString numberToIndianWords(double value)
{
    if (!std::isfinite(value) || value < 1)
        return QStringLiteral("Zero");
    // Clamping before the cast keeps the value within the integer's range, so a huge double yields
    // the words of the largest exact number.
    return wholeWords(static_cast<std::uint64_t>(std::floor(std::min(value, kMaxExact))));
}

QString numberToIndianWords(const QJsonValue& value)
{
    return numberToIndianWords(toNumber(value));
}

QString amountInWords(double amount)
{
    if (!std::isfinite(amount))
        amount = 0;
    const bool negative = amount < 0;
    // The cap is in rupees, hence the division by 100: the paise total then stays within what a
    // double holds exactly.
    const qint64 paiseTotal = paiseFromRupees(std::min(std::fabs(amount), kMaxExact / 100)).value_or(0);
    const qint64 rupees = paiseTotal / 100;
    const int paise = static_cast<int>(paiseTotal % 100);
    QString text = QStringLiteral("INR ");
    // The sign depends on the rounded total, so -0.004 reads as zero rupees without Minus.
    if (negative && paiseTotal > 0)
        text += QStringLiteral("Minus ");
    text += numberToIndianWords(double(rupees)) + QStringLiteral(" Rupees");
    if (paise > 0)
        text += QStringLiteral(" and ") + belowHundred(paise) + QStringLiteral(" Paise");
    return text + QStringLiteral(" Only.");
}

QString amountInWords(const QJsonValue& amount)
{
    return amountInWords(toNumber(amount));
}

} // namespace qv
