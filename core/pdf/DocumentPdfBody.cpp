/*
 * Draws the part of an A4 billing document below the customer band: the item table, the totals
 * with the HSN/SAC breakdown, and the closing band with bank details, signatory and notes. The
 * caller runs the table header, item rows, summary and closing in that order; the rows and the
 * summary each return the y at which the next part starts. Positions are in millimetres on the
 * page. Each part checks the room left before drawing and moves to a fresh framed page when it
 * does not fit. The same calls also run on a counting canvas to find the number of pages, so where
 * pages break must depend only on the document and y.
 */
#include "pdf/AmountWords.h"
#include "pdf/DocumentPdfParts.h"
#include "pdf/UpiQr.h"
#include "format/Format.h"
#include "gst/Engine.h"

#include <QJsonValue>

namespace qv::pdf {

QString field(const QJsonObject& o, const char* key)
{
    return toText(o.value(QLatin1String(key)));
}

void drawFrame(Canvas& canvas)
{
    // The frame spans x 8 to 202 and y 8 to 289, so the "Page N of M" mark at 294 falls below it.
    canvas.rect(8, 8, 194, 281);
}

// Height of one breakdown row. drawSummary reserves room with it and drawTaxBreakdown draws with
// it, so both must keep using this function or the reserved height no longer matches the drawing.
double breakdownRowHeight(const DrawnDocument& doc)
{
    return doc.compact ? 5.5 : 7;
}

// Only changes the page and redraws the frame. The caller's y still refers to the old page, so
// each caller resets it to 18, which leaves the strip above free for the continuation title drawn
// at 14.5.
void breakPage(Canvas& canvas)
{
    canvas.newPage();
    drawFrame(canvas);
}

// Draws one bordered row with a vertical line between neighbouring columns. The columns must be in
// order from left to right, because the outer box runs from the first one's x to the last one's
// right edge.
void drawGridRow(Canvas& canvas, const QList<ItemColumn>& columns, double y, double h)
{
    // first() and last() must not be called on an empty list.
    if (columns.isEmpty())
        return;
    canvas.rect(columns.first().x, y, columns.last().right() - columns.first().x, h);
    // Starts at 1 because the box already draws the left edge of the first column.
    for (qsizetype i = 1; i < columns.size(); ++i)
        canvas.line(columns[i].x, y, columns[i].x, y + h);
}

// The header is 7 high, and callers rely on that: rows start at y + 7 on the first page and at 25
// (18 + 7) after a page break.
void drawTableHeader(Canvas& canvas, const DrawnDocument& doc, double y)
{
    drawGridRow(canvas, doc.columns, y, 7);
    // Custom columns make the table more crowded, so the headings shrink from 7.4 to 6.6; anything
    // still too wide is truncated.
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

// Zero prints as a dash and the type "amount" as money. Any other type, including an empty one, is
// taken as a percentage.
QString discountText(const PreparedLine& line)
{
    if (line.discount == 0)
        return QStringLiteral("-");
    if (line.discountType == QLatin1String("amount"))
        return formatAmount(line.discount);
    return percentText(line.discount);
}

// The height rh must have been worked out from the same details list, since nothing here checks
// that the detail lines fit the row. The title and the other cells share the baseline at cursor +
// 5, and the details start below it at cursor + 8.7.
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
            // A discounted line shows its price before the discount, provided it has one: with mrp
            // 120, rate 100 and a discount of 5 the cell shows 120, but with mrp 0 or no discount
            // it shows 100.
            canvas.text(right, base, formatAmount(line.discount > 0 && line.mrp != 0 ? line.mrp : line.rate), cell, Align::Right);
            break;
        case ColumnKind::Discount:
            canvas.text(col.x + col.width / 2, base, discountText(line), cell, Align::Centre);
            break;
        case ColumnKind::Quantity:
            canvas.text(right, base, formatQuantity(line.quantity) + QLatin1Char(' ') + line.unit, cell, Align::Right);
            break;
        case ColumnKind::TaxableValue:
            canvas.text(right, base, formatAmount(line.taxableValue), cell, Align::Right);
            break;
        case ColumnKind::TaxAmount: {
            QString tax = formatAmount(line.taxAmount);
            // A zero rate gets no percentage after the amount.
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

// Draws the lines from cursor down, breaking pages as needed, and returns the y after the last
// row. That y may be on a later page than the one it started on.
double drawItemRows(Canvas& canvas, const DrawnDocument& doc, double cursor)
{
    if (doc.lines.isEmpty()) {
        // One box across the table: column lines would cut through the text.
        canvas.rect(page::left, cursor, page::contentWidth, 10);
        canvas.text(12, cursor + 6, QStringLiteral("No line items"), {false, 8.5});
        return cursor + 10;
    }
    // The details are wrapped to the Item column's width less 3, the same limit the title is
    // truncated to.
    double itemWidth = 0;
    for (const auto& col : doc.columns) {
        if (col.kind == ColumnKind::Item)
            itemWidth = col.width;
    }
    // Counts across page breaks, so the numbering carries on over the pages.
    int position = 0;
    for (const auto& line : doc.lines) {
        ++position;
        const QString detailText = line.detailLines.join(QLatin1Char('\n'));
        const QStringList details = detailText.isEmpty() ? QStringList() : wrapText(detailText, {false, 7}, itemWidth - 3);
        const double rh = itemRowHeight(int(details.size()), doc.compact);
        // A row that would cross the limit moves whole to the next page. The column headings are
        // repeated there at 18, and the rows resume under them at 25.
        if (cursor + rh > page::rowLimit) {
            breakPage(canvas);
            drawTableHeader(canvas, doc, 18);
            cursor = 25;
        }
        drawItemRow(canvas, doc, line, position, details, cursor, rh);
        cursor += rh;
    }
    return cursor;
}

// The single source of the rows above "Total": totalsBoxHeight counts them and drawTotalsBox
// prints them, so a row added here makes the box grow with it. An intra-State tax document has
// four rows, a discount adds two and reverse charge one more.
QList<TotalsRow> totalsRows(const DrawnDocument& doc)
{
    const auto& t = doc.totals;
    QList<TotalsRow> rows;
    if (!doc.texts.taxLayout) {
        if (t.discountOnTaxable > 0)
            rows << TotalsRow{QStringLiteral("Gross Amount"), t.grossTaxable} << TotalsRow{QStringLiteral("Discount"), -t.discountOnTaxable};
        rows << TotalsRow{QStringLiteral("Subtotal"), t.taxableAmount} << TotalsRow{QStringLiteral("Round Off"), t.roundOff};
        return rows;
    }
    if (t.discountOnTaxable > 0) {
        rows << TotalsRow{QStringLiteral("Gross Amount"), t.grossTaxable};
        rows << TotalsRow{QStringLiteral("Discount"), -t.discountOnTaxable};
    }
    rows << TotalsRow{QStringLiteral("Taxable Amount"), t.taxableAmount};
    if (t.interState()) {
        rows << TotalsRow{QStringLiteral("IGST ") + t.cgstCaption, t.igstTotal};
    } else {
        rows << TotalsRow{QStringLiteral("CGST ") + t.cgstCaption, t.cgstTotal};
        rows << TotalsRow{gst::stateTaxName(t.head) + QLatin1Char(' ') + t.sgstCaption, t.sgstTotal};
    }
    // The tax heads are still listed above, so this negative row takes the tax back out of what
    // the buyer pays the seller.
    if (t.reverseCharge)
        rows << TotalsRow{QStringLiteral("Tax payable by recipient"), -t.taxTotal};
    rows << TotalsRow{QStringLiteral("Round Off"), t.roundOff};
    return rows;
}

namespace {

// Rows 6 mm apart, 5 mm when a discount or reverse charge adds rows (or the page is tight), so the
// box grows little.
double totalsRowStep(const DrawnDocument& doc, qsizetype rows)
{
    // Taxable Amount, two tax heads and Round Off make four rows at 6 mm; with a discount there
    // are six, at 5 mm.
    return rows > 4 || doc.compact ? 5 : 6;
}

} // namespace

double totalsBoxHeight(const DrawnDocument& doc)
{
    const qsizetype rows = totalsRows(doc).size();
    // First baseline at 6.5, then the steps to the last row, 7.5 down to "Total" and 2 below it.
    // Four rows at 6 mm give 6.5 + 18 + 7.5 + 2 = 34; six rows at 5 mm give 41. drawTotalsBox uses
    // the same offsets, so change both together.
    return 6.5 + totalsRowStep(doc, rows) * double(rows - 1) + 7.5 + 2;
}

namespace {

} // namespace

// Notes start at 11 and wrap at 120, so they end by 131, clear of the totals box at 134.
// prepareDrawnDocument measures these same lines before it sets notesBesideTotals, so the check
// and the drawing agree on their height.
QStringList notesBesideTotalsLines(const DrawnDocument& doc)
{
    return wrapText(doc.notes.trimmed(), {false, 8.5}, 120);
}

namespace {

// Count bar, totals box and words bar; returns y after them.
double drawTotalsBox(Canvas& canvas, const DrawnDocument& doc, double y)
{
    const auto& t = doc.totals;
    const QList<TotalsRow> rows = totalsRows(doc);
    const double tb = totalsBoxHeight(doc);
    canvas.rect(8, y, 194, 8);
    canvas.text(12, y + 5.5,
        QStringLiteral("Total Items / Qty : %1 / %2").arg(doc.lines.size()).arg(formatQuantity(t.totalQuantity)), {false, 9});
    if (t.savings > 0)
        canvas.text(198, y + 5.5, QStringLiteral("You saved INR ") + formatAmount(t.savings), {true, 9}, Align::Right);
    y += 8;

    canvas.rect(8, y, 194, tb);
    canvas.rect(134, y, 68, tb);
    if (doc.notesBesideTotals) {
        canvas.text(11, y + 5.5, QStringLiteral("Notes"), {true, 9});
        canvas.lines(11, y + 10.5, notesBesideTotalsLines(doc), {false, 8.5});
    }
    const TextStyle small{true, 8.5};
    double rowY = y + 6.5;
    for (qsizetype i = 0; i < rows.size(); ++i) {
        // The first row and "Taxable Amount" start at 145, the heads under them at 149; a long
        // label starts at the box's left edge.
        const QString& label = rows[i].label;
        const bool first = i == 0 || label == QLatin1String("Taxable Amount") || label == QLatin1String("Subtotal");
        // "Tax payable by recipient" has 24 characters and starts at 136.5, which leaves room for
        // its right-aligned amount.
        const double x = label.size() > 16 ? 136.5 : first ? 145 : 149;
        canvas.text(x, rowY, label, small);
        canvas.text(198, rowY, formatAmount(rows[i].value), small, Align::Right);
        rowY += totalsRowStep(doc, rows.size());
    }
    // The loop leaves rowY one step past the last row, so that step is taken back first. With four
    // rows the last baseline is at 24.5 and "Total" at 32, 2 above the bottom of the 34 mm box.
    const double totalY = rowY - totalsRowStep(doc, rows.size()) + 7.5;
    canvas.text(153, totalY, QStringLiteral("Total"), {true, 12});
    canvas.text(198, totalY, formatAmount(t.total), {true, 12}, Align::Right);
    y += tb;

    canvas.rect(8, y, 194, 8);
    canvas.text(11, y + 5.5, QStringLiteral("Total amount (in words): ") + amountInWords(t.total), {false, 9});
    y += 8;

    return y;
}

// The HSN/SAC summary, its total row and the payable bar; returns y after them. An inter-State
// document has one integrated tax instead of the central and state halves.
double drawTaxBreakdown(Canvas& canvas, const DrawnDocument& doc, double y)
{
    const auto& t = doc.totals;
    const bool igst = t.interState();
    // Only x and width matter here, as drawGridRow ignores the kinds. Each list must run without
    // gaps from 8 to 202, and the fixed text positions below follow these edges, so moving a
    // column means moving its texts too.
    static const QList<ItemColumn> halves{
        {ColumnKind::HsnSac, {}, {}, 8, 46}, {ColumnKind::TaxableValue, {}, {}, 54, 28}, {ColumnKind::Rate, {}, {}, 82, 22},
        {ColumnKind::TaxAmount, {}, {}, 104, 24}, {ColumnKind::Rate, {}, {}, 128, 24}, {ColumnKind::TaxAmount, {}, {}, 152, 22},
        {ColumnKind::Amount, {}, {}, 174, 28}};
    static const QList<ItemColumn> integrated{
        {ColumnKind::HsnSac, {}, {}, 8, 46}, {ColumnKind::TaxableValue, {}, {}, 54, 28}, {ColumnKind::Rate, {}, {}, 82, 46},
        {ColumnKind::TaxAmount, {}, {}, 128, 46}, {ColumnKind::Amount, {}, {}, 174, 28}};
    const QList<ItemColumn>& breakdown = igst ? integrated : halves;
    drawGridRow(canvas, breakdown, y, 12);
    // Splits the heading in two levels over the tax columns only, from 82 to 174.
    canvas.line(82, y + 6, 174, y + 6);
    const TextStyle head{true, 7.5};
    canvas.text(9.5, y + 4.2, QStringLiteral("HSN/SAC"), head);
    canvas.text(55.5, y + 4.2, QStringLiteral("Taxable Value"), head);
    canvas.text(188, y + 4.2, QStringLiteral("Total Tax Amount"), head, Align::Centre);
    if (igst) {
        canvas.text(128, y + 4.2, QStringLiteral("Integrated Tax"), head, Align::Centre);
        canvas.text(105, y + 10.2, QStringLiteral("Rate"), head, Align::Centre);
        canvas.text(151, y + 10.2, QStringLiteral("Amount"), head, Align::Centre);
    } else {
        canvas.text(94, y + 4.2, QStringLiteral("Central Tax"), head, Align::Centre);
        canvas.text(140, y + 4.2, QStringLiteral("State/UT Tax"), head, Align::Centre);
        canvas.text(93, y + 10.2, QStringLiteral("Rate"), head, Align::Centre);
        canvas.text(116, y + 10.2, QStringLiteral("Amount"), head, Align::Centre);
        canvas.text(139, y + 10.2, QStringLiteral("Rate"), head, Align::Centre);
        canvas.text(163, y + 10.2, QStringLiteral("Amount"), head, Align::Centre);
    }
    y += 12;

    const TextStyle cell{false, 7.5};
    const double rowH = breakdownRowHeight(doc);
    // A compact row is 5.5 high, so lift is 1.5 and the baseline drops from 4.8 to 3.3 below the
    // row's top. Either way it stays 2.2 above the bottom line.
    const double lift = 7 - rowH; // baselines keep their distance from the row's bottom
    for (const auto& g : t.groups) {
        drawGridRow(canvas, breakdown, y, rowH);
        const double b = y + 4.8 - lift;
        canvas.text(9.5, b, g.hsnSac, cell);
        canvas.text(80.5, b, formatAmount(g.taxableValue), cell, Align::Right);
        if (igst) {
            canvas.text(126.5, b, percentText(g.taxRate), cell, Align::Right);
            canvas.text(172.5, b, formatAmount(g.igstAmount), cell, Align::Right);
        } else {
            canvas.text(102.5, b, percentText(g.cgstRate), cell, Align::Right);
            canvas.text(126.5, b, formatAmount(g.cgstAmount), cell, Align::Right);
            canvas.text(150.5, b, percentText(g.sgstRate), cell, Align::Right);
            canvas.text(172.5, b, formatAmount(g.sgstAmount), cell, Align::Right);
        }
        canvas.text(200.5, b, formatAmount(g.taxAmount), cell, Align::Right);
        y += rowH;
    }
    drawGridRow(canvas, breakdown, y, rowH);
    // Moves y up by lift so that the fixed offsets below suit both heights: in compact mode, -1.5
    // and then +7 advance by exactly the 5.5 of the total row.
    y -= lift;
    const TextStyle bold{true, 7.5};
    canvas.text(52.5, y + 4.8, QStringLiteral("TOTAL"), bold, Align::Right);
    canvas.text(80.5, y + 4.8, formatAmount(t.taxableAmount), bold, Align::Right);
    if (igst) {
        canvas.text(172.5, y + 4.8, formatAmount(t.igstTotal), bold, Align::Right);
    } else {
        canvas.text(126.5, y + 4.8, formatAmount(t.cgstTotal), bold, Align::Right);
        canvas.text(172.5, y + 4.8, formatAmount(t.sgstTotal), bold, Align::Right);
    }
    canvas.text(200.5, y + 4.8, formatAmount(t.taxTotal), bold, Align::Right);
    y += 7;

    canvas.rect(8, y, 194, 7);
    canvas.text(156, y + 4.8, QStringLiteral("Amount Payable:"), {true, 8.5}, Align::Right);
    canvas.text(198, y + 4.8, formatAmount(t.total), {true, 8.5}, Align::Right);
    // The bar is 7 high; the other 2 are a gap before the closing band.
    return y + 9;
}

} // namespace

double drawSummary(Canvas& canvas, const DrawnDocument& doc, double y)
{
    const auto& t = doc.totals;
    const bool tax = doc.texts.taxLayout;
    const double tb = totalsBoxHeight(doc);
    // Count bar, totals, words and the received bar or the breakdown with the payable bar, to its last line.
    const double summaryHeight = 8 + tb + 8 + (tax ? 12 + breakdownRowHeight(doc) * double(t.groups.size() + 1) + 7 : 7);
    // The block moves to a new page whole instead of being split. With four totals rows and two
    // HSN/SAC groups at normal spacing it needs 8 + 34 + 8 + 12 + 21 + 7 = 90 mm. The height must
    // be kept in step with what drawTotalsBox and drawTaxBreakdown draw.
    if (y > page::rowLimit || y + summaryHeight > page::frameBottom) {
        breakPage(canvas);
        y = 18;
    }

    y = drawTotalsBox(canvas, doc, y);
    // A bill of supply also comes this way, because applyRegistration turns its tax layout off; it
    // still asks for payment, hence the different label.
    if (!tax) {
        canvas.rect(8, y, 194, 7);
        canvas.text(156, y + 4.8, t.billOfSupply ? QStringLiteral("Amount Payable:") : QStringLiteral("Amount Received:"), {false, 8.5}, Align::Right);
        canvas.text(198, y + 4.8, formatAmount(t.total), {false, 8.5}, Align::Right);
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
    // Divides by the size, so the caller must not pass an empty code. A code 25 modules wide gets
    // modules of 0.96 mm.
    const double module = side / qr.size;
    QList<QRectF> boxes;
    for (int row = 0; row < qr.size; ++row)
        for (int col = 0; col < qr.size; ++col)
            if (qr.isDark(col, row))
                boxes << QRectF(x + col * module, top + row * module, module, module);
    // The dark modules are gathered first and filled in a single call.
    canvas.fillRects(boxes, Qt::black);
    canvas.text(x + side / 2, top + side + 3.2, QStringLiteral("Scan to pay (UPI)"), {false, 7}, Align::Centre);
}

} // namespace

// The last part of a copy, so it returns no y. The band is kept in one piece, while the notes
// under it may run over several pages.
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
    // Without a payment URI the size stays zero, which serves below as the sign that there is no
    // code to draw.
    const QrModules qr = doc.upiUri.isEmpty() ? QrModules{} : encodeQr(doc.upiUri);
    double rowY = y + 12;
    for (const auto& [name, value] : rows) {
        canvas.text(10, rowY, QString::fromLatin1(name), label);
        // With a code the values may reach 44 + 64 = 108, short of the code at 112; without one
        // they may reach 136, short of the divider at 140.
        canvas.text(44, rowY, truncateText(value, label, qr.size ? 64 : 92), label);
        rowY += 5;
    }
    if (qr.size)
        drawUpiQr(canvas, qr, y);
    canvas.text(196, y + 6, QStringLiteral("For ") + doc.signatoryCompanyName, {false, 9}, Align::Right);
    if (!doc.signature.trimmed().isEmpty())
        canvas.image(doc.signature, 170, y + 8, 24, 14);
    canvas.text(196, y + 30, QStringLiteral("Authorized Signatory"), {false, 9}, Align::Right);
    y += 38;

    // Notes placed beside the totals were already drawn by drawTotalsBox and would otherwise
    // appear twice.
    if (doc.notes.trimmed().isEmpty() || doc.notesBesideTotals)
        return;
    if (y >= page::notesLimit) {
        // No room left under the band: the notes go on a page of their own rather than be lost.
        breakPage(canvas);
        y = 18;
    }
    canvas.text(8, y, QStringLiteral("Notes"), {true, 10});
    const TextStyle notesStyle{false, 9};
    const QStringList lines = wrapText(doc.notes, notesStyle, page::contentWidth - 60);
    // Notes longer than the room left continue on a new page rather than run off this one.
    double baseline = y + 5;
    for (const QString& line : lines) {
        // Checked before each line, so the text stops 2 mm above the frame's bottom edge and
        // resumes at 18 on the new page, without repeating the "Notes" heading.
        if (baseline > page::frameBottom - 2) {
            breakPage(canvas);
            baseline = 18;
        }
        canvas.text(8, baseline, line, notesStyle);
        baseline += lineHeight(notesStyle.size);
    }
}

} // namespace qv::pdf
