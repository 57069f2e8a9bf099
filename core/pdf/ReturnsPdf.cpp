/*
 * Draws a summary of two GST returns as a PDF, from JSON objects that are already computed; it
 * adds up nothing itself. The entry point lets writePdf supply the device and painter, wraps them
 * in a canvas and runs one drawing function from top to bottom. The title block sits at fixed
 * positions. Below it a writer object keeps a vertical cursor that headings, tables and notes move
 * down, starting a new page when a block does not fit. The two tables come first, then the
 * problems of both returns in one list.
 */
#include "pdf/ReturnsPdf.h"

#include "format/Format.h"
#include "pdf/DocumentPdf.h"
#include "pdf/PdfCanvas.h"
#include "pdf/ReportStyle.h"

#include <QJsonArray>
#include <QPainter>

namespace qv {

using namespace pdf;
using namespace pdf::report;

namespace {

const QColor kAlert(185, 28, 28);

// A table: a wide first column (wrapped), then amounts right-aligned at the given right edges.
struct Table {
    QString first;
    // Wrap width in mm for text that starts at kLeft + 2 = 16. With 64 the text ends by 80, which
    // leaves 16 mm for a first amount whose right edge is at 96.
    double firstWidth;
    QStringList amountHeads;
    // Matched by index with amountHeads, and needs at least as many entries, because the header
    // looks up an edge for each head.
    QList<double> amountRights;
};

// Holds the cursor for one run down the pages. Each drawing method takes y as the top of its block
// and leaves it at the block's bottom, so calls simply follow one another.
class Writer {
public:
    explicit Writer(Canvas& c)
        : m_c(c)
    {
    }

    double y = kTop;

    // Breaks the page when a block of height h would pass kBottom; one that ends exactly there
    // still fits. Whoever needs a table header repeated has to do that itself, as the row method
    // does.
    void room(double h)
    {
        if (y + h > kBottom) {
            m_c.newPage();
            y = kTop;
        }
    }

    void heading(const QString& text)
    {
        // Asks for 20 mm but uses 10, so that a heading is not set on the very last line of a
        // page.
        room(20);
        y += 6;
        m_c.setTextColour(kInk);
        m_c.text(kLeft, y, text, {true, 12});
        y += 4;
    }

    void header(const Table& t)
    {
        // The band is 7 mm high; the other 9 mm leave space for a one-line row of 6 mm under it.
        room(16);
        m_c.fillRect(kLeft, y, kWidth, 7, kHeaderFill);
        m_c.setTextColour(kInk);
        m_c.text(kLeft + 2, y + 5, t.first, kBoldCell);
        for (qsizetype i = 0; i < t.amountHeads.size(); ++i)
            m_c.text(t.amountRights[i], y + 5, t.amountHeads[i], kBoldCell, Align::Right);
        y += 7;
    }

    void row(const Table& t, const QString& first, const QStringList& amounts, bool bold = false)
    {
        const TextStyle& style = bold ? kBoldCell : kCell;
        const QStringList lines = wrapText(first, style, t.firstWidth);
        // One line takes 6 mm and each further line adds its line height. The height is known
        // before anything is drawn, so a row is never split between pages.
        const double h = 6 + (lines.size() - 1) * lineHeight(style.size);
        // Checked here rather than through room(), because the new page must begin with the
        // table's header again. At the top of a page that header cannot cause a second break.
        if (y + h > kBottom) {
            m_c.newPage();
            y = kTop;
            header(t);
        }
        m_c.setTextColour(kInk);
        m_c.lines(kLeft + 2, y + 4.2, lines, style);
        // Surplus amounts are not drawn, and a short list leaves its last columns blank.
        for (qsizetype i = 0; i < amounts.size() && i < t.amountRights.size(); ++i)
            m_c.text(t.amountRights[i], y + 4.2, amounts[i], style, Align::Right);
        m_c.line(kLeft, y + h, kRight, y + h, kRule, 0.2);
        y += h;
    }

