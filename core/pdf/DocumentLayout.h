#pragma once
#include "gst/Engine.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

// The figures and layout numbers of a billing document PDF, computed from the document alone.
// Lengths are millimetres on an A4 page with the origin at the top left.
namespace qv::pdf {

struct DocumentTexts {
    bool taxLayout = true;
    QString title, caption, numberLabel, dateLabel, lowerLabel, lowerValue;
    QString untaxedTitle;          // the title of a bill of supply; empty: the title stays
    bool refersToOriginal = false; // a note: its lower cells name the invoice it adjusts
};

// Texts and layout for a `documentType`; the place of supply comes from the client's address.
DocumentTexts documentTexts(const QString& documentType, const QString& clientAddress);
// The printed place of supply: "29-Karnataka" when the document, the buyer's GSTIN or the buyer's
// State names one, else the last part of the client's address (by commas and lines), else "-".
QString placeOfSupplyText(const QJsonObject& payload);

struct CustomValue {
    QString key;   // lower-cased trimmed label
    QString label; // trimmed label as written
    QString value;
};

struct PreparedLine {
    double quantity = 0;
    double rate = 0;
    double mrp = 0;
    double discount = 0;
    QString discountType;
    bool taxInclusive = false;
    double taxableValue = 0; // after the line's share of the document discount
    double taxRate = 0;
    double taxAmount = 0;
    double amount = 0;
    double gross = 0; // quantity × rate, before the document discount
    QString title;
    QStringList detailLines;
    QList<CustomValue> custom; // in the order in which each label was first set
    QString hsnSac;
    QString unit;

    QString customValue(const QString& key) const;
};

// One row of the HSN/SAC summary: the lines of one code and rate.
struct TaxGroup {
    QString hsnSac; // "-" when the lines have none
    double taxableValue = 0;
    double taxRate = 0;
    double cgstRate = 0;
    double sgstRate = 0;
    double cgstAmount = 0;
    double sgstAmount = 0; // UTGST inside a Union Territory without legislature
    double igstAmount = 0;
    double taxAmount = 0;
};

// The GST engine's figures as printed (rupees, each already rounded to the paisa).
struct DocumentTotals {
    gst::Head head = gst::Head::CgstSgst;
    bool billOfSupply = false; // no tax columns, no breakdown (gst::DocumentFigures::billOfSupply)
    bool reverseCharge = false;
    gst::Export exportSupply = gst::Export::None;
    double lineTotal = 0;        // Σ line amounts
    double discount = 0;         // the document discount shared over the lines
    double grossTaxable = 0;     // Σ line taxable values before the discount
    double discountOnTaxable = 0; // grossTaxable − taxableAmount
    QList<TaxGroup> groups;      // tax layout only, in order of first occurrence
    double taxableAmount = 0;
    double cgstTotal = 0;
    double sgstTotal = 0;
    double igstTotal = 0;
    double taxTotal = 0;
    double exactTotal = 0; // what the total rounds: the line total, or the taxable amount under reverse charge
    double total = 0;      // whole rupees, halves upward
    double roundOff = 0;   // total - exact total, never -0
    QString cgstCaption, sgstCaption; // "9%" with one rate, else "Total"
    double totalQuantity = 0;
    double savings = 0;

    bool interState() const { return head == gst::Head::Igst; }
};

struct PreparedDocument {
    QList<PreparedLine> lines; // the counting lines, with the engine's figures
    DocumentTotals totals;
};

PreparedDocument prepareDocument(const QJsonObject& payload);
QList<PreparedLine> prepareLines(const QJsonObject& payload);
DocumentTotals documentTotals(const QJsonObject& payload);

// "9%", "2.5%": the number in its shortest decimal form and a percent sign.
QString percentText(double value);

enum class ColumnKind { Index, Item, HsnSac, Custom, Rate, Discount, Quantity, TaxableValue, TaxAmount, Amount };

struct ItemColumn {
    ColumnKind kind;
    QString heading;
    QString key; // custom-field columns: the lower-cased label
    double x = 0;
    double width = 0;
    double right() const { return x + width; }
};

struct CustomColumn {
    QString key;
    QString heading;
};

// One column per distinct lower-cased label, in order of first occurrence.
QList<CustomColumn> customColumns(const QList<PreparedLine>& lines);
bool hasLineDiscount(const QList<PreparedLine>& lines);
QList<ItemColumn> itemColumns(bool taxLayout, const QList<CustomColumn>& custom, bool discountColumn);

// Band and row heights from wrapped line counts.
// The tighter layout lowers the bands' minimum height from 34 to 28.
double companyBandHeight(int nameLines, int addressLines, bool gstinShown, bool compact = false);
double customerBandHeight(int nameLines, int addressLines, bool compact = false);
double itemRowHeight(int detailLines, bool compact = false);

namespace page {
constexpr double width = 210;
constexpr double height = 297;
constexpr double left = 8;
constexpr double contentWidth = 194;
constexpr double rowLimit = height - 58;  // 239: an item row or the count bar past this breaks the page
constexpr double bandLimit = height - 9;  // 288: the bank band must end above this
constexpr double frameBottom = 8 + 281;   // 289
constexpr double notesLimit = height - 20; // 277
} // namespace page

} // namespace qv::pdf
