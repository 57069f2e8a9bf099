#pragma once
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>

// Rupee amounts held as whole paise; money and quantities read from what people type.
namespace qv {

// Whole paise of a rupee amount, rounded half away from zero on the number as written: a double is
// read as the shortest decimal that prints it, so 10.005 gives 1001 and -10.005 gives -1001 (although
// the nearest double lies just below 10.005). Empty when not finite or beyond ±9.2 × 10^16 rupees.
std::optional<qint64> paiseFromRupees(double rupees);
// The same for numeric text ("1250.5", " -3 ", "1e3"); empty for blank, non-numeric or too large text.
std::optional<qint64> paiseFromRupees(const QString& rupees);

// Rupees of a paise amount as the double nearest to it (12345 gives 123.45).
double rupeesFromPaise(qint64 paise);

// Rupees rounded half away from zero to the paisa on the number as written (0.575 gives 0.58 although
// the nearest double lies below it). A value paiseFromRupees cannot hold comes back as it is.
double roundRupees(double rupees);
// `rupees` less `percent` per cent of it, worked out on the numbers as written and rounded like
// roundRupees: 1.15 less 50% is 0.58, 2.05 less 50% is 1.03.
double lessPercent(double rupees, double percent);

// Places kept of what people type: rupees to the paisa, quantities to a millionth (as stock is kept).
inline constexpr int kAmountDecimals = 2;
inline constexpr int kQuantityDecimals = 6;

enum class ExtraDecimals {
    Round,  // rounded half away from zero on the number as written
    Refuse, // not read (trailing zeros aside)
};

// A number as typed into a field or a prompt: blanks around it, a sign, digits grouped by commas the
// Indian (12,34,567) or the international way (1,234,567), a decimal point, an exponent; kept to
// `decimals` places. Empty for blank text and anything else: other separators or grouping ("1,5"),
// currency signs, "inf", "nan", hexadecimal.
std::optional<double> readNumber(QStringView text, int decimals, ExtraDecimals extra = ExtraDecimals::Round);
inline std::optional<double> readAmount(QStringView text) { return readNumber(text, kAmountDecimals); }
inline std::optional<double> readQuantity(QStringView text) { return readNumber(text, kQuantityDecimals); }

} // namespace qv
