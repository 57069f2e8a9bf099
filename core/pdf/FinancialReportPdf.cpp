/*
 * Lays out a financial report in millimetres: a heading, a row of cards, then a table of invoices
 * and one of expenses. Records are first turned into rows of plain text, so one pair of functions
 * draws both tables from a Table that holds their columns and wrap width. A running y carries the
 * position: drawRows returns where it ended, and the second table starts below that point or on a
 * new page. The text colour stays on the canvas between calls, so the drawing functions set their
 * own before they write.
 */
#include "pdf/FinancialReportPdf.h"

#include "format/Format.h"
#include "pdf/DocumentPdf.h"
#include "pdf/FinancialReportText.h"
#include "pdf/PdfCanvas.h"
#include "pdf/ReportStyle.h"

#include <QJsonArray>
#include <QPainter>

#include <algorithm>

namespace qv {

using namespace pdf;
using namespace pdf::report;

namespace {

constexpr double kRowHeight = 10;
constexpr double kAmountX = 194;

const QColor kCardValue(20, 27, 40);

struct Column {
    double x;
    QString label;
};

// One table: its header labels (the last one is the amount, right-aligned at kAmountX) and, per
// row, the cells at the first four columns (the third one wrapped to `wrapWidth`) and the amount.
struct Table {
    QList<Column> columns; // four left-aligned columns
    // The third column must end before the fourth starts: invoices run from 82 to 82 + 56 = 138
    // and expenses from 86 to 86 + 52 = 138, both 7 mm short of 145.
    double wrapWidth;
    QString emptyText;
};

// drawRows pairs cells[i] with columns[i], so the row builders must fill the cells in the order of
// the table's header labels.
struct Row {
    QString cells[4];
    QString amount;
};

void drawHeading(Canvas& c, const QJsonObject& report, const QString& title, const QDate& today)
{
    const QJsonObject range = report.value(QLatin1String("range")).toObject();
    const QJsonObject company = report.value(QLatin1String("company")).toObject();
    c.setTextColour(kInk);
    c.text(kLeft, 18, QStringLiteral("Financial Report"), {true, 18});
    c.setTextColour(kMuted);
    const TextStyle normal{false, 10};
    c.text(kLeft, 25, title, normal);
    c.text(kLeft, 31,
           QStringLiteral("%1 to %2").arg(reports::dateText(range.value(QLatin1String("startDate"))),
                                          reports::dateText(range.value(QLatin1String("endDate")))),
           normal);
    // Noon leaves the printed day unchanged under a time zone shift of less than twelve hours.
    c.text(kRight, 18, formatDateIN(QDateTime(today, QTime(12, 0))), normal, Align::Right);
    QString name = toText(company.value(QLatin1String("name"))).trimmed();
    if (name.isEmpty())
        name = QStringLiteral("Business");
    c.setTextColour(kInk);
    c.text(kRight, 25, name, {true, 10}, Align::Right);
    c.setTextColour(kMuted);
    c.text(kRight, 31, reports::companyContact(company), normal, Align::Right);
}

void drawCards(Canvas& c, const QJsonObject& summary)
{
    const auto amount = [&summary](const char* key) { return formatRupees(summary.value(QLatin1String(key))); };
    const struct {
        double x, w;
        QString label, value;
    } cards[] = {
        {14, 42, QStringLiteral("Sales"), amount("salesTotal")},
        {61, 42, QStringLiteral("Expenses"), amount("expenseTotal")},
        {108, 42, QStringLiteral("Net Amount"), amount("netAmount")},
        {155, 41, QStringLiteral("Entries"), reports::entriesText(summary)},
    };
    for (const auto& card : cards) {
        c.roundedRect(card.x, 42, card.w, 20, 3, kCardBorder, kCardFill);
        c.setTextColour(kLabel);
        c.text(card.x + 4, 49, card.label, {false, 8});
        // A value wider than the card (an entries text of large counts) is set smaller to stay inside.
        TextStyle value{true, 11};
        // With 4 mm of padding on each side a 42 mm card leaves 34 mm for the value. The size
        // drops from 11 in half steps and stops at 7 at the latest, so the loop runs at most eight
        // times.
        while (value.size > 7 && textWidth(card.value, value) > card.w - 8)
            value.size -= 0.5;
        c.setTextColour(kCardValue);
        c.text(card.x + 4, 57, card.value, value);
    }
}

void drawTableHeader(Canvas& c, const Table& t, double y)
{
    c.fillRect(kLeft, y, kWidth, 8, kHeaderFill);
    c.setTextColour(kHeaderInk);
    for (const Column& col : t.columns)
        c.text(col.x, y + 5.5, col.label, kBoldCell);
    c.text(kAmountX, y + 5.5, QStringLiteral("Amount"), kBoldCell, Align::Right);
}

// Rows from y (under the header); returns y after the last row or the empty text.
double drawRows(Canvas& c, const Table& t, const QList<Row>& rows, double y)
{
    // The empty text takes 14 mm: with rows starting at 87 the invoice table then ends at 101, and
    // the Expenses title lands at 109.
    if (rows.isEmpty()) {
        c.setTextColour(kLabel);
        c.text(16, y + 7, t.emptyText, kCell);
        return y + 14;
    }
    for (const Row& row : rows) {
        // Wrapping comes first because the line count decides the row's height, and the height
        // decides whether the row still fits. A row therefore moves to the next page whole.
        const QStringList wrapped = wrapText(row.cells[2], kCell, t.wrapWidth);
        const double h = reportRowHeight(int(wrapped.size()));
        if (y + h > kBottom) {
            c.newPage();
            y = kTop;
        }
        c.setTextColour(kRowInk);
        // Only the third cell wraps; the others share the baseline of its first line.
        for (int i : {0, 1, 3})
            c.text(t.columns[i].x, y + 6, row.cells[i], kCell);
        c.lines(t.columns[2].x, y + 6, wrapped, kCell);
        c.text(kAmountX, y + 6, row.amount, kCell, Align::Right);
        // The rule lies 3 mm below the last baseline for any number of lines: one line gives 9
        // against 6, and each further line adds the same pitch to both.
        c.line(kLeft, y + h - 1, kRight, y + h - 1, kRule, 0.2);
        y += h;
    }
    return y;
}

// An array element that is not an object reads as an empty one and still gives a row, filled with
// the fallback texts.
QList<Row> invoiceRows(const QJsonArray& invoices)
{
    QList<Row> rows;
    for (const QJsonValue& v : invoices) {
        const QJsonObject inv = v.toObject();
        rows.append({{reports::invoiceDate(inv), toText(inv.value(QLatin1String("invoiceNumber"))), reports::invoiceCustomer(inv),
                      reports::invoiceStatus(inv)},
                     formatRupees(inv.value(QLatin1String("total")))});
    }
    return rows;
}

// The vendor goes in the third cell, the one that wraps, as an expense's notes may stand in for it
// and run long.
QList<Row> expenseRows(const QJsonArray& expenses)
{
    QList<Row> rows;
    for (const QJsonValue& v : expenses) {
        const QJsonObject e = v.toObject();
        rows.append({{reports::dateText(e.value(QLatin1String("expenseDate"))), toText(e.value(QLatin1String("category"))),
                      reports::expenseVendor(e), reports::expenseMode(e)},
                     formatRupees(e.value(QLatin1String("amount")))});
    }
    return rows;
}

void drawReport(Canvas& c, const QJsonObject& report, const QString& title, const QDate& today)
{
    drawHeading(c, report, title, today);
    drawCards(c, report.value(QLatin1String("summary")).toObject());

    const Table invoices{{{16, QStringLiteral("Date")}, {45, QStringLiteral("Invoice #")}, {82, QStringLiteral("Customer")}, {145, QStringLiteral("Status")}},
                         56, QStringLiteral("No invoices in this period.")};
    c.setTextColour(kInk);
    c.text(kLeft, 74, QStringLiteral("Sales Invoices"), {true, 12});
    drawTableHeader(c, invoices, 79);
    double y = drawRows(c, invoices, invoiceRows(report.value(QLatin1String("invoices")).toArray()), 87);

    const Table expenses{{{16, QStringLiteral("Date")}, {45, QStringLiteral("Category")}, {86, QStringLiteral("Vendor / Payee")}, {145, QStringLiteral("Mode")}},
                         52, QStringLiteral("No expenses in this period.")};
    // Below the 8 mm gap the title and header take 5 + 8 = 13 mm, so asking for 22 leaves 9 mm
    // under the header. This keeps both from being split by the page end.
    if (y + 8 + 22 > kBottom) {
        c.newPage();
        y = kTop;
    } else {
        y += 8;
    }
    c.setTextColour(kInk);
    c.text(kLeft, y, QStringLiteral("Expenses"), {true, 12});
    y += 5;
    drawTableHeader(c, expenses, y);
    drawRows(c, expenses, expenseRows(report.value(QLatin1String("expenses")).toArray()), y + 8);
}

} // namespace

// The pitch must match the one Canvas::lines uses for the wrapped cell, hence the size of kCell.
// The floor at 0 gives a cell without lines the height of a single line.
double pdf::reportRowHeight(int lines)
{
    return kRowHeight + std::max(0, lines - 1) * lineHeight(kCell.size);
}

QByteArray renderFinancialReportPdf(const QJsonObject& report, const QString& title, const QDate& today)
{
    // The lambda borrows the arguments by reference, so it must run before this call returns. The
    // canvas is built inside it because it needs the device's resolution and the painter.
    return writePdf(QStringLiteral("Financial Report"), [&](QPagedPaintDevice& device, QPainter& painter) {
        Canvas canvas(device, painter);
        drawReport(canvas, report, title, today);
    });
}

} // namespace qv
