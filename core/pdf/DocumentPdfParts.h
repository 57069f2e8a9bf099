#pragma once
#include "pdf/BankDetails.h"
#include "pdf/DocumentLayout.h"
#include "pdf/PdfCanvas.h"

#include <QJsonObject>

// Internal to the document PDF renderer: the document as drawn, and the drawing of its sections.
namespace qv::pdf {

struct DrawnDocument {
    DocumentTexts texts;
    QJsonObject company, client, invoice, payment;
    QString bandCompanyName;      // company name, else the argument, else "Company"
    QString signatoryCompanyName; // company name, else the argument, else empty
    QString logo;                 // data URL, empty when none
    QString signature;
    QString number, date, customer, phone, notes;
    QString clientGstin, clientState; // "GSTIN: …" and "State: Karnataka (29)" lines when known
    QString titleNote;                // under the title: a composition dealer's declaration
    bool sellerGstin = false;         // the company band prints the business's GSTIN
    QString sideLabel, sideValue;     // the lower right cell: "Due Date:", or a note's original date
    QStringList noteLines;            // a note's place of supply and reason, beside the buyer
    QString shipTo;                   // the shipping address when it differs from the billing address
    bool showReverseCharge = false;
    // Tighter rows (items without details, the tax summary, the totals) so that a bill of about ten
    // lines keeps its totals, bank details and signature on the first page.
    bool compact = false;
    QStringList copies; // the caption of each copy, in order; one copy when empty
    bool reprint = false; // "DUPLICATE" under the title: the document was printed before
    bool notesBesideTotals = false; // the tighter layout prints short notes left of the totals
    QList<PreparedLine> lines;
    QList<CustomColumn> custom;
    QList<ItemColumn> columns;
    bool discountColumn = false;
    DocumentTotals totals;
    BankDetails bank;
    QString upiUri; // printed as a QR code beside the bank details when not empty
};

// The document as drawn, from the stored record ("copies", "upiQr" and "reprint" are the caller's
// choices carried on the record).
DrawnDocument prepareDrawnDocument(const QJsonObject& record, const QString& companyName, const BankDetails& bank);
// Every copy's A4 pages on a started painter.
void paintPrepared(QPagedPaintDevice& device, QPainter& painter, DrawnDocument doc);

QString field(const QJsonObject& o, const char* key);

void drawFrame(Canvas& canvas);
void drawGridRow(Canvas& canvas, const QList<ItemColumn>& columns, double y, double h);
void drawTableHeader(Canvas& canvas, const DrawnDocument& doc, double y);
// Item rows from the cursor; returns the cursor after the last row.
double drawItemRows(Canvas& canvas, const DrawnDocument& doc, double cursor);
// Count bar, totals box, words bar and the received bar or the tax breakdown; returns y after them.
double drawSummary(Canvas& canvas, const DrawnDocument& doc, double cursor);
// Bank and signature band and notes.
void drawClosing(Canvas& canvas, const DrawnDocument& doc, double y);

// A row of the totals box above "Total".
struct TotalsRow {
    QString label;
    double value;
};
// Taxable amount (with the discount before it when there is one), the tax heads and the round off;
// the untaxed layouts have a subtotal instead.
QList<TotalsRow> totalsRows(const DrawnDocument& doc);

// New page with its frame.
void breakPage(Canvas& canvas);
double breakdownRowHeight(const DrawnDocument& doc);
double totalsBoxHeight(const DrawnDocument& doc);
// The notes as wrapped beside the totals (within the box's left part).
QStringList notesBesideTotalsLines(const DrawnDocument& doc);

} // namespace qv::pdf
