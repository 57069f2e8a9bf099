#pragma once
#include <QString>

// GSTIN: two digits of State code, the holder's PAN (five letters, four digits, a letter), the
// registration count ([1-9A-Z]), a letter or digit (Z for ordinary taxpayers) and a check character.
namespace qv::gst {

enum class GstinProblem { None, Length, Pattern, State, CheckDigit };

// The GSTIN as people type it, cleaned: blanks removed, upper case.
QString cleanGstin(const QString& gstin);
GstinProblem checkGstin(const QString& gstin); // on the cleaned text
bool isValidGstin(const QString& gstin);
// The check character for the first 14 characters (mod 36, weights 1 and 2 alternating).
QChar gstinCheckCharacter(const QString& first14);
// A sentence for the problem, naming `label` ("GSTIN", "Customer GSTIN"); empty for None.
QString gstinProblemText(GstinProblem problem, const QString& label);
// The State code a valid-looking GSTIN starts with ("29"), else empty.
QString gstinStateCode(const QString& gstin);

} // namespace qv::gst
