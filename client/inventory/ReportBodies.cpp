/*
 * Builds the widget for one chosen report out of the service's answer. reportBody() creates an
 * empty column and build() picks the function or table for the key, which adds its parts through
 * the small helpers of Body. Values are found by dotted paths into the answer, and a path that
 * leads nowhere yields an undefined value or an empty list, not an error. Nothing is kept here
 * between calls, so a new answer or key means a new body.
 */
#include "inventory/ReportBodies.h"

#include "common/MetricCard.h"
#include "common/RecordTable.h"
#include "common/Styled.h"
#include "format/Format.h"
#include "inventory/InventoryWidgets.h"

#include <QJsonArray>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv::inventory {

namespace {

using Tone = MetricCard::Tone;

// What a body is built from: the answer, and the body's column to add to.
struct Body {
    // The answer is held by reference, so a Body is good only during the call that builds the
    // report. Anything that runs later, such as a click handler, must copy what it needs.
    const QJsonObject& answer;
    QWidget* widget;
    QVBoxLayout* column;

    QJsonValue at(const QString& path) const
    {
        // Follows the path one name at a time: "valuation.totalCostValue" opens the object
        // "valuation" and takes "totalCostValue" from it. A missing or non-object step turns into
        // an empty object, so the walk goes on and ends in an undefined value.
        QJsonValue value = answer;
        for (const QString& part : path.split(QLatin1Char('.')))
            value = value.toObject().value(part);
        return value;
    }
    // A value that is not an array gives an empty list, which the tables show as their empty text
    // and count() shows as "0".
    QJsonArray list(const QString& path) const { return at(path).toArray(); }

