#pragma once
#include <QString>
#include <QtGlobal>

#include <optional>

// Rupee amounts held as whole paise.
namespace qv {

// Whole paise of a rupee amount, rounded half away from zero on the number as written: a double is
// read as the shortest decimal that prints it, so 10.005 gives 1001 and -10.005 gives -1001 (although
// the nearest double lies just below 10.005). Empty when not finite or beyond ±9.2 × 10^16 rupees.
std::optional<qint64> paiseFromRupees(double rupees);
// The same for numeric text ("1250.5", " -3 ", "1e3"); empty for blank, non-numeric or too large text.
std::optional<qint64> paiseFromRupees(const QString& rupees);

// Rupees of a paise amount as the double nearest to it (12345 gives 123.45).
double rupeesFromPaise(qint64 paise);

} // namespace qv
