/*
 * Draws a billing document from the item table down: the column grid and header, the item rows,
 * the summary with its tax breakdown or received bar, and the closing band with the notes. The
 * drawing functions read a DrawnDocument without changing it and share one Canvas. Position is
 * passed by hand: drawItemRows and drawSummary take a y and return the y below what they drew,
 * which the next section starts from, and drawClosing ends the chain. Each section tests the room
 * left before it draws and goes through breakPage when there is too little, so a returned y may
 * belong to a later page.
 */
#include "pdf/AmountWords.h"
#include "pdf/DocumentPdfParts.h"
#include "pdf/UpiQr.h"
#include "format/Format.h"

#include <QJsonValue>

namespace qv::pdf {

// A missing key reaches toText as an undefined value. Keys are read as Latin-1, so they must be
// plain ASCII or Latin-1 literals.
QString field(const QJsonObject& o, const char* key)
{
    return toText(o.value(QLatin1String(key)));
}

void drawFrame(Canvas& canvas)
{
    // Spans 8 to 202 across and 8 to 289 down, which leaves 8 mm on each side of an A4 page of 210
    // by 297.
    canvas.rect(8, 8, 194, 281);
}

// Nothing is carried over to the new page: the caller must reset its own y and redraw a table
// header if it is inside a table.
void breakPage(Canvas& canvas)
{
    canvas.newPage();
    drawFrame(canvas);
}

// Columns must be in left to right order and adjoin. The box runs from the first left edge to the
// last right edge, and inside it just the left edge of each later column is drawn, so a gap
// between columns would not show.
void drawGridRow(Canvas& canvas, const QList<ItemColumn>& columns, double y, double h)
{
    // first() and last() must not be called on an empty list.
    if (columns.isEmpty())
        return;
    canvas.rect(columns.first().x, y, columns.last().right() - columns.first().x, h);
    // Starts at 1 because the box already draws the left edge of column 0.
    for (qsizetype i = 1; i < columns.size(); ++i)
        canvas.line(columns[i].x, y, columns[i].x, y + h);
}

// The header is 7 mm high; drawItemRows relies on that when it draws one at 18 and resumes its
// rows at 25.
void drawTableHeader(Canvas& canvas, const DrawnDocument& doc, double y)
{
    drawGridRow(canvas, doc.columns, y, 7);
    const TextStyle style{true, doc.custom.isEmpty() ? 7.4 : 6.6};
    for (const auto& col : doc.columns) {
        const QString label = truncateText(col.heading, style, col.width - 2);
        if (col.kind == ColumnKind::Custom || col.kind == ColumnKind::Discount)
            canvas.text(col.x + col.width / 2, y + 4.8, label, style, Align::Centre);
        else
            canvas.text(col.x + 1.5, y + 4.8, label, style);
    }
}

namespace {

// Any type other than "amount", an empty one included, counts as a percentage: a discount of 5
// goes through formatAmount for "amount" and through percentText otherwise.
QString discountText(const PreparedLine& line)
{
    if (line.discount == 0)
        return QStringLiteral("-");
    if (line.discountType == QLatin1String("amount"))
        return formatAmount(line.discount);
    return percentText(line.discount);
}

// `details` must already be wrapped to the Item column and `rh` worked out from their number, as
// drawItemRows does; nothing here checks that the text fits the row.
void drawItemRow(Canvas& canvas, const DrawnDocument& doc, const PreparedLine& line, int position,
    const QStringList& details, double cursor, double rh)
{
    drawGridRow(canvas, doc.columns, cursor, rh);
    const double base = cursor + 5;
    const TextStyle cell{false, 7.2};
    for (const auto& col : doc.columns) {
        const double right = col.right() - 1.5;
        switch (col.kind) {
        case ColumnKind::Index:
            canvas.text(col.x + 2, base, QString::number(position), {false, 7.4});
            break;
        case ColumnKind::Item:
            canvas.text(col.x + 2, base, truncateText(line.title, {true, 7.2}, col.width - 3), {true, 7.2});
            canvas.lines(col.x + 2, cursor + 8.7, details, {false, 7});
            break;
        case ColumnKind::HsnSac:
            canvas.text(col.x + 1.5, base, line.hsnSac.isEmpty() ? QStringLiteral("-") : line.hsnSac, cell);
            break;
        case ColumnKind::Custom:
            canvas.text(col.x + col.width / 2, base, truncateText(line.customValue(col.key), {false, 7}, col.width - 2),
                {false, 7}, Align::Centre);
            break;
        case ColumnKind::Rate:
            // With a discount the undiscounted price is shown, if there is one. For mrp 120 and
            // rate 100, a discount of 10 prints 120 and no discount prints 100; a discount with
            // mrp 0 falls back to the rate.
            canvas.text(right, base, formatAmount(line.discount > 0 && line.mrp != 0 ? line.mrp : line.rate), cell, Align::Right);
            break;
        case ColumnKind::Discount:
            canvas.text(col.x + col.width / 2, base, discountText(line), cell, Align::Centre);
            break;
        case ColumnKind::Quantity:
            canvas.text(right, base, formatWholeNumber(line.quantity) + QLatin1Char(' ') + line.unit, cell, Align::Right);
            break;
        case ColumnKind::TaxableValue:
            canvas.text(right, base, formatAmount(line.taxableValue), cell, Align::Right);
            break;
        case ColumnKind::TaxAmount: {
            QString tax = formatAmount(line.taxAmount);
            // A zero rate prints the amount alone, without an empty-looking "(0%)" style suffix.
            if (line.taxRate != 0)
                tax += QStringLiteral(" (") + percentText(line.taxRate) + QLatin1Char(')');
            canvas.text(right, base, tax, cell, Align::Right);
            break;
        }
        case ColumnKind::Amount:
            canvas.text(right, base, formatAmount(line.amount), {true, 7.2}, Align::Right);
            break;
        }
    }
}

} // namespace

double drawItemRows(Canvas& canvas, const DrawnDocument& doc, double cursor)
{
    if (doc.lines.isEmpty()) {
        // One box across the table: column lines would cut through the text.
        canvas.rect(page::left, cursor, page::contentWidth, 10);
        canvas.text(12, cursor + 6, QStringLiteral("No line items"), {false, 8.5});
        return cursor + 10;
    }
    // Wrapping needs the Item column's width before any row is drawn, so the columns must include
    // one; otherwise the wrap width below would be 0 - 3.
    double itemWidth = 0;
    for (const auto& col : doc.columns) {
        if (col.kind == ColumnKind::Item)
            itemWidth = col.width;
    }
    int position = 0;
    for (const auto& line : doc.lines) {
        ++position;
        const QString detailText = line.detailLines.join(QLatin1Char('\n'));
        // Empty detail text skips wrapText, so the row height is worked out from zero detail
        // lines.
        const QStringList details = detailText.isEmpty() ? QStringList() : wrapText(detailText, {false, 7}, itemWidth - 3);
        const double rh = itemRowHeight(int(details.size()));
        // A row is never split: if its full height would pass the limit, the whole row moves to
        // the next page.
        if (cursor + rh > page::rowLimit) {
            breakPage(canvas);
            // The header takes 18 to 25, hence the new cursor.
            drawTableHeader(canvas, doc, 18);
            cursor = 25;
        }
        drawItemRow(canvas, doc, line, position, details, cursor, rh);
        cursor += rh;
    }
    return cursor;
}

namespace {

// Count bar, totals box and words bar; returns y after them.
double drawTotalsBox(Canvas& canvas, const DrawnDocument& doc, double y)
{
    const auto& t = doc.totals;
    const bool tax = doc.texts.taxLayout;
    // The tax layout adds the CGST and SGST lines at 6 mm each, so 22 becomes 34. drawSummary
    // repeats these two heights in its own room check, and both places must change together.
    const double tb = tax ? 34 : 22;
    canvas.rect(8, y, 194, 8);
    canvas.text(12, y + 5.5,
        QStringLiteral("Total Items / Qty : %1 / %2").arg(doc.lines.size()).arg(formatWholeNumber(t.totalQuantity)), {false, 9});
    if (t.savings > 0)
        canvas.text(198, y + 5.5, QStringLiteral("You saved INR ") + formatAmount(t.savings), {true, 9}, Align::Right);
    y += 8;

    canvas.rect(8, y, 194, tb);
    // The figures sit in the right-hand part, 134 to 202; the rest of the box stays blank.
    canvas.rect(134, y, 68, tb);
    const TextStyle small{true, 8.5};
    canvas.text(145, y + 6.5, tax ? QStringLiteral("Taxable Amount") : QStringLiteral("Subtotal"), small);
    canvas.text(198, y + 6.5, formatAmount(t.taxableAmount), small, Align::Right);
    const double roundOffY = tax ? 24.5 : 12.5;
    if (tax) {
        canvas.text(149, y + 12.5, QStringLiteral("CGST ") + t.cgstCaption, small);
        canvas.text(198, y + 12.5, formatAmount(t.cgstTotal), small, Align::Right);
        canvas.text(149, y + 18.5, QStringLiteral("SGST ") + t.sgstCaption, small);
        canvas.text(198, y + 18.5, formatAmount(t.sgstTotal), small, Align::Right);
    }
    canvas.text(149, y + roundOffY, QStringLiteral("Round Off"), small);
    canvas.text(198, y + roundOffY, formatAmount(t.roundOff), small, Align::Right);
    const double totalY = tax ? 32 : 20;
    canvas.text(153, y + totalY, QStringLiteral("Total"), {true, 12});
    canvas.text(198, y + totalY, formatAmount(t.total), {true, 12}, Align::Right);
    y += tb;

    canvas.rect(8, y, 194, 8);
    canvas.text(11, y + 5.5, QStringLiteral("Total amount (in words): ") + amountInWords(t.total), {false, 9});
    y += 8;

    return y;
}

// The tax breakdown by rate, its total row and the payable bar; returns y after them.
double drawTaxBreakdown(Canvas& canvas, const DrawnDocument& doc, double y)
{
    const auto& t = doc.totals;
    // Serves as geometry alone: drawGridRow looks at positions and widths, so the kinds may repeat
    // and the headings stay empty. Each x is the previous x plus its width, from 8 + 46 = 54 up to
    // 174 + 28 = 202, the frame's right edge.
    static const QList<ItemColumn> breakdown{
        {ColumnKind::HsnSac, {}, {}, 8, 46}, {ColumnKind::TaxableValue, {}, {}, 54, 28}, {ColumnKind::Rate, {}, {}, 82, 22},
        {ColumnKind::TaxAmount, {}, {}, 104, 24}, {ColumnKind::Rate, {}, {}, 128, 24}, {ColumnKind::TaxAmount, {}, {}, 152, 22},
        {ColumnKind::Amount, {}, {}, 174, 28}};
    drawGridRow(canvas, breakdown, y, 12);
    // Halves the 12 mm header from 82 to 174 only, giving the central and state tax columns a
    // caption above Rate and Amount while the outer columns keep one tall cell.
    canvas.line(82, y + 6, 174, y + 6);
    const TextStyle head{true, 7.5};
    canvas.text(9.5, y + 4.2, QStringLiteral("HSN/SAC"), head);
    canvas.text(55.5, y + 4.2, QStringLiteral("Taxable Value"), head);
    canvas.text(94, y + 4.2, QStringLiteral("Central Tax"), head, Align::Centre);
    canvas.text(140, y + 4.2, QStringLiteral("State/UT Tax"), head, Align::Centre);
    canvas.text(188, y + 4.2, QStringLiteral("Total Tax Amount"), head, Align::Centre);
    canvas.text(93, y + 10.2, QStringLiteral("Rate"), head, Align::Centre);
    canvas.text(116, y + 10.2, QStringLiteral("Amount"), head, Align::Centre);
    canvas.text(139, y + 10.2, QStringLiteral("Rate"), head, Align::Centre);
    canvas.text(163, y + 10.2, QStringLiteral("Amount"), head, Align::Centre);
    y += 12;

    const TextStyle cell{false, 7.5};
    for (const auto& g : t.groups) {
        drawGridRow(canvas, breakdown, y, 7);
        const double b = y + 4.8;
        canvas.text(9.5, b, g.hsnSac, cell);
        // Right-aligned figures end 1.5 mm inside their column, here 82 - 1.5 = 80.5. These
        // positions are written out by hand and must follow any change to the column list.
        canvas.text(80.5, b, formatAmount(g.taxableValue), cell, Align::Right);
        canvas.text(102.5, b, percentText(g.cgstRate), cell, Align::Right);
        canvas.text(126.5, b, formatAmount(g.cgstAmount), cell, Align::Right);
        canvas.text(150.5, b, percentText(g.sgstRate), cell, Align::Right);
        canvas.text(172.5, b, formatAmount(g.sgstAmount), cell, Align::Right);
        canvas.text(200.5, b, formatAmount(g.taxAmount), cell, Align::Right);
        y += 7;
    }
    drawGridRow(canvas, breakdown, y, 7);
    const TextStyle bold{true, 7.5};
    // The sums come from the document totals and are not added up from the rows above; the two
    // rate cells stay blank.
    canvas.text(52.5, y + 4.8, QStringLiteral("TOTAL"), bold, Align::Right);
    canvas.text(80.5, y + 4.8, formatAmount(t.taxableAmount), bold, Align::Right);
    canvas.text(126.5, y + 4.8, formatAmount(t.cgstTotal), bold, Align::Right);
    canvas.text(172.5, y + 4.8, formatAmount(t.sgstTotal), bold, Align::Right);
    canvas.text(200.5, y + 4.8, formatAmount(t.taxTotal), bold, Align::Right);
    y += 7;

    canvas.rect(8, y, 194, 7);
    canvas.text(156, y + 4.8, QStringLiteral("Amount Payable:"), {true, 8.5}, Align::Right);
    canvas.text(198, y + 4.8, formatAmount(t.total), {true, 8.5}, Align::Right);
    return y + 9;
}

} // namespace

double drawSummary(Canvas& canvas, const DrawnDocument& doc, double y)
{
    const auto& t = doc.totals;
    const bool tax = doc.texts.taxLayout;
    const double tb = tax ? 34 : 22;
    // Count bar, totals, words and the received bar or the breakdown with the payable bar, to its last line.
    const double summaryHeight = 8 + tb + 8 + (tax ? 12 + 7 * double(t.groups.size()) + 7 + 7 : 7);
    // Keeps the summary in one piece. With tax and two groups it needs 8 + 34 + 8 + 12 + 14 + 7 +
    // 7 = 90 mm, without tax 8 + 22 + 8 + 7 = 45. It also moves when y is already past the row
    // limit, even if it would still fit the frame.
    if (y > page::rowLimit || y + summaryHeight > page::frameBottom) {
        breakPage(canvas);
        y = 18;
    }

    y = drawTotalsBox(canvas, doc, y);
    if (!tax) {
        canvas.rect(8, y, 194, 7);
        canvas.text(156, y + 4.8, QStringLiteral("Amount Received:"), {false, 8.5}, Align::Right);
        canvas.text(198, y + 4.8, formatAmount(t.total), {false, 8.5}, Align::Right);
        // The bar is 7 mm high and 2 mm of space follow, the same gap that drawTaxBreakdown
        // leaves.
        return y + 9;
    }

    return drawTaxBreakdown(canvas, doc, y);
}

namespace {

// The QR code in a 24 mm square at the right of the bank details, "Scan to pay (UPI)" under it.
void drawUpiQr(Canvas& canvas, const QrModules& qr, double bandTop)
{
    const double side = 24;
    const double x = 112;
    const double top = bandTop + 2.5;
    // The size must not be zero; drawClosing checks it before calling. A code of 25 modules gives
    // squares of 24 / 25 = 0.96 mm.
    const double module = side / qr.size;
    QList<QRectF> boxes;
    for (int row = 0; row < qr.size; ++row)
        for (int col = 0; col < qr.size; ++col)
            if (qr.isDark(col, row))
                boxes << QRectF(x + col * module, top + row * module, module, module);
    canvas.fillRects(boxes, Qt::black);
    canvas.text(x + side / 2, top + side + 3.2, QStringLiteral("Scan to pay (UPI)"), {false, 7}, Align::Centre);
}

} // namespace

// The band is 34 mm high and is not split: if it would pass the band limit, it starts on a new
// page at 18.
void drawClosing(Canvas& canvas, const DrawnDocument& doc, double y)
{
    if (y + 34 > page::bandLimit) {
        breakPage(canvas);
        y = 18;
    }
    canvas.rect(8, y, 194, 34);
    canvas.line(140, y, 140, y + 34);
    const TextStyle label{false, 8.5};
    canvas.text(10, y + 6, QStringLiteral("Bank Details:"), {true, 8.5});
    const std::pair<const char*, QString> rows[] = {
        {"Account Name:", doc.bank.accountName},
        {"Bank:", doc.bank.bankName},
        {"Account #:", doc.bank.accountNumber},
        {"IFSC Code:", doc.bank.ifscCode},
        {"Branch:", doc.bank.branchName},
    };
    // A size of zero stands for "no code" below: it selects the wider text column and skips the
    // drawing.
    const QrModules qr = doc.upiUri.isEmpty() ? QrModules{} : encodeQr(doc.upiUri);
    double rowY = y + 12;
    for (const auto& [name, value] : rows) {
        canvas.text(10, rowY, QString::fromLatin1(name), label);
        // Values start at 44. With a code they may reach 44 + 64 = 108, short of the code at 112;
        // without one 44 + 92 = 136, short of the dividing line at 140.
        canvas.text(44, rowY, truncateText(value, label, qr.size ? 64 : 92), label);
        rowY += 5;
    }
    if (qr.size)
        drawUpiQr(canvas, qr, y);
    canvas.text(196, y + 6, QStringLiteral("For ") + doc.signatoryCompanyName, {false, 9}, Align::Right);
    if (!doc.signature.trimmed().isEmpty())
        canvas.image(doc.signature, 170, y + 8, 24, 14);
    canvas.text(196, y + 30, QStringLiteral("Authorized Signatory"), {false, 9}, Align::Right);
    // The 34 mm of the band and 4 mm of space above the notes heading.
    y += 38;

    // Notes begin only if the band ended above the notes limit; once begun, they may run over
    // several pages.
    if (doc.notes.trimmed().isEmpty() || y >= page::notesLimit)
        return;
    canvas.text(8, y, QStringLiteral("Notes"), {true, 10});
    const TextStyle notesStyle{false, 9};
    const QStringList lines = wrapText(doc.notes, notesStyle, page::contentWidth - 60);
    // Notes longer than the room left continue on a new page rather than run off this one.
    double baseline = y + 5;
    for (const QString& line : lines) {
        // Tested per line, with 2 mm kept below the baseline so that descenders stay off the
        // frame. The "Notes" heading is not repeated.
        if (baseline > page::frameBottom - 2) {
            breakPage(canvas);
            baseline = 18;
        }
        canvas.text(8, baseline, line, notesStyle);
        baseline += lineHeight(notesStyle.size);
    }
}

} // namespace qv::pdf
