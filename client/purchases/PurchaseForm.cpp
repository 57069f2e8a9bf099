/*
 * Edits one purchase: supplier, tax fields, lines, amount paid and notes. reset() or fill() puts a
 * purchase into the widgets and keeps the whole of it in m_base; purchase() copies m_base and lays
 * the widgets' current values over it. The total is worked out from that same result, so it
 * reflects what would be sent. Changes travel up from the lines and tax fields, refreshing the
 * total first and then raising edited(). Saving itself is left to whoever handles saveRequested(),
 * with setSaving() and setError() to report back.
 */
#include "purchases/PurchaseForm.h"

#include "billing/EditorPickers.h"
#include "common/ButtonText.h"
#include "common/FormLayout.h"
#include "common/RecordDelegates.h"
#include "common/Styled.h"
#include "common/TextArea.h"
#include "format/Format.h"
#include "purchases/PurchaseLines.h"
#include "purchases/PurchaseRules.h"
#include "purchases/PurchaseTaxFields.h"
#include "service/CustomersApi.h"
#include "service/ItemsApi.h"
#include "service/Record.h"

#include <QGridLayout>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// A result line: the name in bold, then a muted detail.
QString resultHtml(const QString& name, const QString& detail)
{
    // Name and detail come from stored records and end up in HTML, so both are escaped; otherwise
    // a "<" in a name would be read as a tag.
    QString html = QStringLiteral("<b>%1</b>").arg(name.toHtmlEscaped());
    if (!detail.isEmpty())
        html += QStringLiteral("&nbsp;&nbsp;<span style=\"color:#64748b;\">%1</span>").arg(detail.toHtmlEscaped());
    return html;
}

// The GSTIN tells vendors of the same name apart; the phone stands in when there is none. With
// neither, the result line is just the name.
QString describeVendor(const QJsonObject& record)
{
    const customers::Party v = customers::Party::fromJson(record);
    return resultHtml(v.fullName, v.gstin.isEmpty() ? v.phone : v.gstin);
}

QString describeItem(const QJsonObject& record)
{
    const items::Item item = items::Item::fromJson(record);
    return resultHtml(item.productName, QStringLiteral("Cost: %1 · Stock: %2")
                                            .arg(qv::toText(api::writeValue(item.purchasePrice)), qv::toText(api::writeValue(item.openingQuantity))));
}

// The describe functions return HTML, which a list's default delegate would print as plain text.
// The list is the delegate's parent because a Qt view doesn't take ownership of its delegate.
void richResults(SearchPicker* picker)
{
    picker->resultList()->setItemDelegate(new RichTextDelegate(picker->resultList()));
}

} // namespace

// The fields are built from top to bottom, and the signals that need m_lines and m_paid are
// connected after both exist.
PurchaseForm::PurchaseForm(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    m_error = roleLabel(QString(), "error", this);
    m_error->setObjectName(QStringLiteral("purchaseFormError"));
    m_error->setWordWrap(true);
    m_error->hide();
    column->addWidget(m_error);
    column->addWidget(buildSupplier());
    m_tax = new PurchaseTaxFields(this);
    connect(m_tax, &PurchaseTaxFields::edited, this, [this] {
        showTotal();
        Q_EMIT edited();
    });
    column->addWidget(m_tax);
    column->addWidget(buildProducts());
    m_lines = new PurchaseLines(this);
    column->addWidget(m_lines);
    m_addBlank = new QPushButton(QStringLiteral("+ Add blank line"), this);
    m_addBlank->setProperty("variant", "secondary");
    // A null product id makes a line that belongs to no stored item; it starts with quantity 1 and
    // cost 0.
    connect(m_addBlank, &QPushButton::clicked, this, [this] { m_lines->addLine(QJsonValue(), QString(), 1, 0); });
    column->addWidget(m_addBlank, 0, Qt::AlignLeft);
    column->addWidget(buildAmounts());
    m_notes = new TextArea(2, this);
    m_notes->setPlaceholderText(QStringLiteral("Bill no., remarks..."));
    column->addWidget(stackedField(fieldLabel(QStringLiteral("Notes")), m_notes, QString(), this));
    m_saveText = QStringLiteral("Save & Receive Stock");
    m_save = new QPushButton(buttonText(m_saveText), this);
    m_save->setObjectName(QStringLiteral("savePurchase"));
    m_save->setProperty("variant", "primary");
    connect(m_save, &QPushButton::clicked, this, &PurchaseForm::saveRequested);
    column->addWidget(m_save, 0, Qt::AlignLeft);
    column->addStretch(1);
    // Slots run in the order they were connected, so the total label is already up to date when a
    // listener of edited() reads it.
    connect(m_lines, &PurchaseLines::changed, this, &PurchaseForm::showTotal);
    connect(m_lines, &PurchaseLines::changed, this, &PurchaseForm::edited);
    // textEdited fires for typing only, so the setText() calls in reset() and fill() don't count
    // as an edit of the amount.
    connect(m_paid, &QLineEdit::textEdited, this, &PurchaseForm::edited);
    // Has to come last: it goes through purchase(), which reads the tax fields, lines, amount and
    // notes, and these are null until built.
    showTotal();
}

