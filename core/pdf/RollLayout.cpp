/*
 * Lays a billing document out as one narrow column on a roll and reports the length it used. A
 * column object carries the canvas, the roll's measures and a cursor y; each section draws at the
 * cursor and moves it down, so the order of the calls is the order on paper. The cursor moves by
 * text and image measures alone, never by what the canvas does, so a run on a canvas that draws
 * nothing gives the same length as the real one. No page break is made anywhere. The two specs at
 * the end hold what differs between the paper widths.
 */
#include "pdf/RollLayout.h"

#include "pdf/AmountWords.h"
#include "pdf/UpiQr.h"
#include "format/Format.h"
#include "gst/Engine.h"
#include "gst/States.h"

#include <QImage>

#include <cmath>

namespace qv::pdf {

namespace {

constexpr double kMmPerPt = 25.4 / 72;
// One dot of a 203 dpi print head: the QR code's modules are whole dots, so they print crisp.
constexpr double kDot = 25.4 / 203;
constexpr double kRule = 0.25; // two dots: no hairline vanishes on a thermal head
constexpr double kTop = 3;
constexpr double kBottom = 6; // feed past the tear bar


// A cursor down the column; each line advances it by its line height.
class Column {
public:
    Column(Canvas& canvas, const RollSpec& spec)
        : c(canvas), s(spec)
    {
    }

    double width() const { return s.right - s.left; }
    double mid() const { return (s.left + s.right) / 2; }

    // Returns the baseline for a line that starts at y, then moves y past that line, so it must be
    // called exactly once per printed line. At 8 pt the baseline lies 0.92 x 8 x 0.353 = 2.6 mm
    // below y: from y = 3 it is about 5.6.
    double nextBaseline(const TextStyle& style)
    {
        const double baseline = y + 0.92 * style.size * kMmPerPt;
        y += lineHeight(style.size);
        return baseline;
    }

    // Blank text takes no space at all, so callers can pass optional fields without a check.
    void centred(const QString& text, const TextStyle& style)
    {
        if (text.trimmed().isEmpty())
            return;
        for (const QString& line : wrapText(text.trimmed(), style, width()))
            c.text(mid(), nextBaseline(style), line, style, Align::Centre);
    }

    void left(const QString& text, const TextStyle& style, double indent = 0)
    {
        if (text.trimmed().isEmpty())
            return;
        for (const QString& line : wrapText(text.trimmed(), style, width() - indent))
            c.text(s.left + indent, nextBaseline(style), line, style);
    }

    // A text at the left and one at the right of the same line; the left one wraps in the room the
    // right one leaves, or both get lines of their own when the right one is too wide to share.
    void pair(const QString& leftText, const QString& rightText, const TextStyle& leftStyle, const TextStyle& rightStyle,
              double indent = 0)
    {
        // On the 80 mm roll the column is 71 mm wide and a third of it is 23.7. A right text of 40
        // mm leaves 71 - 40 - 2 = 29, so both share a line; one of 50 mm leaves 19, so they are
        // set one under the other.
        const double rightWidth = textWidth(rightText, rightStyle);
        const double room = width() - indent - rightWidth - 2;
        if (room < width() / 3) {
            left(leftText, leftStyle, indent);
            c.text(s.right, nextBaseline(rightStyle), rightText, rightStyle, Align::Right);
            return;
        }
        // The larger font decides the shared baseline, so that its letters do not reach into the
        // line above.
        const TextStyle& tallest = leftStyle.size >= rightStyle.size ? leftStyle : rightStyle;
        const QStringList lines = wrapText(leftText, leftStyle, room);
        const double baseline = nextBaseline(tallest);
        // value(0) gives an empty string when wrapping returned no lines, where an index would be
        // out of range.
        c.text(s.left + indent, baseline, lines.value(0), leftStyle);
        c.text(s.right, baseline, rightText, rightStyle, Align::Right);
        for (qsizetype i = 1; i < lines.size(); ++i)
            c.text(s.left + indent, nextBaseline(leftStyle), lines[i], leftStyle);
    }

    void rule()
    {
        // Takes 2.6 mm in all, with the line nearer to the text above than to the text below.
        y += 1.2;
        c.line(s.left, y, s.right, y, Qt::black, kRule);
        y += 1.4;
    }

    void gap(double mm) { y += mm; }