    void note(const QString& text, const QColor& colour)
    {
        const QStringList lines = wrapText(text, kCell, kWidth - 4);
        room(lines.size() * lineHeight(kCell.size) + 2);
        m_c.setTextColour(colour);
        m_c.lines(kLeft + 2, y + 4, lines, kCell);
        y += lines.size() * lineHeight(kCell.size) + 2;
    }

private:
    Canvas& m_c;
};

QString money(const QJsonObject& o, const char* key) { return formatAmount(o.value(QLatin1String(key))); }

void drawReturns(Canvas& c, const QJsonObject& g1, const QJsonObject& g3b, const QString& business, const QString& period, const QDate& today)
{
    c.setTextColour(kInk);
    c.text(kLeft, kTop, QStringLiteral("GST Returns"), {true, 18});
    c.setTextColour(kMuted);
    c.text(kLeft, kTop + 7, QStringLiteral("%1 · GSTIN %2").arg(period, g1.value(QLatin1String("gstin")).toString()), {false, 10});
    // The formatter takes a date with a time; noon is far from either end of the day.
    c.text(kRight, kTop, formatDateIN(QDateTime(today, QTime(12, 0))), {false, 10}, Align::Right);
    c.setTextColour(kInk);
    c.text(kRight, kTop + 7, business.isEmpty() ? QStringLiteral("Business") : business, {true, 10}, Align::Right);

    Writer w(c);
    // Puts the cursor at 28, below the second title line at 25, so the first heading's baseline
    // falls at 34.
    w.y = kTop + 10;
    const QStringList heads{QStringLiteral("Count"), QStringLiteral("Taxable"), QStringLiteral("IGST"), QStringLiteral("CGST"), QStringLiteral("SGST/UTGST"),
                            QStringLiteral("Cess")};
    const Table g1Table{QStringLiteral("GSTR-1 section"), 64, heads, {96, 122, 142, 160, 182, 194}};
    w.heading(QStringLiteral("GSTR-1 (outward supplies)"));
    w.header(g1Table);
    for (const QJsonValue& v : g1.value(QLatin1String("summary")).toArray()) {
        const QJsonObject r = v.toObject();
        w.row(g1Table, r.value(QLatin1String("title")).toString(),
              {QString::number(r.value(QLatin1String("count")).toInt()), money(r, "taxable"), money(r, "igst"), money(r, "cgst"), money(r, "sgst"),
               money(r, "cess")});
    }
    const QJsonObject totals = g1.value(QLatin1String("totals")).toObject();
    // The empty first amount fills the Count column; without it each total would move one column
    // to the left.
    w.row(g1Table, QStringLiteral("The period's supplies (notes netted)"),
          {QString(), money(totals, "taxable"), money(totals, "igst"), money(totals, "cgst"), money(totals, "sgst"), money(totals, "cess")}, true);

    // Without a Count column the first one can be wider. The five edges repeat the last five of
    // the table above, so the tax columns of both tables line up.
    const Table g3Table{QStringLiteral("GSTR-3B table"), 82, {QStringLiteral("Taxable"), QStringLiteral("IGST"), QStringLiteral("CGST"),
                                                               QStringLiteral("SGST/UTGST"), QStringLiteral("Cess")},
                        {122, 142, 160, 182, 194}};
    w.heading(QStringLiteral("GSTR-3B (summary return)"));
    w.header(g3Table);
    for (const QJsonValue& v : g3b.value(QLatin1String("summary")).toArray()) {
        const QJsonObject r = v.toObject();
        // Rows whose table begins with 4, such as "4(A)", carry tax only, so their Taxable cell
        // stays blank.
        const bool credit = r.value(QLatin1String("table")).toString().startsWith(QLatin1Char('4'));
        w.row(g3Table, r.value(QLatin1String("table")).toString() + QStringLiteral("  ") + r.value(QLatin1String("label")).toString(),
              {credit ? QString() : money(r, "taxable"), money(r, "igst"), money(r, "cgst"), money(r, "sgst"), money(r, "cess")});
    }

    // Works on a copy, leaving the caller's object unchanged. A problem listed by both returns
    // appears twice.
    QJsonArray problems = g1.value(QLatin1String("problems")).toArray();
    for (const QJsonValue& v : g3b.value(QLatin1String("problems")).toArray())
        problems.append(v);
    w.heading(QStringLiteral("Checks before filing"));
    if (problems.isEmpty())
        w.note(QStringLiteral("No problems found: every document reads as the portal expects."), kMuted);
    for (const QJsonValue& v : problems) {
        const QJsonObject p = v.toObject();
        // Names the source of the problem: the document number, else the supplier of a purchase,
        // else nothing, in which case the colon is left out as well.
        QString where = p.value(QLatin1String("number")).toString();
        if (where.isEmpty() && p.contains(QLatin1String("purchaseId")))
            where = QStringLiteral("Purchase from %1").arg(p.value(QLatin1String("supplierName")).toString());
        // The three texts go into one arg() call, which replaces the markers in a single pass, so
        // a "%1" inside a name or problem is printed as it is.
        w.note(QStringLiteral("%1%2 %3").arg(where, where.isEmpty() ? QString() : QStringLiteral(":"), p.value(QLatin1String("problem")).toString()), kAlert);
        w.note(QStringLiteral("Fix: ") + p.value(QLatin1String("fix")).toString(), kMuted);
    }
}

} // namespace

QByteArray renderReturnsPdf(const QJsonObject& gstr1, const QJsonObject& gstr3b, const QString& businessName, const QString& periodLabel, const QDate& today)
{
    return writePdf(QStringLiteral("GST Returns %1").arg(periodLabel), [&](QPagedPaintDevice& device, QPainter& painter) {
        Canvas canvas(device, painter);
        drawReturns(canvas, gstr1, gstr3b, businessName, periodLabel, today);
    });
}

} // namespace qv