QWidget* PurchaseForm::buildSupplier()
{
    // The three callbacks fetch the first page of vendors for the typed text, take the array out
    // of the answer and turn each record into a result line.
    m_suppliers = new SearchPicker(
        {.label = QStringLiteral("Supplier"), .placeholder = QStringLiteral("Search vendors or type a supplier name"), .quietFailures = true},
        [](const QString& q) { return customers::listCustomers({1, SearchPicker::kMaxResults, q, QStringLiteral("vendor")}); },
        [](const QJsonObject& answer) { return answer.value(QStringLiteral("customers")).toArray(); }, describeVendor, this);
    m_suppliers->setObjectName(QStringLiteral("supplierPicker"));
    m_suppliers->field()->setObjectName(QStringLiteral("supplierSearch"));
    richResults(m_suppliers);
    // Typing names a supplier freely: a vendor picked before is forgotten.
    connect(m_suppliers->field(), &QLineEdit::textChanged, this, [this](const QString& text) {
        m_supplierId.reset();
        m_supplierName = text;
        Q_EMIT edited();
    });
    connect(m_suppliers, &SearchPicker::picked, this, &PurchaseForm::pickSupplier);
    return m_suppliers;
}

QWidget* PurchaseForm::buildProducts()
{
    m_products = new SearchPicker(
        {.label = QStringLiteral("Add product"), .placeholder = QStringLiteral("Search products by name, barcode..."), .quietFailures = true},
        [](const QString& q) { return items::listItems({1, SearchPicker::kMaxResults, q}); },
        [](const QJsonObject& answer) { return answer.value(QStringLiteral("items")).toArray(); }, describeItem, this);
    m_products->setObjectName(QStringLiteral("productPicker"));
    m_products->field()->setObjectName(QStringLiteral("productSearch"));
    richResults(m_products);
    connect(m_products, &SearchPicker::picked, this, &PurchaseForm::pickProduct);
    return m_products;
}

QWidget* PurchaseForm::buildAmounts()
{
    auto* box = new QWidget(this);
    auto* grid = new QGridLayout(box);
    grid->setContentsMargins(0, 0, 0, 0);
    grid->setHorizontalSpacing(20);
    m_paid = numberField(2, QStringLiteral("0.00"), box);
    m_paid->setObjectName(QStringLiteral("amountPaid"));
    m_total = new QLabel(box);
    m_total->setObjectName(QStringLiteral("purchaseTotal"));
    m_total->setStyleSheet(QStringLiteral("font-size: 18px; font-weight: 700; padding: 6px 0;"));
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Amount Paid")), m_paid, QString(), box), 0, 0);
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Total")), m_total, QString(), box), 0, 1);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return box;
}

