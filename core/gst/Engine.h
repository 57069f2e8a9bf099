#pragma once
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <QtGlobal>

// The one GST engine: every tax figure of a billing document (the editor's summary, the PDF, the
// stored total, the e-way request, the figures) comes from here.
//
// Money is whole paise. Each printed figure is rounded once, and every printed sum is the sum of the
// printed figures it adds: line taxable value + line tax = line amount; Σ line figures = group and
// document figures; taxable + tax + round-off = payable. The payable is whole rupees.
namespace qv::gst {

enum class Head {
    None,      // untaxed kinds: no tax at all
    CgstSgst,  // intra-State
    CgstUtgst, // inside a Union Territory without legislature
    Igst,      // inter-State
};

struct LineInput {
    double quantity = 0;
    double rate = 0;    // price of one unit as charged; includes GST when taxInclusive
    double taxRate = 0; // percent
    bool taxInclusive = false;
    double mrp = 0;
    QString hsnSac;
};

struct LineFigures {
    qint64 gross = 0;    // quantity × rate
    qint64 discount = 0; // the line's share of the document discount
    qint64 listTaxable = 0; // the taxable value the line would have without the document discount
    qint64 taxable = 0;  // after the discount; tax backed out when the rate includes it
    qint64 cgst = 0, sgst = 0, igst = 0; // sgst holds UTGST under CgstUtgst
    qint64 tax = 0;      // cgst + sgst + igst
    qint64 amount = 0;   // taxable + tax
    double taxRate = 0;
};

// Lines of one HSN/SAC code and rate, in order of first occurrence.
struct TaxGroup {
    QString hsnSac; // trimmed; empty when the line has none
    double taxRate = 0;
    qsizetype firstLine = 0;
    qint64 taxable = 0, cgst = 0, sgst = 0, igst = 0, tax = 0;
};

// The seller's GST registration (company.registrationType): a composition dealer or an unregistered
// business may not collect tax, and bills instead of invoicing.
enum class Registration {
    Regular,
    Composition,
    Unregistered,
};

// A supply out of India (invoice.exportType): zero rated, always under IGST, with the place of supply
// "96" (other countries). "WPAY": IGST is charged, for the exporter to claim back; "WOPAY": under a
// bond or letter of undertaking, no tax is charged (the lines keep their rates for the return).
enum class Export {
    None,
    WithTax,   // WPAY
    UnderBond, // WOPAY
};

// The place of supply of an export.
inline constexpr const char* kOtherCountries = "96";

struct DocumentInput {
    QList<LineInput> lines;
    qint64 discount = 0; // on the whole document, shared over the lines by their gross amounts
    bool taxed = true;   // the kind charges GST
    Registration registration = Registration::Regular;
    bool billOfSupplyChosen = false; // a regular seller's choice for a document of exempt lines only
    QString sellerState;   // two digits or empty
    QString placeOfSupply; // two digits or empty (then the seller's State)
    bool reverseCharge = false;
    Export exportSupply = Export::None;
};

struct DocumentFigures {
    Head head = Head::CgstSgst; // None for untaxed kinds and for sellers who may not collect tax
    // A taxed kind printed as a bill of supply: the seller may not collect tax, or a regular seller
    // chose it and every line is at 0%.
    bool billOfSupply = false;
    QString sellerState, placeOfSupply; // as used (place of supply defaults to the seller's State)
    bool reverseCharge = false;
    Export exportSupply = Export::None; // only for a seller who collects tax on a taxed kind
    QList<LineFigures> lines;
    QList<TaxGroup> groups; // taxed documents only
    qint64 gross = 0;       // Σ line gross
    qint64 discount = 0;    // Σ line shares: the document discount, at most the gross
    qint64 listTaxable = 0; // Σ line taxable values without the discount
    qint64 taxable = 0, cgst = 0, sgst = 0, igst = 0, tax = 0;
    qint64 lineTotal = 0;   // Σ line amounts = taxable + tax
    // Whole rupees the buyer pays: the line total (without the tax under reverse charge, which the
    // recipient pays to the government), rounded to the rupee, halves upward.
    qint64 payable = 0;
    qint64 roundOff = 0; // payable − what it rounds
    double units = 0;    // Σ quantities
    qint64 savings = 0;  // Σ (mrp − rate) × quantity where the mrp is above the rate

    bool interState() const { return head == Head::Igst; }
    // The discount as it lowers the taxable value (the typed discount when no line includes tax):
    // listTaxable − discountOnTaxable = taxable.
    qint64 discountOnTaxable() const { return listTaxable - taxable; }
    // Tax the buyer pays with the bill (none under reverse charge).
    qint64 taxCharged() const { return reverseCharge ? 0 : tax; }
};

DocumentFigures compute(const DocumentInput& input);

// The head for a seller's State and a place of supply: no seller State → CGST + SGST; different →
// IGST; equal → CGST + SGST, or CGST + UTGST in a Union Territory without legislature.
Head headFor(const QString& sellerState, const QString& placeOfSupply);

// invoice.exportType "WPAY" or "WOPAY" (trimmed, any case); anything else is no export.
Export exportSupply(const QJsonObject& document);
// "WPAY", "WOPAY": the stored texts of the two kinds of export, in order.
const QStringList& exportTypes();

// company.registrationType "Composition" or "Unregistered" (trimmed, any case); anything else is Regular.
Registration registration(const QJsonObject& document);
// "Regular", "Composition", "Unregistered": the profile's choices, in order.
const QStringList& registrationTypes();

// From a billing document (company, client, invoice, payment, items, documentType):
// the seller's State: company.stateCode, else its GSTIN's first two digits.
QString sellerState(const QJsonObject& document);
// The place of supply as stored: "96" for an export, else invoice.placeOfSupply, else the buyer's
// GSTIN State, else client.stateCode; empty when none is known (then the seller's State applies).
QString placeOfSupply(const QJsonObject& document);
DocumentInput documentInput(const QJsonObject& document);
DocumentFigures compute(const QJsonObject& document);

// "IGST", "CGST", "SGST" / "UTGST" texts for a head.
QString stateTaxName(Head head); // "SGST" or "UTGST"

} // namespace qv::gst
