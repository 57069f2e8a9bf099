/*
 * Draws a party's ledger for a period as a PDF: a heading, four summary cards, the table of
 * entries and a closing line. The heading and cards have fixed places on the first page. From
 * there a y position is handed along: the table starts at a given y, breaks pages by itself and
 * returns where it ended, and the closing line goes on from that point. Amounts are shown as the
 * ledger gives them, so balances are not recomputed. The wording of the closing balance is a
 * separate function that can be used outside the PDF.
 */
#include "pdf/StatementPdf.h"

#include "format/Format.h"
#include "pdf/DocumentPdf.h"
#include "pdf/PdfCanvas.h"
#include "pdf/ReportStyle.h"

#include <QJsonArray>
#include <QPainter>

#include <cmath>

namespace qv {

using namespace pdf;
using namespace pdf::report;

namespace {

constexpr double kRowHeight = 9;

const QColor kDue(185, 59, 59);
const QColor kSettled(10, 122, 72);

// An invalid date gives an empty string, so an entry whose date cannot be parsed shows a blank
// cell.
QString day(const QDate& d) { return d.isValid() ? formatDateIN(QDateTime(d, QTime(12, 0))) : QString(); }

QString money(const QJsonValue& v) { return formatRupees(v); }

// Debits and credits show "-" when zero, as the ledger on screen does.
QString moneyOrDash(const QJsonValue& v) { return toNumber(v) == 0 ? QStringLiteral("-") : formatRupees(v); }

// For a right-aligned column x is the right edge of its text, otherwise the left edge.
struct Column {
    double x;
    const char* label;
    bool right;
};
// The entry rows repeat these x values as plain numbers, so a column must be moved in both places.
constexpr Column kColumns[] = {{16, "Date", false},    {38, "Particulars", false}, {104, "Reference", false},
                               {146, "Debit", true},   {170, "Credit", true},      {194, "Balance", true}};

// Draws a band 8 mm high but does not move the caller's y; each caller adds the 8 itself.
void drawHeader(Canvas& c, double y)
{
    c.fillRect(kLeft, y, kWidth, 8, kHeaderFill);
    c.setTextColour(kHeaderInk);
    for (const Column& col : kColumns)
        c.text(col.x, y + 5.5, QLatin1String(col.label), kBoldCell, col.right ? Align::Right : Align::Left);
}

void drawHeading(Canvas& c, const StatementHeading& h)
{
    c.setTextColour(kInk);
    c.text(kLeft, 18, QStringLiteral("Statement of Account"), {true, 18});
    c.setTextColour(kMuted);
    c.text(kLeft, 25, QStringLiteral("%1 to %2").arg(day(h.from), day(h.to)), {false, 10});
    c.text(kRight, 18, day(h.today), {false, 10}, Align::Right);
    c.setTextColour(kInk);
    // Cut to 90 mm, so that a long name running left from 196 stops at 106. A name of spaces only
    // counts as missing.
    c.text(kRight, 25, truncateText(h.business.trimmed().isEmpty() ? QStringLiteral("Business") : h.business, {true, 10}, 90), {true, 10}, Align::Right);
    c.setTextColour(kMuted);
    c.text(kRight, 31, truncateText(h.businessContact, {false, 10}, 90), {false, 10}, Align::Right);
    c.setTextColour(kLabel);
    c.text(kLeft, 34, QStringLiteral("Account of"), {false, 8});
    c.setTextColour(kInk);
    c.text(kLeft, 40, truncateText(h.party, {true, 12}, 110), {true, 12});
}

void drawCards(Canvas& c, const QJsonObject& summary)
{
    // Cards are 44 mm wide with gaps of 2: the first ends at 58, the next starts at 60, and the
    // last ends at 152 + 44 = 196, the right margin.
    const struct {
        double x;
        QString label;
        QString value;
    } cards[] = {{14, QStringLiteral("Opening Balance"), money(summary.value(QLatin1String("openingBalance")))},
                 {60, QStringLiteral("Total Debit"), money(summary.value(QLatin1String("debitTotal")))},
                 {106, QStringLiteral("Total Credit"), money(summary.value(QLatin1String("creditTotal")))},
                 {152, QStringLiteral("Closing Balance"), money(summary.value(QLatin1String("closingBalance")))}};
    for (const auto& card : cards) {
        c.roundedRect(card.x, 46, 44, 18, 3, kCardBorder, kCardFill);
        c.setTextColour(kLabel);
        c.text(card.x + 4, 52, card.label, {false, 8});
        TextStyle value{true, 11};
        // The value has 36 mm, the card less 4 on each side. The font shrinks from 11 in half
        // points and stops at 7, even if the text is still wider.
        while (value.size > 7 && textWidth(card.value, value) > 36)
            value.size -= 0.5;
        c.setTextColour(kInk);
        c.text(card.x + 4, 59.5, card.value, value);
    }
}

// The entries from y; returns y under the last row.
double drawEntries(Canvas& c, const QJsonArray& entries, double y)
{
    drawHeader(c, y);
    y += 8;
    if (entries.isEmpty()) {
        c.setTextColour(kLabel);
        c.text(16, y + 7, QStringLiteral("No entries in this period."), kCell);
        return y + 14;
    }
    for (const QJsonValue& v : entries) {
        const QJsonObject e = v.toObject();
        // Starting at 38, the text ends by 100, 4 mm before the Reference column.
        const QStringList particulars = wrapText(toText(e.value(QLatin1String("description"))), kCell, 62);
        // Only the description can make a row taller. The lower bound of 0 keeps the row at 9 mm
        // when wrapping returns no lines, where the count less one would be -1.
        const double h = kRowHeight + std::max<qsizetype>(0, particulars.size() - 1) * lineHeight(kCell.size);
        // The height is tested before drawing, so an entry stays whole and the column heads are
        // repeated above it on the new page.
        if (y + h > kBottom) {
            c.newPage();
            y = kTop;
            drawHeader(c, y);
            y += 8;
        }
        c.setTextColour(kRowInk);
        c.text(16, y + 6, day(QDate::fromString(toText(e.value(QLatin1String("date"))), Qt::ISODate)), kCell);
        c.lines(38, y + 6, particulars, kCell);
        // Shortened rather than wrapped, because the row height takes no account of this column.
        c.text(104, y + 6, truncateText(toText(e.value(QLatin1String("reference"))), kCell, 26), kCell);
        c.text(146, y + 6, moneyOrDash(e.value(QLatin1String("debit"))), kCell, Align::Right);
        c.text(170, y + 6, moneyOrDash(e.value(QLatin1String("credit"))), kCell, Align::Right);
        c.text(194, y + 6, money(e.value(QLatin1String("balance"))), kBoldCell, Align::Right);
        c.line(kLeft, y + h - 1, kRight, y + h - 1, kRule, 0.2);
        y += h;
    }
    return y;
}

void drawClosing(Canvas& c, const QJsonObject& summary, double y)
{
    // Keeps the label and its amount together on one page; they move to a new one if 16 mm are not
    // left.
    if (y + 16 > kBottom) {
        c.newPage();
        y = kTop;
    }
    const double closing = toNumber(summary.value(QLatin1String("closingBalance")));
    c.setTextColour(kInk);
    c.text(kLeft, y + 9, QStringLiteral("Closing balance"), {true, 11});
    c.setTextColour(closing > 0 ? kDue : kSettled);
    c.text(kRight, y + 9, balanceWords(closing), {true, 11}, Align::Right);
}

} // namespace

QString balanceWords(double balance)
{
    // Rounds to two decimals before looking at the sign, so a remainder such as 0.004 reads as
    // nothing due instead of a zero amount to receive.
    const double rounded = std::round(balance * 100) / 100;
    if (rounded > 0)
        return formatRupees(rounded) + QStringLiteral(" to receive");
    if (rounded < 0)
        return formatRupees(-rounded) + QStringLiteral(" to pay");
    return QStringLiteral("Nothing due");
}

QByteArray renderStatementPdf(const QJsonObject& ledger, const StatementHeading& heading)
{
    return writePdf(QStringLiteral("Statement of Account"), [&](QPagedPaintDevice& device, QPainter& painter) {
        Canvas canvas(device, painter);
        const QJsonObject summary = ledger.value(QLatin1String("summary")).toObject();
        const QJsonArray entries = ledger.value(QLatin1String("entries")).toArray();
        drawHeading(canvas, heading);
        drawCards(canvas, summary);
        // The table is drawn first, as the argument, and its end position places the closing line.
        // It starts at 70, 6 mm below the cards, which end at 46 + 18 = 64.
        drawClosing(canvas, summary, drawEntries(canvas, entries, 70));
    });
}

} // namespace qv