// Takes over a vendor from the search. The id is set after the text, because a textChanged from
// the field resets m_supplierId and would turn the vendor back into a freely typed name.
void PurchaseForm::pickSupplier(const QJsonObject& record)
{
    const customers::Party vendor = customers::Party::fromJson(record);
    m_suppliers->setTextQuietly(vendor.fullName);
    m_supplierName = vendor.fullName;
    m_supplierId = vendor.id;
    m_tax->fillFromVendor(vendor);
    showTotal();
    Q_EMIT edited();
}

// Each pick adds a new line, even for a product already listed; quantities aren't merged. An item
// without a purchase price starts at cost 0. The search is emptied for the next product.
void PurchaseForm::pickProduct(const QJsonObject& record)
{
    const items::Item item = items::Item::fromJson(record);
    m_lines->addLine(QJsonValue(item.id), item.productName, 1, item.purchasePrice.value_or(0));
    m_products->field()->clear();
}

void PurchaseForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The notes' height follows the style sheet's font and padding, known only once shown; a short
    // drawer must not squeeze them below their two rows.
    m_notes->setMinimumHeight(m_notes->sizeHint().height());
}

// Clearing a filled supplier field or existing lines raises edited() on the way, so a listener can
// see the form half emptied.
void PurchaseForm::reset()
{
    m_base = purchases::Purchase{};
    m_base.status = QStringLiteral("received");
    m_suppliers->field()->clear();
    m_products->field()->clear();
    // Cleared explicitly because the field's handler runs only when its text really changes.
    m_supplierId.reset();
    m_supplierName.clear();
    m_lines->clear();
    m_tax->reset();
    m_paid->setText(QStringLiteral("0"));
    m_notes->clear();
    setError(QString());
}

// Loads a stored purchase. reset() must come first, since it replaces m_base and empties the
// lines. edited() is raised while lines are being added, so a caller that tracks changes should
// start after fill() returns.
void PurchaseForm::fill(const purchases::Purchase& purchase)
{
    reset();
    m_base = purchase;
    m_suppliers->setTextQuietly(purchase.supplierName);
    m_supplierName = purchase.supplierName;
    m_supplierId = purchase.supplierId;
    m_paid->setText(numberText(purchase.amountPaid));
    m_notes->setPlainText(purchase.notes);
    m_tax->fill(purchase);
    for (const purchases::PurchaseLine& line : purchase.lines)
        m_lines->addLine(line);
}

// Starting from m_base carries along whatever the form has no field for, such as the status.
purchases::Purchase PurchaseForm::purchase() const
{
    purchases::Purchase p = m_base;
    const QJsonValue paid = numberValue(m_paid);
    p.supplierId = m_supplierId;
    p.supplierName = m_supplierName.trimmed();
    // An amount left as it was shown returns the stored number itself, not one read back from 15
    // digits. Otherwise the text is read, and an empty field gives 0.
    p.amountPaid = m_paid->text() == numberText(m_base.amountPaid) ? m_base.amountPaid : paid.toDouble();
    p.notes = m_notes->toPlainText();
    p.lines = m_lines->lines();
    // Comes last, so the tax fields work on a purchase that already has its supplier and lines.
    m_tax->apply(p);
    return p;
}

// Builds the complete purchase on each call, so tax fields and lines are always the current ones.
double PurchaseForm::total() const { return purchases::formTotalWithTax(purchase()); }

void PurchaseForm::showTotal() { m_total->setText(formatRupees(total())); }

// An empty text hides the line, so setError(QString()) is the way to clear an earlier error.
void PurchaseForm::setError(const QString& text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

QString PurchaseForm::errorText() const { return m_error->text(); }

// Disabling the button keeps a second click from saving twice. The caller must call this with
// false after success and failure alike.
void PurchaseForm::setSaving(bool saving)
{
    m_save->setText(saving ? QStringLiteral("Saving...") : buttonText(m_saveText));
    m_save->setEnabled(!saving);
}

void PurchaseForm::setSaveText(const QString& text)
{
    // Kept as plain text, so that setSaving(false) can put it back and buttonText() is applied
    // once each time it is shown.
    m_saveText = text;
    m_save->setText(buttonText(text));
}

} // namespace qv
