/*
 * Turns a transport form sent as JSON, together with a stored billing document, into the request
 * body an e-way bill portal takes. Work runs in two stages: readEwayDetails checks and normalises
 * the form, throwing a 422 on the first bad field, and portalRequest then combines the result with
 * figures computed afresh from the document's payload. The second stage does not repeat the
 * checks, so its codes are only sure to be filled for details that came through the first. Choice
 * texts are kept as text and translated to portal codes through small tables, which serve both as
 * validation and as mapping. No state is kept between calls.
 */
#include "integrations/EwayJson.h"

#include "format/Format.h"
#include "format/Money.h"
#include "gst/Gstin.h"
#include "http/Http.h"
#include "rules/Lines.h"
#include "rules/Numbering.h"
#include "gst/Engine.h"

#include <QDate>
#include <QDateTime>
#include <QJsonArray>
#include <QRegularExpression>
#include <QTimeZone>

#include <cmath>

namespace qv::server::integrations {

using http::HttpError;

namespace {

// One row of a choice table: the text the screen sends and the code the portal takes. Two rows may
// share a code, as both wordings for over-dimensional cargo give "O".
struct Code {
    const char* text;
    const char* code;
};

// The portal's sub-supply types.
constexpr Code kSubSupply[] = {
    {"Supply", "1"},        {"Import", "2"},       {"Export", "3"},         {"Job Work", "4"},
    {"For Own Use", "5"},   {"Job work Returns", "6"}, {"Sales Return", "7"}, {"Others", "8"},
    {"SKD/CKD/Lots", "9"},  {"Line Sales", "10"},  {"Recipient Not Known", "11"}, {"Exhibition or Fairs", "12"},
};

constexpr Code kTransactionTypes[] = {
    {"Regular", "1"}, {"Bill To - Ship To", "2"}, {"Bill From - Dispatch From", "3"}, {"Combination of 2 and 3", "4"}};

constexpr Code kVehicleTypes[] = {{"Regular", "R"}, {"ODC", "O"}, {"Over Dimensional Cargo", "O"}};

// Compares without regard to case or surrounding spaces, so " job work " gives "4". No match gives
// an empty string, which readEwayDetails relies on to reject a text.
QString lookup(const Code* table, size_t n, const QString& text)
{
    for (size_t i = 0; i < n; ++i) {
        if (text.trimmed().compare(QLatin1String(table[i].text), Qt::CaseInsensitive) == 0)
            return QLatin1String(table[i].code);
    }
    return {};
}

// Takes the row count from the array type, so adding a row to a table needs no other change.
template <size_t N>
QString lookup(const Code (&table)[N], const QString& text) { return lookup(table, N, text); }

// A missing or non-object group reads as an empty object, so callers need not test for "company"
// or "client" first.
QString text(const QJsonObject& o, const char* group, const char* field)
{
    return toText(o.value(QLatin1String(group)).toObject().value(QLatin1String(field))).trimmed();
}


QString portalDate(const QDate& d) { return d.toString(QStringLiteral("dd/MM/yyyy")); }

// The State code a GSTIN starts with ("27"), empty when it has none.
QString stateCodeText(const QString& gstin)
{
    // The length is checked first, so a partly typed GSTIN yields no State instead of a wrong one.
    return gstin.size() == 15 ? gst::gstinStateCode(gstin) : QString();
}

QString firstText(const QString& a, const QString& b)
{
    return a.isEmpty() ? b : a;
}

int pincode(const QString& address)
{
    // Six digits, the first not 0, with no digit on either side: in "Ph 9876543210, Pune, 411001"
    // the phone number is passed over and 411001 is found. The first match wins, and an address
    // without one gives 0.
    static const QRegularExpression pin(QStringLiteral("(?<!\\d)([1-9]\\d{5})(?!\\d)"));
    const QRegularExpressionMatch m = pin.match(address);
    return m.hasMatch() ? m.captured(1).toInt() : 0;
}

struct Address {
    QString line1, line2, place;
    int pin = 0;
};

// An address text in the portal's parts: two lines of 120 characters and the place (the last part
// before the pincode, else the last part).
Address splitAddress(const QString& full)
{
    // Runs of spaces and line breaks become single spaces before the text is cut, so a multi-line
    // address fills the two lines evenly. Anything beyond 240 characters is dropped.
    QString flat = full.simplified();
    Address a;
    a.pin = pincode(flat);
    a.line1 = flat.left(120);
    a.line2 = flat.mid(120, 120);
    QStringList parts = flat.split(QLatin1Char(','), Qt::SkipEmptyParts);
    // The "India" test below compares the whole part, so the space left after each comma has to go
    // first.
    for (QString& p : parts)
        p = p.trimmed();
    static const QRegularExpression digits(QStringLiteral("\\d{6}"));
    // Strips from the end: "12 MG Road, Pune, 411001, India" loses "India", then "411001", and
    // leaves "Pune" as the place. When every part is stripped the place stays empty.
    while (!parts.isEmpty() && (parts.last().contains(digits) || parts.last().compare(QLatin1String("India"), Qt::CaseInsensitive) == 0))
        parts.removeLast();
    a.place = (parts.isEmpty() ? QString() : parts.last()).left(50);
    return a;
}

// Writes one party's fields under keys built from `side`, which must be "from" or "to" in lower
// case to give the names used here.
void putParty(QJsonObject& out, const char* side, const QString& gstin, const QString& name, const Address& a, int state)
{
    const QString s = QLatin1String(side);
    out.insert(s + QStringLiteral("Gstin"), gstin);
    out.insert(s + QStringLiteral("TrdName"), name.left(100));
    out.insert(s + QStringLiteral("Addr1"), a.line1);
    out.insert(s + QStringLiteral("Addr2"), a.line2);
    out.insert(s + QStringLiteral("Place"), a.place);
    out.insert(s + QStringLiteral("Pincode"), a.pin);
    out.insert(s + QStringLiteral("StateCode"), state);
    // For "from" the key becomes "actFromStateCode". It carries the same State as the plain
    // StateCode field.
    out.insert(QStringLiteral("act") + s.left(1).toUpper() + s.mid(1) + QStringLiteral("StateCode"), state);
}

QDate documentDate(const EwaySource& src)
{
    const QDate issue = QDate::fromString(text(src.payload, "invoice", "issueDate"), Qt::ISODate);
    if (issue.isValid())
        return issue;
    // The creation instant is read in Indian time, because the calendar day can differ from UTC:
    // 20:00 UTC on 31 March is already 1 April there.
    return QDateTime::fromMSecsSinceEpoch(src.createdAtMs, QTimeZone("Asia/Kolkata")).date();
}

QJsonArray itemList(const QJsonObject& payload, const gst::DocumentFigures& figures)
{
    const bool igst = figures.head == gst::Head::Igst;
    const bool untaxed = figures.exportSupply == gst::Export::UnderBond; // no tax charged: the rates the bill charges are 0
    QJsonArray list;
    // Index into figures.lines, which is taken to hold the counting lines only, in payload order.
    // It therefore moves on only past the skip below: with items A, a line that does not count,
    // and C, C takes figures.lines[1].
    qsizetype line = 0;
    for (const QJsonValue& v : payload.value(QLatin1String("items")).toArray()) {
        const QJsonObject item = v.toObject();
        if (!billing::lineCounts(item))
            continue;
        // A default LineFigures stands in when the figures hold fewer lines than the payload, so
        // the index never runs past the end.
        const gst::LineFigures f = line < figures.lines.size() ? figures.lines[line] : gst::LineFigures{};
        ++line;
        const QString name = toText(item.value(QLatin1String("productName"))).trimmed();
        const QString description = toText(item.value(QLatin1String("description"))).simplified();
        const QString unit = toText(item.value(QLatin1String("unit"))).trimmed();
        const QString hsn = toText(item.value(QLatin1String("hsnSac"))).trimmed();
        // Name and description each stand in for the other when blank. Without IGST the rate is
        // split in halves, so 18 goes out as 9 and 9; with IGST it goes whole into igstRate.
        list.append(QJsonObject{
            {QStringLiteral("productName"), (name.isEmpty() ? description : name).left(100)},
            {QStringLiteral("productDesc"), (description.isEmpty() ? name : description).left(100)},
            {QStringLiteral("hsnCode"), hsn.toLongLong()},
            {QStringLiteral("quantity"), toNumber(item.value(QLatin1String("quantity")))},
            {QStringLiteral("qtyUnit"), unit.isEmpty() ? QStringLiteral("NOS") : unit.toUpper().left(3)},
            {QStringLiteral("taxableAmount"), rupeesFromPaise(f.taxable)},
            {QStringLiteral("cgstRate"), igst ? 0 : f.taxRate / 2},
            {QStringLiteral("sgstRate"), igst ? 0 : f.taxRate / 2},
            {QStringLiteral("igstRate"), igst && !untaxed ? f.taxRate : 0},
            {QStringLiteral("cessRate"), 0},
            {QStringLiteral("cessNonadvol"), 0},
        });
    }
    return list;
}

// Despite the name, a field may be absent or null and then reads as "". Only a list in `allowed`
// makes it compulsory, since "" is not among the choices. The text comes back untrimmed, so
// callers trim where they need to.
QString required(const QJsonObject& o, const char* field, const QString& label, const QStringList& allowed = {})
{
    const QJsonValue v = o.value(QLatin1String(field));
    if (!v.isString() && !v.isUndefined() && !v.isNull())
        throw HttpError(422, QStringLiteral("%1 must be text.").arg(label));
    const QString s = v.toString();
    http::checkLength(s, 500, label);
    if (!allowed.isEmpty() && !allowed.contains(s.trimmed()))
        throw HttpError(422, QStringLiteral("%1 is not one of the portal's choices.").arg(label));
    return s;
}

} // namespace

QString subSupplyCode(const QString& t) { return lookup(kSubSupply, t); }
int transactionTypeCode(const QString& t) { return lookup(kTransactionTypes, t).toInt(); }

EwayDetails readEwayDetails(const http::JsonBody& body)
{
    const QJsonObject o = body.object();
    EwayDetails d;
    d.transporterName = required(o, "transporterName", QStringLiteral("Transporter name"));
    d.transporterId = required(o, "transporterId", QStringLiteral("Transporter ID"));
    d.vehicleNumber = required(o, "vehicleNumber", QStringLiteral("Vehicle number"));
    // Kept as a JSON value so that a blank stays distinct from a distance of 0. A number inside a
    // string, such as "120", is refused; only a blank string passes.
    const QJsonValue km = o.value(QLatin1String("distanceKm"));
    if (km.isDouble() && km.toDouble() >= 0 && km.toDouble() <= 4000)
        d.distanceKm = km;
    else if (km.isUndefined() || km.isNull() || (km.isString() && km.toString().trimmed().isEmpty()))
        d.distanceKm = QStringLiteral("");
    else
        throw HttpError(422, QStringLiteral("Distance must be a number of kilometres from 0 to 4000, or blank."));
    d.supplyType = required(o, "supplyType", QStringLiteral("Supply type"), {QStringLiteral("O"), QStringLiteral("I")}).trimmed();
    d.transportMode = required(o, "transportMode", QStringLiteral("Transport mode"), {QStringLiteral("1"), QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("4")}).trimmed();
    d.subSupplyType = required(o, "subSupplyType", QStringLiteral("Sub supply type"));
    if (subSupplyCode(d.subSupplyType).isEmpty())
        throw HttpError(422, QStringLiteral("Sub supply type is not one of the portal's choices."));
    d.transactionType = required(o, "transactionType", QStringLiteral("Transaction type"));
    // An unknown text has an empty code, which converts to 0; the real codes start at 1, so 0 can
    // mean no match.
    if (!transactionTypeCode(d.transactionType))
        throw HttpError(422, QStringLiteral("Transaction type is not one of the portal's choices."));
    d.vehicleType = required(o, "vehicleType", QStringLiteral("Vehicle type"));
    // The default has to be set before the lookup, which would refuse a blank text.
    if (d.vehicleType.trimmed().isEmpty())
        d.vehicleType = QStringLiteral("Regular");
    if (lookup(kVehicleTypes, d.vehicleType).isEmpty())
        throw HttpError(422, QStringLiteral("Vehicle type is not one of the portal's choices."));
    d.transporterDocNo = required(o, "transporterDocNo", QStringLiteral("Transporter document number"));
    // Trimmed here because portalRequest parses the stored text again as it stands.
    d.transporterDocDate = required(o, "transporterDocDate", QStringLiteral("Transporter document date")).trimmed();
    if (!d.transporterDocDate.isEmpty() && !QDate::fromString(d.transporterDocDate, Qt::ISODate).isValid())
        throw HttpError(422, QStringLiteral("Transporter document date must be a date (year-month-day)."));
    d.dispatchFrom = required(o, "dispatchFrom", QStringLiteral("Dispatch from address"));
    d.shippingTo = required(o, "shippingTo", QStringLiteral("Shipping to address"));
    return d;
}

QJsonObject EwayDetails::toJson() const
{
    // The keys are the ones readEwayDetails reads, so a field renamed in one place must be renamed
    // in the other.
    return QJsonObject{
        {QStringLiteral("transporterName"), transporterName}, {QStringLiteral("transporterId"), transporterId},
        {QStringLiteral("vehicleNumber"), vehicleNumber},     {QStringLiteral("distanceKm"), distanceKm},
        {QStringLiteral("supplyType"), supplyType},           {QStringLiteral("transportMode"), transportMode},
        {QStringLiteral("subSupplyType"), subSupplyType},     {QStringLiteral("transactionType"), transactionType},
        {QStringLiteral("vehicleType"), vehicleType},         {QStringLiteral("transporterDocNo"), transporterDocNo},
        {QStringLiteral("transporterDocDate"), transporterDocDate}, {QStringLiteral("dispatchFrom"), dispatchFrom},
        {QStringLiteral("shippingTo"), shippingTo},
    };
}

QJsonObject portalRequest(const EwaySource& src, const EwayDetails& d)
{
    const QJsonObject& p = src.payload;
    const gst::DocumentFigures figures = gst::compute(p);
    // The document's own GSTIN takes precedence over the account's.
    const QString fromGstin = text(p, "company", "gstin").isEmpty() ? src.supplierGstin : text(p, "company", "gstin").toUpper();
    const QString clientGstin = text(p, "client", "gstin").toUpper();
    // The seller's State falls back to the GSTIN's leading digits. If neither is known, the number
    // sent is 0.
    QString seller = gst::sellerState(p);
    if (seller.isEmpty())
        seller = stateCodeText(fromGstin);
    const int fromState = seller.toInt();
    // The destination is the place of supply (the seller's State when none is known).
    QString place = gst::placeOfSupply(p);
    if (place.isEmpty())
        place = seller;
    // An export goes to "other countries", which the e-way bill system numbers 99.
    const int toState = place == QLatin1String(gst::kOtherCountries) ? 99 : place.toInt();
    // A blank address in the details falls back to the document: the company's address here, and
    // below the client's shipping address, then its main address.
    const QString dispatch = d.dispatchFrom.trimmed().isEmpty() ? text(p, "company", "address") : d.dispatchFrom;
    const QString shipTo = d.shippingTo.trimmed().isEmpty() ? firstText(text(p, "client", "shippingAddress"), text(p, "client", "address")) : d.shippingTo;

    // The sub-supply description is filled only for code 8 and is empty for the other codes.
    QJsonObject out{
        {QStringLiteral("supplyType"), d.supplyType},
        {QStringLiteral("subSupplyType"), subSupplyCode(d.subSupplyType)},
        {QStringLiteral("subSupplyDesc"), subSupplyCode(d.subSupplyType) == QLatin1String("8") ? d.subSupplyType.trimmed() : QString()},
        {QStringLiteral("docType"), QStringLiteral("INV")},
        {QStringLiteral("docNo"), src.number},
        {QStringLiteral("docDate"), portalDate(documentDate(src))},
        {QStringLiteral("transactionType"), transactionTypeCode(d.transactionType)},
    };
    putParty(out, "from", fromGstin, text(p, "company", "name"), splitAddress(dispatch), fromState);
    // A client without a GSTIN is sent as "URP". The State comes from the place of supply, while
    // place and pincode come from the address text.
    putParty(out, "to", clientGstin.isEmpty() ? QStringLiteral("URP") : clientGstin, text(p, "client", "name"), splitAddress(shipTo), toState);
    // Values as the invoice prints them; the round-off is the other value, so that the invoice value is
    // the printed total.
    const qint64 charged = figures.taxCharged();
    out.insert(QStringLiteral("totalValue"), rupeesFromPaise(figures.taxable));
    out.insert(QStringLiteral("cgstValue"), rupeesFromPaise(figures.reverseCharge ? 0 : figures.cgst));
    out.insert(QStringLiteral("sgstValue"), rupeesFromPaise(figures.reverseCharge ? 0 : figures.sgst));
    out.insert(QStringLiteral("igstValue"), rupeesFromPaise(figures.reverseCharge ? 0 : figures.igst));
    out.insert(QStringLiteral("cessValue"), 0);
    out.insert(QStringLiteral("cessNonAdvolValue"), 0);
    // In paise, taxable 100050, tax 18009 and payable 118100 leave 41, sent as 0.41. The value is
    // negative when the total was rounded down.
    out.insert(QStringLiteral("otherValue"), rupeesFromPaise(figures.payable - figures.taxable - charged));
    out.insert(QStringLiteral("totInvValue"), rupeesFromPaise(figures.payable));
    out.insert(QStringLiteral("transporterId"), d.transporterId.trimmed().toUpper());
    out.insert(QStringLiteral("transporterName"), d.transporterName.trimmed());
    out.insert(QStringLiteral("transDocNo"), d.transporterDocNo.trimmed());
    const QDate docDate = QDate::fromString(d.transporterDocDate, Qt::ISODate);
    // The date goes out only along with a document number; otherwise the field is empty.
    out.insert(QStringLiteral("transDocDate"), docDate.isValid() && !d.transporterDocNo.trimmed().isEmpty() ? portalDate(docDate) : QString());
    out.insert(QStringLiteral("transMode"), d.transportMode);
    // Sent as whole kilometres in text: 12.5 becomes "13", and a blank distance becomes "0".
    out.insert(QStringLiteral("transDistance"), d.distanceKm.isDouble() ? QString::number(qRound64(d.distanceKm.toDouble())) : QStringLiteral("0"));
    // Upper-casing comes first, since the pattern would otherwise remove lower-case letters: "mh
    // 12 ab-1234" becomes "MH12AB1234".
    out.insert(QStringLiteral("vehicleNo"), d.vehicleNumber.toUpper().remove(QRegularExpression(QStringLiteral("[^A-Z0-9]"))));
    out.insert(QStringLiteral("vehicleType"), lookup(kVehicleTypes, d.vehicleType));
    out.insert(QStringLiteral("itemList"), itemList(p, figures));
    return out;
}

} // namespace qv::server::integrations
