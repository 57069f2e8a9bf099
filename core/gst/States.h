#pragma once
#include <QList>
#include <QString>

// The GST State and Union Territory codes (the first two digits of a GSTIN).
namespace qv::gst {

struct State {
    const char* code; // two digits, "29"
    const char* name; // "Karnataka"
    bool utWithoutLegislature;
};

const QList<State>& states();

// The entry for a two-digit code ("7" and " 07 " read as "07"); null when there is none.
const State* stateByCode(const QString& code);
// "07"-style code when the text names a known code, else empty.
QString normalizeStateCode(const QString& code);
QString stateName(const QString& code);
// "29-Karnataka"; empty for an unknown code.
QString stateLabel(const QString& code);
// CGST + UTGST instead of CGST + SGST inside these.
bool isUtWithoutLegislature(const QString& code);

// The State an address names (by name, the last one mentioned) or, failing that, by its six-digit PIN
// code; empty when neither is recognised. A proposal for the user to confirm, not a fact.
QString stateFromAddress(const QString& address);

} // namespace qv::gst
