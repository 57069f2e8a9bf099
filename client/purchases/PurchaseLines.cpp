/*
 * Edits the lines of a purchase, one row of widgets per line under shared captions. Each Row keeps
 * the line it was made from beside its fields, and lineOf() combines the two, so numbers the user
 * didn't touch come back exactly as stored. Amount labels and lines() both go through lineOf(),
 * and changed() tells the owner to read again. Signal handlers find their row by its widget, as
 * positions shift when a row is removed. The number helpers at the top are shared with the
 * purchase form.
 */
#include "purchases/PurchaseLines.h"

#include "common/Styled.h"
#include "format/Format.h"
#include "format/Money.h"
#include "purchases/PurchaseRules.h"
#include "gst/Returns.h"

#include <QCheckBox>
#include <QComboBox>

#include <QDoubleValidator>
#include <QHBoxLayout>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

namespace {
// The caption row and every line row are separate layouts; they line up only because both use
// these widths and the same gap.
constexpr int kGap = 8;
constexpr int kQuantityWidth = 90;
constexpr int kCostWidth = 120;
constexpr int kRateWidth = 104;
constexpr int kInclusiveWidth = 44;
constexpr int kAmountWidth = 130;
constexpr int kRemoveWidth = 100;
} // namespace

// Accepts 0 to 1e12 without exponent notation. The C locale makes the point the decimal sign
// whatever the system's language. The validator checks typing but not setText(), so a stored value
// with more decimals can still be shown.
QLineEdit* numberField(int decimals, const QString& placeholder, QWidget* parent)
{
    auto* field = new QLineEdit(parent);
    field->setPlaceholderText(placeholder);
    auto* validator = new QDoubleValidator(0, 1e12, decimals, field);
    validator->setNotation(QDoubleValidator::StandardNotation);
    validator->setLocale(QLocale::c());
    field->setValidator(validator);
    field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return field;
}

QJsonValue numberValue(const QLineEdit* field)
{
    const auto* validator = qobject_cast<const QDoubleValidator*>(field->validator());
    const std::optional<double> value = readNumber(field->text(), validator ? validator->decimals() : kAmountDecimals);
    return value ? QJsonValue(*value) : QJsonValue(QString());
}

QString numberText(double value) { return QString::number(value, 'g', 15); }

PurchaseLines::PurchaseLines(QWidget* parent)
    : QWidget(parent)
{
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(8);
    // Captions over the columns, shown while there are lines: a filled field has no placeholder.
    m_captions = new QWidget(this);
    auto* h = new QHBoxLayout(m_captions);
    h->setContentsMargins(2, 0, 0, 0);
    h->setSpacing(kGap);
    const auto caption = [this](const QString& text, int width, Qt::Alignment align) {
        QLabel* label = roleLabel(text, "fieldLabel", m_captions);
        label->setAlignment(align | Qt::AlignVCenter);
        // Width 0 leaves the caption free to stretch, as the Item column does.
        if (width > 0)
            label->setFixedWidth(width);
        return label;
    };
    h->addWidget(caption(QStringLiteral("Item"), 0, Qt::AlignLeft), 1);
    h->addWidget(caption(QStringLiteral("Qty"), kQuantityWidth, Qt::AlignRight));
    h->addWidget(caption(QStringLiteral("Cost"), kCostWidth, Qt::AlignRight));
    h->addWidget(caption(QStringLiteral("GST"), kRateWidth, Qt::AlignLeft));
    h->addWidget(caption(QStringLiteral("Incl."), kInclusiveWidth, Qt::AlignLeft));
    h->addWidget(caption(QStringLiteral("Amount"), kAmountWidth, Qt::AlignRight));
    // Stands in for the Remove button, which has no caption. A box layout puts no spacing next to
    // a spacer, so the gap is added by hand: 100 + 8 = 108.
    h->addSpacing(kRemoveWidth + kGap);
    m_captions->hide();
    m_column->addWidget(m_captions);
}

// Builds a line from single values. A product id that isn't a number leaves the line without one,
// and taxInclusive is ignored unless a tax rate is given, as it means nothing alone.
void PurchaseLines::addLine(const QJsonValue& productId, const QString& name, double quantity, double cost, const QJsonValue& taxRate,
                            bool taxInclusive)
{
    purchases::PurchaseLine line;
    if (productId.isDouble())
        line.productId = productId.toInteger();
    line.productName = name;
    line.quantity = quantity;
    line.purchasePrice = cost;
    if (taxRate.isDouble()) {
        line.taxRate = taxRate.toDouble();
        line.taxInclusive = taxInclusive;
    }
    addLine(line);
}