    // Both are references: the canvas and the spec must outlive the column.
    Canvas& c;
    const RollSpec& s;
    double y = kTop;
};

void drawLogo(Column& col, const QString& logo)
{
    if (logo.trimmed().isEmpty())
        return;
    // Decoded here only for its pixel size, as the canvas takes the data URL itself. A logo that
    // cannot be decoded leaves no gap.
    const QImage image = decodeDataUrlImage(logo);
    if (image.isNull() || image.width() <= 0 || image.height() <= 0)
        return;
    // The smaller ratio keeps the proportions inside the box. An image of 400 x 100 pixels in a
    // box of 44 x 16 mm gets min(0.11, 0.16) = 0.11 and becomes 44 x 11 mm.
    const double scale = std::min(col.s.logoWidth / image.width(), col.s.logoHeight / image.height());
    const double w = image.width() * scale;
    const double h = image.height() * scale;
    col.c.image(logo, col.mid() - w / 2, col.y, w, h);
    col.gap(h + 1.5);
}

void drawHeader(Column& col, const DrawnDocument& d)
{
    const RollSpec& s = col.s;
    drawLogo(col, d.logo);
    col.centred(d.bandCompanyName, {true, s.name});
    col.centred(field(d.company, "address"), {false, s.body});
    const QString gstin = field(d.company, "gstin").trimmed();
    if (d.sellerGstin && !gstin.isEmpty())
        col.centred(QStringLiteral("GSTIN: ") + gstin, {true, s.body});
    const QString phone = field(d.company, "phone").trimmed();
    if (!phone.isEmpty())
        col.centred(QStringLiteral("Ph: ") + phone, {false, s.body});
    col.rule();

    col.centred(d.texts.title, {true, s.title});
    if (!d.titleNote.isEmpty())
        col.centred(d.titleNote, {false, s.small});
    if (!d.copies.isEmpty())
        col.centred(d.texts.caption, {false, s.small});
    if (d.reprint)
        col.centred(QStringLiteral("DUPLICATE"), {true, s.body});
    col.gap(0.8);
    const TextStyle body{false, s.body};
    const QString number = d.texts.numberLabel + QLatin1Char(' ') + d.number;
    const QString date = QStringLiteral("Date: ") + d.date;
    // Tested before pair() is called, which would otherwise wrap a long number beside the date.
    // With 71 mm, a number of 45 and a date of 24 just fit with the 2 mm gap; a number of 46 puts
    // the date on its own line.
    if (textWidth(number, body) + 2 + textWidth(date, body) <= col.width()) {
        col.pair(number, date, body, body);
    } else {
        col.left(number, body);
        col.left(date, body);
    }
    // The row is recognised by the exact wording of its label, so a change to that label elsewhere
    // must be made here too.
    if (d.texts.taxLayout && d.texts.lowerLabel == QLatin1String("Place of Supply:")) {
        // Without a place named anywhere, the supply is within the seller's State.
        QString place = d.texts.lowerValue.trimmed();
        // A lone dash counts as no place. If the seller's State is not known either, the line is
        // left out.
        if (place.isEmpty() || place == QLatin1String("-")) {
            const QString seller = gst::sellerState(QJsonObject{{QStringLiteral("company"), d.company}});
            place = seller.isEmpty() ? QString() : gst::stateLabel(seller);
        }
        if (!place.isEmpty())
            col.left(d.texts.lowerLabel + QLatin1Char(' ') + place, body);
    }
    if (d.texts.taxLayout && d.totals.reverseCharge)
        col.left(QStringLiteral("Reverse Charge: Yes"), body);
    if (!d.customer.trimmed().isEmpty()) {
        col.left(QStringLiteral("Bill To: ") + d.customer, {true, s.body});
        if (!d.clientGstin.isEmpty())
            col.left(QStringLiteral("GSTIN: ") + d.clientGstin, body);
    }
}

QString lineDetail(const PreparedLine& line)
{
    QStringList parts;
    if (!line.hsnSac.isEmpty())
        parts << QStringLiteral("HSN ") + line.hsnSac;
    QString tax = QStringLiteral("GST ") + percentText(line.taxRate);
    // A zero rate is not marked as inclusive, since there is no tax within the price.
    if (line.taxInclusive && line.taxRate > 0)
        tax += QStringLiteral(" incl.");
    parts << tax;
    return parts.join(QStringLiteral("  "));
}

void drawLines(Column& col, const DrawnDocument& d)
{
    const RollSpec& s = col.s;
    col.rule();
    col.pair(QStringLiteral("Item"), QStringLiteral("Amount"), {true, s.small}, {true, s.small});
    col.rule();
    if (d.lines.isEmpty()) {
        col.left(QStringLiteral("No line items"), {false, s.body});
        return;
    }
    const TextStyle body{false, s.body};
    int position = 0;
    for (const PreparedLine& line : d.lines) {
        ++position;
        if (position > 1)
            col.gap(0.6);
        const QString number = QString::number(position) + QStringLiteral(". ");
        // The title's further lines, the quantity and the tax detail all start where the title
        // does, so the indent is measured from the number itself: "10. " pushes them further in
        // than "9. ".
        const double indent = textWidth(number, {true, s.body});
        const QStringList title = wrapText(line.title.isEmpty() ? QStringLiteral("-") : line.title, {true, s.body}, col.width() - indent);
        const double baseline = col.nextBaseline({true, s.body});
        col.c.text(s.left, baseline, number, {true, s.body});
        col.c.text(s.left + indent, baseline, title.value(0), {true, s.body});
        for (qsizetype i = 1; i < title.size(); ++i)
            col.c.text(s.left + indent, col.nextBaseline({true, s.body}), title[i], {true, s.body});
        col.pair(formatQuantity(line.quantity) + QLatin1Char(' ') + line.unit + QStringLiteral(" x ") + formatAmount(line.rate),
                 formatAmount(line.gross), body, body, indent);
        // Needs both a roll with room for the detail (the 80 mm spec) and a document that shows
        // tax.
        if (s.lineDetails && d.texts.taxLayout)
            col.left(lineDetail(line), {false, s.small}, indent);
    }
}

void drawTotals(Column& col, const DrawnDocument& d)
{
    const RollSpec& s = col.s;
    const auto& t = d.totals;
    col.rule();
    const TextStyle body{false, s.body};
    // The rows above the total come ready from totalsRows; the total follows separately because it
    // has a larger bold style.
    for (const TotalsRow& row : totalsRows(d))
        col.pair(row.label, formatAmount(row.value), body, body);
    col.gap(0.8);
    col.pair(QStringLiteral("Total"), formatAmount(t.total), {true, s.total}, {true, s.total});
    col.gap(0.6);
    // The first figure counts the lines, the second is the sum of their quantities.
    col.left(QStringLiteral("Items / Qty: %1 / %2").arg(d.lines.size()).arg(formatQuantity(t.totalQuantity)), {false, s.small});
    if (t.savings > 0)
        col.left(QStringLiteral("You saved INR ") + formatAmount(t.savings), {true, s.small});
    if (s.amountInWords)
        col.left(amountInWords(t.total), {false, s.small});
}

void drawUpi(Column& col, const DrawnDocument& d)
{
    if (d.upiUri.isEmpty())
        return;
    const QrModules qr = encodeQr(d.upiUri);
    // A link that gives no code drops the whole section, its rule and caption included.
    if (qr.size <= 0)
        return;
    // Rounds a module up to whole dots, so the code is never smaller than qrSide. For 33 modules
    // in 30 mm a module is 0.909 mm or 7.27 dots, which becomes 8 dots, and the side grows to
    // 33.03 mm. The 1e-9 stops a quotient that is whole but for floating-point error from gaining
    // a dot.
    const double module = std::ceil(col.s.qrSide / qr.size / kDot - 1e-9) * kDot;
    const double side = module * qr.size;
    // Moves the left edge to the nearest whole dot; otherwise each module edge would fall between
    // two dots.
    const double x = std::round((col.mid() - side / 2) / kDot) * kDot;
    col.rule();
    col.gap(2.5); // a quiet zone of about three modules above the code
    // Collected first and filled in a single call, so that neighbouring modules join without
    // seams. isDark takes the column before the row.
    QList<QRectF> boxes;
    for (int row = 0; row < qr.size; ++row)
        for (int c = 0; c < qr.size; ++c)
            if (qr.isDark(c, row))
                boxes << QRectF(x + c * module, col.y + row * module, module, module);
    col.c.fillRects(boxes, Qt::black);
    col.gap(side + 1.5);
    col.centred(QStringLiteral("Scan to pay (UPI)"), {false, col.s.small});
}

void drawFooter(Column& col, const DrawnDocument& d)
{
    col.rule();
    const QString notes = d.notes.trimmed();
    col.centred(notes.isEmpty() ? QStringLiteral("Thank you. Please visit again.") : notes, {false, col.s.small});
}

} // namespace

RollSpec roll80()
{
    // The printable column is 75.5 - 4.5 = 71 mm, just inside the head's 576 dots (72 mm). Named
    // initialisers must stay in the order in which the struct declares its fields.
    return {.width = 80, .left = 4.5, .right = 75.5, .body = 8, .small = 7, .name = 11, .title = 10, .total = 11,
            .lineDetails = true, .amountInWords = true, .qrSide = 30, .logoWidth = 44, .logoHeight = 16};
}

RollSpec roll58()
{
    // The column is 47 mm, within 384 dots (48 mm). Tax details and the amount in words are turned
    // off to suit the narrow roll.
    return {.width = 58, .left = 5.5, .right = 52.5, .body = 7.5, .small = 7, .name = 9.5, .title = 9, .total = 10,
            .lineDetails = false, .amountInWords = false, .qrSide = 25, .logoWidth = 32, .logoHeight = 12};
}

double drawRoll(Canvas& canvas, const DrawnDocument& doc, const RollSpec& spec)
{
    Column col(canvas, spec);
    drawHeader(col, doc);
    drawLines(col, doc);
    drawTotals(col, doc);
    drawUpi(col, doc);
    drawFooter(col, doc);
    // Rounded up to a whole millimetre so that the end is not cut: a cursor at 120.3 gives 126.3
    // with the bottom margin, and so 127.
    return std::ceil(col.y + kBottom);
}

} // namespace qv::pdf
