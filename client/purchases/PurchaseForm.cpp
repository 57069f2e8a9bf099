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
    QString html = QStringLiteral("<b>%1</b>").arg(name.toHtmlEscaped());
    if (!detail.isEmpty())
        html += QStringLiteral("&nbsp;&nbsp;<span style=\"color:#64748b;\">%1</span>").arg(detail.toHtmlEscaped());
    return html;
}

QString describeVendor(const QJsonObject& v)
{
    const QString gstin = v.value(QLatin1String("gstin")).toString();
    return resultHtml(v.value(QLatin1String("fullName")).toString(), gstin.isEmpty() ? v.value(QLatin1String("phone")).toString() : gstin);
}

QString describeItem(const QJsonObject& item)
{
    return resultHtml(item.value(QLatin1String("productName")).toString(),
                      QStringLiteral("Cost: %1 · Stock: %2")
                          .arg(qv::toText(item.value(QLatin1String("purchasePrice"))), qv::toText(item.value(QLatin1String("openingQuantity")))));
}

void richResults(SearchPicker* picker)
{
    picker->resultList()->setItemDelegate(new RichTextDelegate(picker->resultList()));
}

} // namespace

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
    connect(m_lines, &PurchaseLines::changed, this, &PurchaseForm::showTotal);
    connect(m_lines, &PurchaseLines::changed, this, &PurchaseForm::edited);
    connect(m_paid, &QLineEdit::textEdited, this, &PurchaseForm::edited);
    showTotal();
}

QWidget* PurchaseForm::buildSupplier()
{
    m_suppliers = new SearchPicker(
        {.label = QStringLiteral("Supplier"), .placeholder = QStringLiteral("Search vendors or type a supplier name"), .quietFailures = true},
        [](const QString& q) { return customers::listCustomers({1, SearchPicker::kMaxResults, q, QStringLiteral("vendor")}); },
        [](const QJsonObject& answer) { return answer.value(QLatin1String("customers")).toArray(); }, describeVendor, this);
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
        [](const QJsonObject& answer) { return answer.value(QLatin1String("items")).toArray(); }, describeItem, this);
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

void PurchaseForm::pickSupplier(const QJsonObject& vendor)
{
    const QString name = vendor.value(QLatin1String("fullName")).toString();
    m_suppliers->setTextQuietly(name);
    m_supplierName = name;
    m_supplierId = vendor.value(QLatin1String("id")).toInteger();
    m_tax->fillFromVendor(vendor);
    showTotal();
    Q_EMIT edited();
}

void PurchaseForm::pickProduct(const QJsonObject& item)
{
    m_lines->addLine(item.value(QLatin1String("id")), item.value(QLatin1String("productName")).toString(), 1,
                     qv::toNumber(item.value(QLatin1String("purchasePrice"))));
    m_products->field()->clear();
}

void PurchaseForm::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    // The notes' height follows the style sheet's font and padding, known only once shown; a short
    // drawer must not squeeze them below their two rows.
    m_notes->setMinimumHeight(m_notes->sizeHint().height());
}

void PurchaseForm::reset()
{
    m_suppliers->field()->clear();
    m_products->field()->clear();
    m_supplierId.reset();
    m_supplierName.clear();
    m_lines->clear();
    m_tax->reset();
    m_paid->setText(QStringLiteral("0"));
    m_notes->clear();
    setError(QString());
}

void PurchaseForm::fill(const QJsonObject& purchase)
{
    reset();
    const QString supplier = purchase.value(QLatin1String("supplierName")).toString();
    m_suppliers->setTextQuietly(supplier);
    m_supplierName = supplier;
    const QJsonValue vendor = purchase.value(QLatin1String("supplierId"));
    if (vendor.isDouble())
        m_supplierId = vendor.toInteger();
    m_paid->setText(numberText(qv::toNumber(purchase.value(QLatin1String("amountPaid")))));
    m_notes->setPlainText(purchase.value(QLatin1String("notes")).toString());
    const QJsonObject payload = purchase.value(QLatin1String("payload")).toObject();
    m_tax->fill(payload);
    for (const QJsonValue& v : payload.value(QLatin1String("items")).toArray()) {
        const QJsonObject line = v.toObject();
        const QJsonValue id = line.value(QLatin1String("productId"));
        m_lines->addLine(id.isDouble() ? id : QJsonValue(), line.value(QLatin1String("productName")).toString(),
                         qv::toNumber(line.value(QLatin1String("quantity"))), qv::toNumber(line.value(QLatin1String("purchasePrice"))),
                         line.value(QLatin1String("taxRate")), line.value(QLatin1String("taxInclusive")).toBool());
    }
}

QJsonObject PurchaseForm::body() const
{
    const QJsonValue paid = numberValue(m_paid);
    QJsonObject out{{QStringLiteral("supplierId"), m_supplierId ? QJsonValue(double(*m_supplierId)) : QJsonValue()},
                    {QStringLiteral("supplierName"), m_supplierName.trimmed()},
                    {QStringLiteral("amountPaid"), paid.isDouble() ? paid.toDouble() : 0.0},
                    {QStringLiteral("notes"), m_notes->toPlainText()},
                    {QStringLiteral("status"), QStringLiteral("received")},
                    {QStringLiteral("items"), m_lines->lines()}};
    const QJsonObject tax = m_tax->fields();
    for (auto it = tax.begin(); it != tax.end(); ++it)
        out.insert(it.key(), it.value());
    return out;
}

double PurchaseForm::total() const { return purchases::formTotalWithTax(body()); }

void PurchaseForm::showTotal() { m_total->setText(formatRupees(total())); }

void PurchaseForm::setError(const QString& text)
{
    m_error->setText(text);
    m_error->setVisible(!text.isEmpty());
}

QString PurchaseForm::errorText() const { return m_error->text(); }

void PurchaseForm::setSaving(bool saving)
{
    m_save->setText(saving ? QStringLiteral("Saving...") : buttonText(m_saveText));
    m_save->setEnabled(!saving);
}

void PurchaseForm::setSaveText(const QString& text)
{
    m_saveText = text;
    m_save->setText(buttonText(text));
}

} // namespace qv
