/*
 * Prepares the books for the returns: parses and names periods, maps units to portal codes, and
 * turns stored documents into entries. readEntries() runs each taxed sale and note through the tax
 * engine, pairs the figures with the stored items and chooses the section each belongs to.
 * checkEntries() then goes over those entries and the seller's own details, appending each problem
 * it finds together with its fix. Problems are gathered rather than stopping the run, so one bad
 * bill hides no other. Entries point back into the Books they were read from, so the Books must
 * outlive them unchanged.
 */
#include "gst/ReturnsBooks.h"

#include "format/Format.h"
#include "format/Money.h"
#include "gst/Gstin.h"
#include "rules/DocumentKinds.h"
#include "rules/Lines.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace qv::gst::returns {

namespace {

const char* const kMonths[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

QString text(const QJsonObject& o, const char* group, const char* key)
{
    return toText(o.value(QLatin1String(group)).toObject().value(QLatin1String(key))).trimmed();
}

} // namespace

// A quarter goes by its last month: 2025-Q2 gives "062025".
QString Period::fp() const { return last.toString(QStringLiteral("MMyyyy")); }

QString Period::key() const
{
    // Comparing months is enough, as a period from parsePeriod() is never longer than a quarter.
    if (first.month() == last.month())
        return first.toString(QStringLiteral("yyyy-MM"));
    return QStringLiteral("%1-Q%2").arg(first.year()).arg((first.month() - 1) / 3 + 1);
}

QString Period::label() const
{
    if (first.month() == last.month())
        return QStringLiteral("%1 %2").arg(QLatin1String(kMonths[first.month() - 1])).arg(first.year());
    return QStringLiteral("%1–%2 %3").arg(QLatin1String(kMonths[first.month() - 1]), QLatin1String(kMonths[last.month() - 1])).arg(first.year());
}

std::optional<Period> parsePeriod(const QString& value)
{
    static const QRegularExpression month(QStringLiteral("^(\\d{4})-(\\d{2})$"));
    static const QRegularExpression quarter(QStringLiteral("^(\\d{4})-Q([1-4])$"));
    const QString t = value.trimmed();
    int year = 0;
    // Stays 0 when neither pattern matches, so the range test below refuses such text as well as a
    // month like 13.
    int firstMonth = 0;
    int months = 1;
    if (const auto m = month.match(t); m.hasMatch()) {
        year = m.captured(1).toInt();
        firstMonth = m.captured(2).toInt();
    } else if (const auto q = quarter.match(t); q.hasMatch()) {
        year = q.captured(1).toInt();
        // Quarters are of the calendar year: Q2 starts at (2 − 1) × 3 + 1 = 4, April.
        firstMonth = (q.captured(2).toInt() - 1) * 3 + 1;
        months = 3;
    }
    // GST began in July 2017; the portal names periods up to 2099.
    if (firstMonth < 1 || firstMonth > 12 || year < 2017 || year > 2099)
        return std::nullopt;
    const QDate first(year, firstMonth, 1);
    // The end is the day before the next period starts, so month lengths and leap years need no
    // table: 1 April plus three months is 1 July, less a day 30 June.
    return Period{first, first.addMonths(months).addDays(-1)};
}

const QList<double>& gstRates()
{
    static const QList<double> rates{0, 0.1, 0.25, 1, 1.5, 3, 5, 6, 7.5, 12, 18, 28, 40};
    return rates;
}

bool isGstRate(double rate)
{
    const QList<double>& rates = gstRates();
    return std::any_of(rates.begin(), rates.end(), [rate](double r) { return std::abs(r - rate) < 1e-9; });
}

namespace {

// One portal unit: its code, the name for its label and the ways people write it. Spellings are
// compared as they stand with the key uqc() builds, so one with a blank, a dot or a small letter
// would never match.
struct UnitCode {
    const char* code;
    const char* name;
    std::initializer_list<const char*> spellings; // upper case, without blanks and dots
};

const std::initializer_list<UnitCode>& unitCodes()
{
    // Each code is listed among its own spellings, so a unit already given as a code maps to
    // itself.
    static const std::initializer_list<UnitCode> codes{
        {"BAG", "BAGS", {"BAG", "BAGS"}},
        {"BAL", "BALE", {"BAL", "BALE", "BALES"}},
        {"BDL", "BUNDLES", {"BDL", "BUNDLE", "BUNDLES"}},
        {"BOX", "BOX", {"BOX", "BOXES"}},
        {"BTL", "BOTTLES", {"BTL", "BOTTLE", "BOTTLES"}},
        {"CAN", "CANS", {"CAN", "CANS"}},
        {"CBM", "CUBIC METERS", {"CBM", "M3", "CUBICMETER", "CUBICMETRE"}},
        {"CMS", "CENTIMETERS", {"CMS", "CM", "CENTIMETER", "CENTIMETRE"}},
        {"CTN", "CARTONS", {"CTN", "CARTON", "CARTONS"}},
        {"DOZ", "DOZENS", {"DOZ", "DOZEN", "DOZENS"}},
        {"DRM", "DRUMS", {"DRM", "DRUM", "DRUMS"}},
        {"GMS", "GRAMMES", {"GMS", "G", "GM", "GRAM", "GRAMS", "GRAMME", "GRAMMES"}},
        {"KGS", "KILOGRAMS", {"KGS", "KG", "KILO", "KILOGRAM", "KILOGRAMS"}},
        {"KLR", "KILOLITRE", {"KLR", "KL", "KILOLITRE", "KILOLITER"}},
        {"KME", "KILOMETRE", {"KME", "KM", "KILOMETRE", "KILOMETER"}},
        {"LTR", "LITRES", {"LTR", "L", "LT", "LITRE", "LITRES", "LITER", "LITERS"}},
        {"MLT", "MILILITRE", {"MLT", "ML", "MILLILITRE", "MILLILITER", "MILILITRE"}},
        {"MTR", "METERS", {"MTR", "M", "MTRS", "METER", "METERS", "METRE", "METRES"}},
        {"MTS", "METRIC TON", {"MTS", "MT", "METRICTON"}},
        {"NOS", "NUMBERS", {"NOS", "NO", "NUMBER", "NUMBERS"}},
        {"PAC", "PACKS", {"PAC", "PACK", "PACKS", "PKT", "PACKET", "PACKETS"}},
        {"PCS", "PIECES", {"PCS", "PC", "PIECE", "PIECES"}},
        {"PRS", "PAIRS", {"PRS", "PAIR", "PAIRS"}},
        {"QTL", "QUINTAL", {"QTL", "QUINTAL", "QUINTALS"}},
        {"ROL", "ROLLS", {"ROL", "ROLL", "ROLLS"}},
        {"SET", "SETS", {"SET", "SETS"}},
        {"SQF", "SQUARE FEET", {"SQF", "SQFT", "SQUAREFEET", "SQUAREFOOT"}},
        {"SQM", "SQUARE METERS", {"SQM", "SQMTR", "M2", "SQUAREMETER", "SQUAREMETRE"}},
        {"SQY", "SQUARE YARDS", {"SQY", "SQYD", "SQUAREYARD", "SQUAREYARDS"}},
        {"TBS", "TABLETS", {"TBS", "TAB", "TABLET", "TABLETS"}},
        {"THD", "THOUSANDS", {"THD", "THOUSAND", "THOUSANDS"}},
        {"TON", "TONNES", {"TON", "TONS", "TONNE", "TONNES"}},
        {"TUB", "TUBES", {"TUB", "TUBE", "TUBES"}},
        {"UNT", "UNITS", {"UNT", "UNIT", "UNITS"}},
        {"YDS", "YARDS", {"YDS", "YD", "YARD", "YARDS"}},
        {"OTH", "OTHERS", {"OTH", "OTHER", "OTHERS"}},
    };
    return codes;
}

} // namespace

QString uqc(const QString& unit, const QString& hsnSac)
{
    // Tested before the unit, so a service gives "NA" whatever unit its line names.
    if (hsnSac.trimmed().startsWith(QLatin1String("99")))
        return QStringLiteral("NA");
    QString key = unit.toUpper();
    // "Sq. Ft." becomes "SQFT", which is found under SQF.
    key.remove(QRegularExpression(QStringLiteral("[\\s.]")));
    if (key.isEmpty())
        key = QStringLiteral("PCS"); // the lines' default unit
    for (const UnitCode& u : unitCodes())
        for (const char* s : u.spellings)
            if (key == QLatin1String(s))
                return QLatin1String(u.code);
    return QStringLiteral("OTH");
}

QString uqcLabel(const QString& code)
{
    if (code == QLatin1String("NA"))
        return code;
    for (const UnitCode& u : unitCodes())
        if (code == QLatin1String(u.code))
            return QStringLiteral("%1-%2").arg(code, QLatin1String(u.name));
    return code;
}

namespace detail {

QString dateText(const QDate& day) { return day.toString(QStringLiteral("dd-MM-yyyy")); }

double rupees(qint64 paise) { return rupeesFromPaise(paise); }

// A value that is not a JSON number reads as 0, as does one that does not convert to paise.
qint64 paiseOf(const QJsonValue& value) { return paiseFromRupees(value.toDouble()).value_or(0); }

namespace {

bool isCancelled(const QJsonObject& payload) { return text(payload, "invoice", "status").compare(QLatin1String("Cancelled"), Qt::CaseInsensitive) == 0; }

// The payload's own kind wins over the stored one; with neither, the document counts as an
// invoice.
QString documentKindOf(const Document& doc)
{
    QString kind = doc.payload.value(QLatin1String("documentType")).toString().trimmed();
    if (kind.isEmpty())
        kind = doc.storedKind.trimmed();
    return kind.isEmpty() ? QStringLiteral("invoice") : kind;
}

// A sale to an unregistered buyer in another State large enough to be listed one by one.
bool isLargeB2c(const DocumentFigures& f, qint64 valuePaise) { return f.interState() && valuePaise > kLargeB2cPaise; }

// The payable leaves the tax out under reverse charge, so it is added back: 10000 paise taxable
// with 1800 of tax is payable at 10000 but has a value of 11800.
qint64 valueOf(const DocumentFigures& f) { return f.payable + (f.reverseCharge ? f.tax : 0); }

// Picks the one section an entry is reported in. The order of the tests matters: a cancelled
// document gets none, and an export is placed without looking at the buyer. Past those, whether
// the buyer is registered decides before the size of the sale does.
Target targetOf(const Books& books, const Entry& e)
{
    if (e.cancelled)
        return Target::None;
    if (e.exportSupply != Export::None)
        return e.note ? Target::Cdnur : Target::Exp;
    if (!e.note) {
        if (e.registered())
            return Target::B2b;
        return e.inter && e.valuePaise > kLargeB2cPaise ? Target::B2cl : Target::B2cs;
    }
    if (e.registered())
        return Target::Cdnr;
    // A note to an unregistered buyer is listed when the invoice it corrects was; otherwise it
    // adjusts the summed small sales.
    const QString original = text(e.doc->payload, "invoice", "originalNumber");
    const auto found = books.originals.constFind(original);
    if (found != books.originals.constEnd()) {
        // The original's figures decide, not the note's: a small credit note on a large
        // inter-State invoice still goes to Cdnur.
        const DocumentFigures f = compute(found->payload);
        return isLargeB2c(f, valueOf(f)) ? Target::Cdnur : Target::B2cs;
    }
    // When the original is not found, the note's own value stands in for it.
    return e.inter && e.valuePaise > kLargeB2cPaise ? Target::Cdnur : Target::B2cs;
}

} // namespace

QList<Entry> readEntries(const Books& books)
{
    QList<Entry> out;
    for (const Document& doc : books.documents) {
        Entry e;
        e.doc = &doc;
        e.kind = documentKindOf(doc);
        // Notes are recognised by their kind text alone; any other kind is looked up in the table
        // and stays only if it is taxed and has a positive sale sign.
        e.note = e.kind == QLatin1String(kCreditNote) || e.kind == QLatin1String(kDebitNote);
        if (!e.note) {
            const billing::DocumentKind& kind = billing::documentKind(e.kind);
            if (!kind.taxed || kind.saleSign <= 0)
                continue;
        }
        e.debit = e.kind == QLatin1String(kDebitNote);
        // Values and line amounts are stored as the engine gives them; the direction of a credit
        // note is recorded here, so a total over entries has to apply it.
        e.sign = e.kind == QLatin1String(kCreditNote) ? -1 : 1;
        e.cancelled = isCancelled(doc.payload);
        const DocumentFigures f = compute(doc.payload);
        e.gstin = cleanGstin(text(doc.payload, "client", "gstin"));
        e.pos = f.placeOfSupply;
        e.inter = f.interState();
        e.reverseCharge = f.reverseCharge;
        e.exportSupply = f.exportSupply;
        e.valuePaise = valueOf(f);
        // figure counts the lines the engine kept, index every stored item. They part at the first
        // skipped item: when the second of three items does not count, the third has index 3 but
        // takes figure 1.
        qsizetype figure = 0;
        int index = 0;
        for (const QJsonValue& v : doc.payload.value(QLatin1String("items")).toArray()) {
            ++index;
            const QJsonObject item = v.toObject();
            // The same lineCounts() test as in documentInput() keeps each item beside its own
            // figures; the bound protects f.lines should the two ever differ.
            if (!billing::lineCounts(item) || figure >= f.lines.size())
                continue;
            const LineFigures& lf = f.lines.at(figure++);
            Line line;
            line.index = index;
            line.name = toText(item.value(QLatin1String("productName"))).trimmed();
            line.hsn = toText(item.value(QLatin1String("hsnSac"))).trimmed();
            line.unit = toText(item.value(QLatin1String("unit"))).trimmed();
            line.quantity = toNumber(item.value(QLatin1String("quantity")));
            // The engine's rate rather than the item's: it is 0 when the head is None.
            line.rate = lf.taxRate;
            line.amounts = Amounts{lf.taxable, lf.igst, lf.cgst, lf.sgst, 0};
            e.lines << line;
        }
        // Comes last, since targetOf() reads the fields filled in above.
        e.target = targetOf(books, e);
        out << e;
    }
    // Numbers compare as text, so on one day INV-10 stands before INV-9; equal day and number keep
    // the stored order.
    std::stable_sort(out.begin(), out.end(), [](const Entry& a, const Entry& b) {
        return a.doc->day != b.doc->day ? a.doc->day < b.doc->day : a.doc->number < b.doc->number;
    });
    return out;
}

namespace {

// A null entry marks a problem of the business itself; number, kind and date are then empty
// strings, so every row has the same keys.
void addProblem(QJsonArray& problems, const Entry* e, const QString& problem, const QString& fix)
{
    problems.append(QJsonObject{
        {QStringLiteral("number"), e ? e->doc->number : QString()},
        {QStringLiteral("documentType"), e ? e->kind : QString()},
        {QStringLiteral("date"), e ? e->doc->day.toString(Qt::ISODate) : QString()},
        {QStringLiteral("problem"), problem},
        {QStringLiteral("fix"), fix},
    });
}

QString lineName(const Line& line)
{
    return line.name.isEmpty() ? QStringLiteral("Line %1").arg(line.index) : QStringLiteral("Line %1 (%2)").arg(line.index).arg(line.name);
}

QString rateText(double rate) { return QStringLiteral("%1%").arg(toText(QJsonValue(rate))); }

// Registration and GSTIN are checked apart, so an unregistered business without a GSTIN gets two
// problems.
void checkSeller(const Seller& seller, QJsonArray& problems)
{
    if (seller.registration == Registration::Composition)
        addProblem(problems, nullptr,
                   QStringLiteral("The business is a composition dealer: it files CMP-08 each quarter and GSTR-4 each year, not GSTR-1 or GSTR-3B."),
                   QStringLiteral("File CMP-08 from the quarter's sales on the portal; if the business has left the composition scheme, "
                                  "change its registration type in Settings, Company Details."));
    else if (seller.registration == Registration::Unregistered)
        addProblem(problems, nullptr, QStringLiteral("The business is not registered for GST: it files no GST return."),
                   QStringLiteral("Once registered, set the registration type and the GSTIN in Settings, Company Details."));
    const QString gstin = cleanGstin(seller.gstin);
    if (gstin.isEmpty()) {
        addProblem(problems, nullptr, QStringLiteral("The business has no GSTIN: the portal takes no return without it."),
                   QStringLiteral("Enter the GSTIN in the company profile (Settings, Company Details)."));
    } else if (const GstinProblem p = checkGstin(gstin); p != GstinProblem::None) {
        addProblem(problems, nullptr, gstinProblemText(p, QStringLiteral("The business's GSTIN")),
                   QStringLiteral("Correct the GSTIN in the company profile (Settings, Company Details)."));
    }
}

void checkNumber(const Entry& e, QJsonArray& problems)
{
    static const QRegularExpression form(QStringLiteral("^[A-Za-z0-9/-]+$"));
    const QString& number = e.doc->number;
    // A number gets one problem at most: a long one is reported for its length alone, whatever
    // characters it has. An empty number passes the length test but fails the pattern, which wants
    // at least one character.
    if (number.size() > 16)
        addProblem(problems, &e, QStringLiteral("The number %1 has %2 characters; the portal takes at most 16.").arg(number).arg(number.size()),
                   QStringLiteral("Issue it again under a number of at most 16 letters, digits, \"-\" and \"/\"."));
    else if (!form.match(number).hasMatch())
        addProblem(problems, &e, QStringLiteral("The number %1 has characters other than letters, digits, \"-\" and \"/\".").arg(number),
                   QStringLiteral("Issue it again under a number of letters, digits, \"-\" and \"/\" only."));
}

void checkBuyer(const Books& books, const Entry& e, QJsonArray& problems)
{
    if (e.registered()) {
        if (const GstinProblem p = checkGstin(e.gstin); p != GstinProblem::None)
            addProblem(problems, &e, gstinProblemText(p, QStringLiteral("The buyer's GSTIN %1").arg(e.gstin)),
                       QStringLiteral("Correct the buyer's GSTIN on the bill."));
        return;
    }
    const QString buyer = text(e.doc->payload, "client", "name");
    // The keys are trimmed and case-folded; text() has already trimmed the name, so folding it
    // here completes the match.
    const auto known = books.partyGstins.constFind(buyer.toCaseFolded());
    // A buyer known to be registered is reported first and hides the reverse-charge problem, which
    // adding the same GSTIN would settle.
    if (known != books.partyGstins.constEnd() && !known->isEmpty())
        addProblem(problems, &e,
                   QStringLiteral("Billed to %1, a registered buyer (GSTIN %2 on the customer's record), without the buyer's GSTIN: "
                                  "it would be reported as a sale to an unregistered buyer.")
                       .arg(buyer, *known),
                   QStringLiteral("Add the buyer's GSTIN to the bill."));
    else if (e.reverseCharge)
        addProblem(problems, &e, QStringLiteral("Tax on reverse charge, but the bill has no buyer's GSTIN."),
                   QStringLiteral("Add the buyer's GSTIN, or bill without reverse charge."));
}

void checkLines(const Books& books, const Entry& e, QJsonArray& problems)
{
    const int digits = books.seller.turnoverAboveFiveCrore ? 6 : 4;
    // B2B lines need the code; B2C lines only above ₹5 crore of turnover. A code that is given must
    // be one the portal lists (at least four digits).
    const bool codeRequired = e.registered() || books.seller.turnoverAboveFiveCrore;
    // Comes to 6 for every buyer above ₹5 crore and to 4 otherwise; being registered only decides
    // whether a missing code is a problem.
    const int wanted = codeRequired ? digits : 4;
    static const QRegularExpression allDigits(QStringLiteral("^\\d+$"));
    for (const Line& line : e.lines) {
        if (!isGstRate(line.rate))
            addProblem(problems, &e, QStringLiteral("%1: %2 is not a GST rate.").arg(lineName(line), rateText(line.rate)),
                       QStringLiteral("Set the line's tax rate to a GST rate (0, 0.25, 3, 5, 12, 18, 28 or 40%)."));
        // The code tests exclude each other, so a line gets at most one problem from them, besides
        // one for its rate. The length is a minimum: with 4 wanted, 7113 and 71131910 both pass
        // and 711 does not.
        if (line.hsn.isEmpty()) {
            if (codeRequired)
                addProblem(problems, &e, QStringLiteral("%1 has no HSN/SAC code.").arg(lineName(line)),
                           QStringLiteral("Enter its HSN/SAC code of at least %1 digits.").arg(digits));
        } else if (!allDigits.match(line.hsn).hasMatch()) {
            addProblem(problems, &e, QStringLiteral("%1: the HSN/SAC code %2 is not all digits.").arg(lineName(line), line.hsn),
                       QStringLiteral("Enter the code as digits only (at least %1).").arg(wanted));
        } else if (line.hsn.size() < wanted) {
            addProblem(problems, &e,
                       QStringLiteral("%1: the HSN/SAC code %2 has %3 digits; %4 are needed.").arg(lineName(line), line.hsn).arg(line.hsn.size()).arg(wanted),
                       QStringLiteral("Enter the code of at least %1 digits.").arg(wanted));
        }
    }
}

void checkNote(const Books& books, const Entry& e, QJsonArray& problems)
{
    const QString original = text(e.doc->payload, "invoice", "originalNumber");
    // A missing original and an unknown one are told apart, as their fixes differ. Apart from
    // blanks around it, the number must match the stored one exactly, letter case included.
    if (original.isEmpty())
        addProblem(problems, &e, QStringLiteral("The note names no original invoice."),
                   QStringLiteral("Enter the number of the invoice the note corrects."));
    else if (!books.originals.contains(original))
        addProblem(problems, &e, QStringLiteral("The original invoice %1 is in no period: no such invoice is stored.").arg(original),
                   QStringLiteral("Enter the number of an invoice that was issued."));
}

} // namespace

void checkEntries(const Books& books, const QList<Entry>& entries, QJsonArray& problems)
{
    checkSeller(books.seller, problems);
    for (const Entry& e : entries) {
        // A cancelled document has no section, so its number, buyer and lines are not checked.
        if (e.cancelled)
            continue;
        checkNumber(e, problems);
        checkBuyer(books, e, problems);
        // The engine falls back to the seller's State, so this is empty only when neither State is
        // known.
        if (e.pos.isEmpty())
            addProblem(problems, &e, QStringLiteral("No place of supply: neither the bill nor the business names a State."),
                       QStringLiteral("Set the place of supply on the bill, or the business's State in the company profile."));
        if (e.note)
            checkNote(books, e, problems);
        checkLines(books, e, problems);
    }
}

} // namespace detail

} // namespace qv::gst::returns
