/*
 * Builds the cards that list report rows and turns JSON records into the rich text of their cells.
 * A panel is first given its columns, then moves between loading, rows and failed, each replacing
 * what the table held. The column sets at the end pair a title with a function from a record to
 * HTML; the table asks that function for the display text and a delegate draws it. Record text is
 * escaped on its way into the markup, so a name with "<" or "&" shows as typed.
 */
#include "reports/ReportPanel.h"

#include <QGraphicsOpacityEffect>

#include "common/Pill.h"
#include "common/RecordDelegates.h"
#include "common/Styled.h"
#include "format/Format.h"
#include "pdf/FinancialReportText.h"
#include "reports/ReportRules.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonObject>
#include <QLabel>
#include <QTableView>

namespace qv {

ReportPanel::ReportPanel(const QString& kicker, const QString& heading, QWidget* parent)
    : Card(parent)
{
    auto* top = new QHBoxLayout;
    top->setSpacing(10);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(roleLabel(kicker, "eyebrow", this));
    m_heading = roleLabel(heading, "subheading", this);
    titles->addWidget(m_heading);
    // The stretch of 1 gives the titles the spare width, which pushes the count to the right edge.
    top->addLayout(titles, 1);
    m_count = new Pill(QStringLiteral("0"), Pill::Tone::Info, this);
    top->addWidget(m_count, 0, Qt::AlignTop);
    body()->addLayout(top);
    m_table = new RecordTable(this);
    m_table->setHeightFitsRows(true);
    body()->addWidget(m_table, 1);
}

void ReportPanel::setColumns(const QList<TableColumn>& columns, bool header, const QString& loadingText, const QString& emptyText)
{
    m_table->setColumns(columns);
    // The cells hold HTML. Without this delegate on a column its tags would be drawn as text.
    for (int c = 0; c < columns.size(); ++c)
        m_table->setColumnDelegate(c, new RichTextDelegate(m_table->view()));
    m_table->view()->horizontalHeader()->setVisible(header);
    m_table->setEmptyText(emptyText);
    m_loadingText = loadingText;
}

void ReportPanel::setHeading(const QString& heading) { m_heading->setText(heading); }

void ReportPanel::showLoading()
{
    // The old rows go first, so they never stand under the loading line. The count keeps its last
    // value until showRows or showFailed sets it.
    m_table->setRecords({});
    m_table->setLoading(true, m_loadingText);
}

void ReportPanel::showRows(const QJsonArray& rows, qint64 total)
{
    m_table->setLoading(false);
    m_table->setRecords(rows);
    // A total of 0 is a real count; only a negative one falls back to the rows given. With 50 rows
    // and a total of 120 the pill reads 120, with -1 it reads 50.
    m_count->setText(QString::number(total >= 0 ? total : rows.size()));
}

void ReportPanel::showFailed()
{
    m_table->setRecords({});
    m_table->setLoadFailed();
    m_count->setText(QStringLiteral("–"));
}

void ReportPanel::setStale(bool stale) { reports::setFaded(this, stale); }

namespace reports {

void setFaded(QWidget* widget, bool faded)
{
    if (!faded) {
        // Qt deletes the installed effect when it is replaced by null, so nothing is left to free.
        widget->setGraphicsEffect(nullptr);
        return;
    }
    // Called on each redraw, so a widget already greyed keeps the effect it has.
    if (qobject_cast<QGraphicsOpacityEffect*>(widget->graphicsEffect()))
        return;
    auto* effect = new QGraphicsOpacityEffect(widget);
    effect->setOpacity(0.45);
    // The widget takes ownership. It holds one effect at a time, so one of another kind would be
    // replaced here.
    widget->setGraphicsEffect(effect);
}

namespace {

QString escaped(const QString& text) { return text.toHtmlEscaped(); }

// A bold first line over a muted second one, aligned left or right.
QString twoLines(const QString& first, const QString& second, bool right = false)
{
    // The three-argument arg fills all places in one pass, so a "%2" inside a record's text is
    // left as it is.
    return QStringLiteral("<div align=\"%1\"><b>%2</b><br><span style=\"color:#64748b;\">%3</span></div>")
        .arg(right ? QStringLiteral("right") : QStringLiteral("left"), escaped(first), escaped(second));
}

QString plain(const QString& text, bool right = false)
{
    return right ? QStringLiteral("<div align=\"right\">%1</div>").arg(escaped(text)) : escaped(text);
}

using Cell = QString (*)(const QJsonObject&);

// The cell functions capture nothing and convert to plain pointers, which the column can keep
// without tying itself to any object. Roles other than display get an empty QVariant.
TableColumn column(const QString& title, Cell cell, int width = 0, Qt::Alignment align = Qt::AlignLeft)
{
    return TableColumn{title, QString(),
                       [cell](const QJsonObject& record, int role) -> QVariant {
                           return role == Qt::DisplayRole ? QVariant(cell(record)) : QVariant();
                       },
                       align | Qt::AlignVCenter, width};
}

// A key the record lacks reaches toText as an undefined JSON value.
QString value(const QJsonObject& o, const char* key) { return toText(o.value(QLatin1String(key))); }

} // namespace

QList<TableColumn> invoiceColumns()
{
    return {column(QStringLiteral("Invoice"),
                   [](const QJsonObject& inv) { return twoLines(value(inv, "invoiceNumber"), invoiceCustomer(inv)); }),
            column(QStringLiteral("Total"),
                   [](const QJsonObject& inv) { return twoLines(formatRupees(inv.value(QLatin1String("total"))), invoiceDate(inv), true); },
                   170)};
}

QList<TableColumn> expenseColumns()
{
    return {column(QStringLiteral("Expense"), [](const QJsonObject& e) { return twoLines(value(e, "category"), expenseVendor(e)); }),
            column(QStringLiteral("Amount"),
                   [](const QJsonObject& e) {
                       return twoLines(formatRupees(e.value(QLatin1String("amount"))), dateText(e.value(QLatin1String("expenseDate"))), true);
                   },
                   170)};
}

QList<TableColumn> ledgerColumns()
{
    // Debit and credit go through ledgerAmount, which turns zero into "-". The balance goes
    // straight to formatRupees, so a settled account still shows an amount.
    return {column(QStringLiteral("Date"), [](const QJsonObject& e) { return plain(dateText(e.value(QLatin1String("date")))); }, 120),
            column(QStringLiteral("Type"), [](const QJsonObject& e) { return twoLines(value(e, "type"), value(e, "description")); }),
            column(QStringLiteral("Reference"), [](const QJsonObject& e) { return plain(value(e, "reference")); }, 150),
            column(QStringLiteral("Debit"), [](const QJsonObject& e) { return plain(ledgerAmount(e.value(QLatin1String("debit"))), true); }, 130, Qt::AlignRight),
            column(QStringLiteral("Credit"), [](const QJsonObject& e) { return plain(ledgerAmount(e.value(QLatin1String("credit"))), true); }, 130, Qt::AlignRight),
            column(QStringLiteral("Balance"),
                   [](const QJsonObject& e) { return QStringLiteral("<div align=\"right\"><b>%1</b></div>").arg(escaped(formatRupees(e.value(QLatin1String("balance"))))); },
                   140, Qt::AlignRight)};
}

} // namespace reports

} // namespace qv