// Adds a row and raises changed() once, at the end: the fields are filled before their signals are
// connected.
void PurchaseLines::addLine(const purchases::PurchaseLine& line)
{
    Row row;
    row.line = line;
    const QString& name = line.productName;
    const double quantity = line.quantity;
    const double cost = line.purchasePrice;
    row.widget = new QWidget(this);
    auto* h = new QHBoxLayout(row.widget);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(kGap);
    row.name = new QLineEdit(name, row.widget);
    row.name->setPlaceholderText(QStringLiteral("Item"));
    row.quantity = numberField(3, QStringLiteral("Qty"), row.widget);
    row.quantity->setText(numberText(quantity));
    row.quantity->setFixedWidth(kQuantityWidth);
    row.cost = numberField(2, QStringLiteral("Cost"), row.widget);
    row.cost->setText(numberText(cost));
    row.cost->setFixedWidth(kCostWidth);
    row.rate = new QComboBox(row.widget);
    // Entry 0 means no rate and carries no data; elsewhere in this class an index above 0 is the
    // test for a rate.
    row.rate->addItem(QStringLiteral("—"), QVariant()); // no tax data
    row.rate->setToolTip(QStringLiteral("GST rate of the line, for input tax credit"));
    for (const double r : gst::returns::gstRates())
        row.rate->addItem(toText(QJsonValue(r)) + QLatin1Char('%'), r);
    row.rate->setFixedWidth(kRateWidth);
    if (line.taxRate)
        for (int i = 1; i < row.rate->count(); ++i)
            if (row.rate->itemData(i).toDouble() == *line.taxRate)
                row.rate->setCurrentIndex(i);
    row.inclusive = new QCheckBox(row.widget);
    row.inclusive->setToolTip(QStringLiteral("The cost includes GST"));
    row.inclusive->setChecked(line.taxInclusive);
    // Including GST in the cost makes sense only with a rate, so the box follows the rate here and
    // in the handler below.
    row.inclusive->setEnabled(row.rate->currentIndex() > 0);
    row.inclusive->setFixedWidth(kInclusiveWidth);
    row.amount = new QLabel(row.widget);
    row.amount->setFixedWidth(kAmountWidth);
    row.amount->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    row.amount->setStyleSheet(QStringLiteral("font-weight: 600;"));
    row.remove = new QPushButton(QStringLiteral("Remove"), row.widget);
    row.remove->setProperty("variant", "danger");
    row.remove->setFixedWidth(kRemoveWidth);
    h->addWidget(row.name, 1);
    h->addWidget(row.quantity);
    h->addWidget(row.cost);
    h->addWidget(row.rate);
    h->addWidget(row.inclusive);
    h->addWidget(row.amount);
    h->addWidget(row.remove);
    // The row must be in m_rows before the handlers are connected, since they look it up there.
    m_rows.append(row);
    m_column->addWidget(row.widget);
    m_captions->show();
    showAmount(row);

    // The handlers hold the widget, not an index: with three rows, removing row 1 makes row 2 the
    // new row 1, and a stored index would point past the end.
    QWidget* key = row.widget;
    for (QLineEdit* field : {row.name, row.quantity, row.cost})
        connect(field, &QLineEdit::textChanged, this, [this, key] {
            const int at = rowOf(key);
            if (at >= 0)
                showAmount(m_rows.at(at));
            Q_EMIT changed();
        });
    connect(row.rate, &QComboBox::currentIndexChanged, this, [this, key](int index) {
        if (const int at = rowOf(key); at >= 0)
            m_rows.at(at).inclusive->setEnabled(index > 0);
        Q_EMIT changed();
    });
    connect(row.inclusive, &QCheckBox::toggled, this, &PurchaseLines::changed);
    connect(row.remove, &QPushButton::clicked, this, [this, key] { removeLine(rowOf(key)); });
    Q_EMIT changed();
}

void PurchaseLines::removeLine(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    // Taken out before changed() is raised, so a listener calling lines() no longer gets it. It is
    // hidden at once because deleteLater() waits for the event loop.
    const Row gone = m_rows.takeAt(row);
    gone.widget->hide();
    gone.widget->deleteLater(); // its button may be the sender
    m_captions->setVisible(!m_rows.isEmpty());
    Q_EMIT changed();
}

// Removes from the end, so changed() is raised once for each row and not at all when there are
// none.
void PurchaseLines::clear()
{
    while (!m_rows.isEmpty())
        removeLine(int(m_rows.size()) - 1);
}

// Returns -1 for a widget that is no longer listed; removeLine() ignores that value and the other
// callers test for it.
int PurchaseLines::rowOf(const QWidget* widget) const
{
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows.at(i).widget == widget)
            return i;
    return -1;
}

purchases::PurchaseLine PurchaseLines::lineOf(const Row& row) const
{
    // A number left as it was shown keeps every place it was stored with.
    const auto number = [](const QLineEdit* field, double shown) {
        // A stored cost of 33.333333333333336 shows as 33.3333333333333. Left alone, the stored
        // number is returned; typed over with 33.33, the text is read instead. An emptied field
        // gives 0.
        return field->text() == numberText(shown) ? shown : numberValue(field).toDouble();
    };
    // Starts from the original line, so the product id and other values without a field are kept.
    purchases::PurchaseLine line = row.line;
    line.productName = row.name->text();
    line.quantity = number(row.quantity, row.line.quantity);
    line.purchasePrice = number(row.cost, row.line.purchasePrice);
    if (row.rate->currentIndex() > 0) {
        line.taxRate = row.rate->currentData().toDouble();
        line.taxInclusive = row.inclusive->isChecked();
    } else {
        // Both are cleared together: the box may still be ticked though disabled, and that tick
        // must not go out without a rate.
        line.taxRate.reset();
        line.taxInclusive = false;
    }
    return line;
}

// The row is const, yet its label can change, because Row holds only a pointer to it.
void PurchaseLines::showAmount(const Row& row) { row.amount->setText(formatRupees(purchases::lineAmount(lineOf(row)))); }

// Gives the lines in the order shown, blank ones included; leaving any out is up to the caller.
QList<purchases::PurchaseLine> PurchaseLines::lines() const
{
    QList<purchases::PurchaseLine> out;
    for (const Row& row : m_rows)
        out.append(lineOf(row));
    return out;
}

} // namespace qv
