#pragma once
#include <QString>
#include <QStringView>

#include <optional>

// Exact decimal arithmetic on scaled 128-bit integers: a value v with `decimals` places is held as
// v × 10^decimals. Numbers are read as written (a double as the shortest decimal that prints it), so
// 10.005 is ten rupees and half a paisa, although the nearest double lies just below it.
namespace qv::decimal {

__extension__ typedef __int128 Wide;

Wide pow10(int n);
// a / b rounded half away from zero; b > 0.
Wide roundDiv(Wide a, Wide b);
// a / b rounded towards minus infinity; b > 0.
Wide floorDiv(Wide a, Wide b);

// A plain decimal number ("-12.5", "1e3", "+.25", surrounding blanks allowed) rounded half away from
// zero to `decimals` places. Empty for anything else, and when the result would pass 10^36.
std::optional<Wide> parse(QStringView text, int decimals);
// The shortest decimal form of a finite double, rounded the same way. Empty when not finite or too large.
std::optional<Wide> fromDouble(double value, int decimals);

// The double nearest to value / 10^decimals.
double toDouble(Wide value, int decimals);

} // namespace qv::decimal