    // The values arrive as finished texts, so the caller chooses between money, a list's length
    // and a number as sent.
    void figures(const QList<std::tuple<QString, QString, Tone>>& cards) const
    {
        auto* grid = new FigureGrid(widget);
        for (const auto& [label, value, tone] : cards)
            grid->add(label, tone)->setValue(value);
        column->addWidget(grid);
    }
    void table(const QList<FigureColumn>& columns, const QJsonArray& rows, const QString& emptyText = QString()) const
    {
        RecordTable* t = figureTable(columns, emptyText, widget);
        t->setRecords(rows);
        column->addWidget(t);
    }
    void note(const QString& text, const char* role = "muted") const
    {
        QLabel* label = roleLabel(text, role, widget);
        label->setWordWrap(true);
        column->addWidget(label);
    }
    QString money(const QString& path) const { return formatRupeesWhole(at(path)); }
    // Counts the entries of a list in the answer; it does not read a number the service sent.
    // Figures that arrive as numbers, such as purchases.count, go through toText() instead.
    QString count(const QString& path) const { return QString::number(list(path).size()); }
};

// The cell kind is left at its default, Text, so this column is aligned left and takes the width
// that the number columns leave free.
const FigureColumn kProduct{QStringLiteral("Product"), QStringLiteral("name")};
const FigureColumn kStock{QStringLiteral("Stock"), QStringLiteral("stock"), Cell::Number};

void summary(const Body& b)
{
    b.figures({{QStringLiteral("Products"), b.count(QStringLiteral("valuation.rows")), Tone::Blue},
               {QStringLiteral("Stock Value (Cost)"), b.money(QStringLiteral("valuation.totalCostValue")), Tone::Blue},
               {QStringLiteral("Stock Value (Sale)"), b.money(QStringLiteral("valuation.totalSaleValue")), Tone::Green},
               {QStringLiteral("Low Stock"), b.count(QStringLiteral("lowStock")), Tone::Amber},
               {QStringLiteral("Out of Stock"), b.count(QStringLiteral("outOfStock")), Tone::Red},
               {QStringLiteral("Dead Stock"), b.count(QStringLiteral("deadStock")), Tone::Neutral}});
}

void valuation(const Body& b)
{
    // This is a copy, so adding the total row does not change the answer, and the summary's
    // product count from the same path stays free of it.
    QJsonArray rows = b.list(QStringLiteral("valuation.rows"));
    // An empty valuation gets no total row, which leaves the table without records. The totals are
    // the service's own figures and are not added up from the rows. Stock and unit cost are left
    // out of the record, so figureTable() shows those two cells blank.
    if (!rows.isEmpty())
        rows.append(QJsonObject{{QStringLiteral("footer"), true},
                                {QStringLiteral("name"), QStringLiteral("Total")},
                                {QStringLiteral("costValue"), b.at(QStringLiteral("valuation.totalCostValue"))},
                                {QStringLiteral("saleValue"), b.at(QStringLiteral("valuation.totalSaleValue"))}});
    b.table({kProduct, kStock, {QStringLiteral("Cost"), QStringLiteral("cost"), Cell::UnitPrice},
             {QStringLiteral("Cost Value"), QStringLiteral("costValue"), Cell::Money},
             {QStringLiteral("Sale Value"), QStringLiteral("saleValue"), Cell::Money}},
            rows);
}

void ledger(const Body& b, const std::function<void()>& openLedger)
{
    b.note(QStringLiteral("Full stock movement history (sales, purchases, adjustments) with reasons."));
    auto* open = new QPushButton(QStringLiteral("Open Stock Ledger"), b.widget);
    open->setProperty("variant", "primary");
    // The callback is copied into the handler, because the reference passed in need not outlive
    // this call. With the body as context, the connection ends when the body is deleted.
    QObject::connect(open, &QPushButton::clicked, b.widget, [openLedger] { openLedger(); });
    b.column->addWidget(open, 0, Qt::AlignLeft);
}

void purchases(const Body& b)
{
    // The number of purchases is shown as sent, while the table below groups by supplier, so its
    // row count may differ from this figure.
    b.figures({{QStringLiteral("Purchases"), toText(b.at(QStringLiteral("purchases.count"))), Tone::Blue},
               {QStringLiteral("Total"), b.money(QStringLiteral("purchases.total")), Tone::Green}});
    b.table({{QStringLiteral("Supplier"), QStringLiteral("name")}, {QStringLiteral("Total"), QStringLiteral("total"), Cell::Money}},
            b.list(QStringLiteral("purchases.bySupplier")), QStringLiteral("No purchases in this period."));
}

void sales(const Body& b)
{
    b.figures({{QStringLiteral("Bills"), toText(b.at(QStringLiteral("sales.invoices"))), Tone::Blue},
               {QStringLiteral("Revenue"), b.money(QStringLiteral("sales.revenue")), Tone::Green},
               {QStringLiteral("Items Sold"), toText(b.at(QStringLiteral("sales.itemsSold"))), Tone::Blue},
               {QStringLiteral("COGS"), b.money(QStringLiteral("sales.cost")), Tone::Amber}});
}

void profit(const Body& b)
{
    b.figures({{QStringLiteral("Revenue"), b.money(QStringLiteral("profit.revenue")), Tone::Blue},
               {QStringLiteral("Cost (COGS)"), b.money(QStringLiteral("profit.cost")), Tone::Amber},
               {QStringLiteral("Gross Profit"), b.money(QStringLiteral("profit.profit")), Tone::Green}});
    b.table({kProduct, {QStringLiteral("Revenue"), QStringLiteral("revenue"), Cell::Money},
             {QStringLiteral("Cost"), QStringLiteral("cost"), Cell::Money}, {QStringLiteral("Profit"), QStringLiteral("profit"), Cell::Money}},
            b.list(QStringLiteral("profit.byProduct")), QStringLiteral("No sales in this period."));
}

// For the reports that are a single table, the key is also the name of their list in the answer,
// hence list(key). Renaming such a key in reports() would therefore empty its table as well as
// miss its branch. A key that matches no branch adds nothing and leaves the body blank.
void build(const QString& key, const Body& b, const std::function<void()>& openLedger)
{
    // Used by the slow-moving table, whose records carry the quantity as "sold". The fast-moving
    // records call it "quantity", so that branch defines its own column under the same title.
    const FigureColumn sold{QStringLiteral("Qty Sold"), QStringLiteral("sold"), Cell::Number};
    if (key == QLatin1String("summary"))
        summary(b);
    else if (key == QLatin1String("valuation"))
        valuation(b);
    else if (key == QLatin1String("ledger"))
        ledger(b, openLedger);
    else if (key == QLatin1String("lowStock"))
        b.table({kProduct, kStock, {QStringLiteral("Reorder Level"), QStringLiteral("reorderLevel"), Cell::Number}},
                b.list(key), QStringLiteral("No low-stock items."));
    else if (key == QLatin1String("outOfStock"))
        b.table({kProduct, kStock}, b.list(key), QStringLiteral("Nothing out of stock."));
    else if (key == QLatin1String("purchases"))
        purchases(b);
    else if (key == QLatin1String("sales"))
        sales(b);
    else if (key == QLatin1String("profit"))
        profit(b);
    else if (key == QLatin1String("fastMoving"))
        b.table({kProduct, {QStringLiteral("Qty Sold"), QStringLiteral("quantity"), Cell::Number},
                 {QStringLiteral("Revenue"), QStringLiteral("revenue"), Cell::Money}},
                b.list(key), QStringLiteral("No sales in this period."));
    else if (key == QLatin1String("slowMoving"))
        b.table({kProduct, sold, kStock}, b.list(key));
    else if (key == QLatin1String("deadStock"))
        b.table({kProduct, kStock}, b.list(key), QStringLiteral("No dead stock in this period."));
    else if (key == QLatin1String("expiry")) {
        // This report reads nothing from the answer. The null role sets the first line apart from
        // the muted one after it.
        b.note(QStringLiteral("Expiry reporting needs batch & expiry tracking on products, which isn't enabled yet."), nullptr);
        b.note(QStringLiteral("Add batch/expiry fields to the Product Master to unlock this report."));
    }
}

} // namespace

// The caller gets a plain pointer to a widget owned by parent, and may delete it earlier to
// replace the report. The answer is needed only until this returns, as the tables and cards have
// been filled by then.
QWidget* reportBody(const QString& key, const QJsonObject& answer, const std::function<void()>& openLedger, QWidget* parent)
{
    auto* widget = new QWidget(parent);
    widget->setObjectName(QStringLiteral("reportBody"));
    auto* column = new QVBoxLayout(widget);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    build(key, Body{answer, widget, column}, openLedger);
    return widget;
}

} // namespace qv::inventory
