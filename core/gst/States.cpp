/*
 * Turns loosely written State codes and free-text addresses into entries of one fixed table. The
 * helpers that return a code, name, label or Union Territory flag go through stateByCode, so they
 * accept the same spellings and treat an unknown code alike. stateFromAddress searches for names
 * and aliases first and falls back to the PIN prefix table only when none is found. The tables are
 * constant and nothing is remembered between calls, so the functions may be called in any order.
 */
#include "gst/States.h"

#include <QRegularExpression>

namespace qv::gst {

namespace {

// Codes must stay two characters with a leading zero, because stateByCode compares them as text
// with a padded key. It also hands out pointers into this list, so the list must not change while
// the program runs.
const QList<State> kStates = {
    {"01", "Jammu and Kashmir", false},
    {"02", "Himachal Pradesh", false},
    {"03", "Punjab", false},
    {"04", "Chandigarh", true},
    {"05", "Uttarakhand", false},
    {"06", "Haryana", false},
    {"07", "Delhi", false},
    {"08", "Rajasthan", false},
    {"09", "Uttar Pradesh", false},
    {"10", "Bihar", false},
    {"11", "Sikkim", false},
    {"12", "Arunachal Pradesh", false},
    {"13", "Nagaland", false},
    {"14", "Manipur", false},
    {"15", "Mizoram", false},
    {"16", "Tripura", false},
    {"17", "Meghalaya", false},
    {"18", "Assam", false},
    {"19", "West Bengal", false},
    {"20", "Jharkhand", false},
    {"21", "Odisha", false},
    {"22", "Chhattisgarh", false},
    {"23", "Madhya Pradesh", false},
    {"24", "Gujarat", false},
    {"25", "Daman and Diu", true},
    {"26", "Dadra and Nagar Haveli and Daman and Diu", true},
    {"27", "Maharashtra", false},
    {"28", "Andhra Pradesh (old)", false},
    {"29", "Karnataka", false},
    {"30", "Goa", false},
    {"31", "Lakshadweep", true},
    {"32", "Kerala", false},
    {"33", "Tamil Nadu", false},
    {"34", "Puducherry", false},
    {"35", "Andaman and Nicobar Islands", true},
    {"36", "Telangana", false},
    {"37", "Andhra Pradesh", false},
    {"38", "Ladakh", true},
    {"96", "Other Countries", false}, // the place of supply of an export; no GSTIN has it
    {"97", "Other Territory", false},
};

// Other names people write in addresses.
struct Alias {
    const char* name;
    const char* code;
};
constexpr Alias kAliases[] = {
    {"New Delhi", "07"}, {"NCT of Delhi", "07"}, {"Orissa", "21"}, {"Pondicherry", "34"}, {"Uttaranchal", "05"},
    {"J&K", "01"}, {"Andaman", "35"}, {"Dadra and Nagar Haveli", "26"}, {"Andhra Pradesh", "37"},
};

// PIN code prefixes (postal circles); three-digit entries win over two-digit ones.
struct PinPrefix {
    const char* prefix;
    const char* code;
};
// The order of entries does not matter, since fromPin compares prefix lengths. A three-digit entry
// is needed only where an area differs from its two-digit circle: "403" gives 30 inside "40",
// which gives 27.
constexpr PinPrefix kPins[] = {
    {"11", "07"}, {"12", "06"}, {"13", "06"}, {"14", "03"}, {"15", "03"}, {"16", "03"}, {"160", "04"},
    {"17", "02"}, {"18", "01"}, {"19", "01"}, {"194", "38"}, {"20", "09"}, {"21", "09"}, {"22", "09"},
    {"23", "09"}, {"24", "09"}, {"246", "05"}, {"248", "05"}, {"249", "05"}, {"25", "09"}, {"26", "09"},
    {"263", "05"}, {"27", "09"}, {"28", "09"}, {"30", "08"}, {"31", "08"}, {"32", "08"}, {"33", "08"},
    {"34", "08"}, {"36", "24"}, {"37", "24"}, {"38", "24"}, {"39", "24"}, {"396", "26"}, {"40", "27"},
    {"403", "30"}, {"41", "27"}, {"42", "27"}, {"43", "27"}, {"44", "27"}, {"45", "23"}, {"46", "23"},
    {"47", "23"}, {"48", "23"}, {"49", "22"}, {"50", "36"}, {"51", "37"}, {"52", "37"}, {"53", "37"},
    {"56", "29"}, {"57", "29"}, {"58", "29"}, {"59", "29"}, {"60", "33"}, {"605", "34"}, {"61", "33"},
    {"62", "33"}, {"63", "33"}, {"64", "33"}, {"67", "32"}, {"68", "32"}, {"682", "32"}, {"69", "32"},
    {"70", "19"}, {"71", "19"}, {"72", "19"}, {"73", "19"}, {"737", "11"}, {"74", "19"}, {"744", "35"},
    {"75", "21"}, {"76", "21"}, {"77", "21"}, {"78", "18"}, {"790", "12"}, {"791", "12"}, {"792", "12"},
    {"793", "17"}, {"794", "17"}, {"795", "14"}, {"796", "15"}, {"797", "13"}, {"798", "13"}, {"799", "16"},
    {"80", "10"}, {"81", "10"}, {"814", "20"}, {"815", "20"}, {"816", "20"}, {"82", "10"}, {"822", "20"},
    {"825", "20"}, {"826", "20"}, {"827", "20"}, {"828", "20"}, {"829", "20"}, {"83", "20"}, {"84", "10"},
    {"85", "10"},
};

// Tries every prefix and keeps the longest that fits: 160017 first matches "16" (03) and then
// "160" (04), so the result is 04. A PIN that no prefix covers gives an empty string, which
// stateFromAddress passes on as not recognised.
QString fromPin(const QString& pin)
{
    QString best;
    int bestLength = 0;
    for (const PinPrefix& p : kPins) {
        const QLatin1String prefix(p.prefix);
        if (pin.startsWith(prefix) && prefix.size() > bestLength) {
            best = QLatin1String(p.code);
            bestLength = int(prefix.size());
        }
    }
    return best;
}

} // namespace

const QList<State>& states()
{
    return kStates;
}

// The whole text must be a number once trimmed, so a full GSTIN finds nothing; callers pass just
// its first two digits. The returned pointer refers to the constant table and must not be deleted.
const State* stateByCode(const QString& code)
{
    bool ok = false;
    const int n = code.trimmed().toInt(&ok);
    // Keeps the number within two digits, the width of the key built below. Empty text fails the
    // conversion and also ends here.
    if (!ok || n <= 0 || n > 99)
        return nullptr;
    // Padding makes "7" and "07" the same key, "07".
    const QString key = QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
    for (const State& s : kStates) {
        if (key == QLatin1String(s.code))
            return &s;
    }
    return nullptr;
}

QString normalizeStateCode(const QString& code)
{
    const State* s = stateByCode(code);
    return s ? QString::fromLatin1(s->code) : QString();
}

QString stateName(const QString& code)
{
    const State* s = stateByCode(code);
    return s ? QString::fromLatin1(s->name) : QString();
}

QString stateLabel(const QString& code)
{
    const State* s = stateByCode(code);
    return s ? QStringLiteral("%1-%2").arg(QLatin1String(s->code), QLatin1String(s->name)) : QString();
}

// An unknown code also gives false, so a caller cannot tell it from an ordinary State by this
// answer alone.
bool isUtWithoutLegislature(const QString& code)
{
    const State* s = stateByCode(code);
    return s && s->utWithoutLegislature;
}

QString stateFromAddress(const QString& address)
{
    // Collapsing line breaks and repeated spaces lets a name split over two lines, such as "Tamil"
    // and "Nadu", still match.
    const QString text = address.simplified();
    qsizetype bestAt = -1;
    qsizetype bestLength = 0;
    QString best;
    const auto consider = [&](const QString& name, const char* code) {
        // The letter checks on both sides keep a short name from matching inside a longer word:
        // "Goa" is not found in "Goalpara". Escaping makes characters such as the "&" of "J&K"
        // literal.
        const QRegularExpression re(QStringLiteral("(?<![A-Za-z])%1(?![A-Za-z])").arg(QRegularExpression::escape(name)),
            QRegularExpression::CaseInsensitiveOption);
        QRegularExpressionMatchIterator it = re.globalMatch(text);
        while (it.hasNext()) {
            const QRegularExpressionMatch m = it.next();
            // The last mention wins; at one place the longer name ("Andhra Pradesh (old)" never, but
            // "Dadra and Nagar Haveli and Daman and Diu" over "Daman and Diu").
            if (m.capturedStart() > bestAt || (m.capturedStart() == bestAt && name.size() > bestLength)) {
                bestAt = m.capturedStart();
                bestLength = name.size();
                best = QLatin1String(code);
            }
        }
    };
    for (const State& s : kStates) {
        // These three entries can be looked up by code but are never proposed from an address;
        // plain "Andhra Pradesh" gives 37.
        if (QLatin1String(s.code) != QLatin1String("28") && QLatin1String(s.code) != QLatin1String("96") && QLatin1String(s.code) != QLatin1String("97"))
            consider(QLatin1String(s.name), s.code);
    }
    for (const Alias& a : kAliases)
        consider(QLatin1String(a.name), a.code);
    if (!best.isEmpty())
        return best;

    // Six digits not starting with 0, with at most one space in the middle, as in "560 001". The
    // digit checks at both ends keep part of a ten-digit phone number from being read as a PIN.
    static const QRegularExpression pin(QStringLiteral("(?<!\\d)([1-9]\\d{2})\\s?(\\d{3})(?!\\d)"));
    QRegularExpressionMatchIterator it = pin.globalMatch(text);
    QString last;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // Each match overwrites the one before, so the last PIN in the address counts, joined
        // without its space for the prefix search.
        last = m.captured(1) + m.captured(2);
    }
    return last.isEmpty() ? QString() : fromPin(last);
}

} // namespace qv::gst
