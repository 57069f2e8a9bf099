/*
 * Turns a barcode into a document line. Typed, scanned and camera codes all reach lookup(), which
 * asks the service; a product found goes to the store through found(), and a code without one
 * opens the small form through offer(), from which createProduct() makes the product and adds it
 * the same way. m_busy and m_creating each hold back a second request while one is running, and
 * m_offered carries the code from the failed look-up to the new product. Answers are bound to this
 * widget and end by returning the focus to the barcode field, ready for the next scan.
 */
#include "billing/EditorBarcode.h"

#include "billing/EditorLines.h"
#include "billing/EditorWidgets.h"
#include "billing/InvoiceStore.h"
#include "catalogue/CameraScanner.h"
#include "common/FormLayout.h"
#include "format/Format.h"
#include "format/Money.h"
#include "rules/Numbering.h"
#include "service/ApiError.h"
#include "service/ItemLookupApi.h"
#include "service/ItemsApi.h"

#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// Used both as captions and as object names of the value labels, which showDetails() finds by
// them. The order must match detailValues().
const char* const kDetailNames[] = {"Product", "Price", "GST", "Available Stock", "Discount"};

// A discount of 10 reads "₹10" when its type is "amount" and "10%" for any other type; none or
// zero gives a dash.
QString discountText(const items::Item& item)
{
    const double discount = item.discount.value_or(0);
    if (discount == 0)
        return QStringLiteral("—");
    const QString amount = toText(QJsonValue(discount));
    return item.discountType == QLatin1String("amount") ? QStringLiteral("₹") + amount : amount + QLatin1Char('%');
}

// Five texts in the order of kDetailNames. A price of 99.5 becomes "₹ 99.50", and a missing price
// or tax rate shows as zero.
QStringList detailValues(const items::Item& item)
{
    return {item.productName, QStringLiteral("₹ ") + QString::number(item.sellingPrice.value_or(0), 'f', 2),
            toText(QJsonValue(item.taxRate.value_or(0))) + QLatin1Char('%'), toText(QJsonValue(item.stock())), discountText(item)};
}

} // namespace

BarcodeBlock::BarcodeBlock(InvoiceStore* store, const QString& kind, QWidget* parent)
    : QWidget(parent), m_store(store), m_kind(kind)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);
    auto* row = new QHBoxLayout;
    row->setSpacing(8);
    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("barcode"));
    m_field->setPlaceholderText(QStringLiteral("Scan or type barcode, then press Enter"));
    row->addWidget(m_field, 1);
    m_add = editor::button(QStringLiteral("Add"), "secondary", this);
    m_add->setObjectName(QStringLiteral("barcodeAdd"));
    row->addWidget(m_add);
    m_camera = editor::button(QStringLiteral("Scan with camera"), "", this);
    m_camera->setObjectName(QStringLiteral("scanWithCamera"));
    row->addWidget(m_camera);
    column->addLayout(row);
    m_status = new MessageLine(this);
    m_status->setObjectName(QStringLiteral("barcodeStatus"));
    column->addWidget(m_status);
    // Only this kind gets the details panel; for the others m_details stays null, which
    // showDetails() checks.
    if (kind == QLatin1String("barcode"))
        column->addWidget(buildDetails());
    column->addWidget(buildCreateForm());

    m_field->installEventFilter(this);
    connect(m_add, &QPushButton::clicked, this, [this] { lookup(m_field->text()); });
    connect(m_camera, &QPushButton::clicked, this, &BarcodeBlock::openCamera);
}

QWidget* BarcodeBlock::buildDetails()
{
    m_details = new QFrame(this);
    m_details->setObjectName(QStringLiteral("lastProduct"));
    m_details->setProperty("role", "notice");
    m_detailGrid = new QGridLayout(m_details);
    m_detailGrid->setContentsMargins(12, 10, 12, 10);
    m_detailGrid->setHorizontalSpacing(16);
    for (int i = 0; i < 5; ++i) {
        m_detailGrid->addWidget(editor::roleLabel(QLatin1String(kDetailNames[i]), "muted", m_details), 0, i);
        auto* value = editor::roleLabel(QString(), "fieldLabel", m_details);
        // The name lets showDetails() find this label again, so no separate pointer to it is kept.
        value->setObjectName(QLatin1String(kDetailNames[i]));
        m_detailGrid->addWidget(value, 1, i);
    }
    m_details->hide();
    return m_details;
}

QWidget* BarcodeBlock::buildCreateForm()
{
    auto* form = new QFrame(this);
    form->setObjectName(QStringLiteral("createForBarcode"));
    form->setProperty("role", "notice");
    auto* column = new QVBoxLayout(form);
    column->setContentsMargins(12, 10, 12, 12);
    column->setSpacing(8);
    m_createTitle = editor::roleLabel(QString(), "fieldLabel", form);
    column->addWidget(m_createTitle);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    m_newName = new QLineEdit(form);
    m_newName->setObjectName(QStringLiteral("newProductName"));
    m_newPrice = new QLineEdit(form);
    m_newPrice->setObjectName(QStringLiteral("newProductPrice"));
    auto* validator = new QDoubleValidator(0, 1e12, 2, m_newPrice);
    // The C locale fixes the decimal sign as a point, whatever the system's language.
    validator->setLocale(QLocale::c());
    validator->setNotation(QDoubleValidator::StandardNotation);
    m_newPrice->setValidator(validator);
    m_newCategory = new QLineEdit(form);
    m_newCategory->setObjectName(QStringLiteral("newProductCategory"));
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Product name")), m_newName, QString(), form), 0, 0);
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Price")), m_newPrice, QString(), form), 0, 1);
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Category (optional)")), m_newCategory, QString(), form), 0, 2);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 1);
    grid->setColumnStretch(2, 2);
    column->addLayout(grid);
    m_create = editor::button(QStringLiteral("Create & Add"), "primary", form);
    m_create->setObjectName(QStringLiteral("createAndAdd"));
    auto* foot = new QHBoxLayout;
    foot->addWidget(m_create);
    foot->addStretch(1);
    column->addLayout(foot);
    // The same filter serves these three fields, so Enter in one of them creates the product
    // without a click on the button.
    for (QLineEdit* edit : {m_newName, m_newPrice, m_newCategory})
        edit->installEventFilter(this);
    connect(m_create, &QPushButton::clicked, this, &BarcodeBlock::createProduct);
    m_createForm = form;
    form->hide();
    return form;
}

// Enter in the barcode field looks up, in the new product's fields creates; it goes no further (a
// form around the editor must not take a scanner's Enter as "save").
bool BarcodeBlock::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() != QEvent::KeyPress)
        return QWidget::eventFilter(watched, event);
    const int key = static_cast<QKeyEvent*>(event)->key();
    if (key != Qt::Key_Return && key != Qt::Key_Enter)
        return QWidget::eventFilter(watched, event);
    // The filter is installed on the barcode field and the three product fields only, so anything
    // else watched here belongs to the new product.
    if (watched == m_field)
        lookup(m_field->text());
    else
        createProduct();
    return true;
}

// The button changes its text but stays enabled; it is lookup() that turns calls away while the
// flag is set.
void BarcodeBlock::setBusy(bool busy)
{
    m_busy = busy;
    m_add->setText(busy ? QStringLiteral("Looking up...") : QStringLiteral("Add"));
}

// Disabling the button does not stop Enter in the form's fields, so createProduct() tests the flag
// as well.
void BarcodeBlock::setCreating(bool creating)
{
    m_creating = creating;
    m_create->setEnabled(!creating);
}

void BarcodeBlock::lookup(const QString& typed)
{
    const QString code = typed.trimmed();
    if (code.isEmpty() || m_busy)
        return;
    setBusy(true);
    m_status->clear();
    // Withdraws an offer left from an earlier code, so that no product can be created for it while
    // this look-up runs.
    offer(QString());
    // The code is captured by value: the messages and the offer name what was asked for, even if
    // the field has been edited since.
    itemLookup::itemByBarcode(code)
        .then(this,
              [this, code](const QJsonObject& answer) {
                  const QJsonObject item = answer.value(QLatin1String("item")).toObject();
                  // An answer without an "item" object, or with an empty one, means that no
                  // product carries the code.
                  if (item.isEmpty())
                      offer(code);
                  else
                      found(item, code);
                  setBusy(false);
                  m_field->setFocus(Qt::OtherFocusReason);
              })
        .onFailed(this, [this, code](const ApiError&) {
            offer(code);
            setBusy(false);
            m_field->setFocus(Qt::OtherFocusReason);
        });
}

void BarcodeBlock::found(const QJsonObject& item, const QString& code)
{
    editor::addOrIncrement(m_store, item, m_kind);
    // Must be set before showDetails(), which reads m_last.
    m_last = item;
    showDetails();
    m_status->showSuccess(items::Item::fromJson(item).productName + QStringLiteral(" added (barcode ") + code + QStringLiteral(")."));
    // An empty field makes the next Enter mean "save and print" in the barcode bill editor, and
    // lets the next scan start from nothing.
    m_field->clear();
}

// Offers a new product for `code`; an empty code withdraws the offer.
void BarcodeBlock::offer(const QString& code)
{
    // createProduct() sends this code, not the field's text. The inputs are emptied for each new
    // offer so that nothing carries over from the last product. An empty code leaves the status
    // line alone, which is why a success message survives the withdrawal that follows it.
    m_offered = code;
    if (!code.isEmpty()) {
        m_status->showError(QStringLiteral("No product found for barcode ") + code + QLatin1Char('.'));
        m_createTitle->setText(QStringLiteral("Create product for barcode ") + code);
        m_newName->clear();
        m_newPrice->clear();
        m_newCategory->clear();
    }
    m_createForm->setVisible(!code.isEmpty());
}

void BarcodeBlock::createProduct()
{
    // Enter and the button both lead here, so the checks are made here: without an offered code
    // there is nothing to create, and a second press during a request would send the product
    // twice.
    if (m_offered.isEmpty() || m_creating)
        return;
    const QString name = m_newName->text().trimmed();
    if (name.isEmpty()) {
        m_status->showError(QStringLiteral("Enter a product name to create it."));
        m_newName->setFocus(Qt::OtherFocusReason);
        return;
    }
    setCreating(true);
    // A price that cannot be read, such as a blank one, is sent as 0. The tax rate starts at 5 for
    // taxed kinds and 0 for untaxed ones.
    const QJsonObject body{
        {QStringLiteral("itemType"), QStringLiteral("Product")},
        {QStringLiteral("productName"), name},
        {QStringLiteral("sellingPrice"), readAmount(m_newPrice->text()).value_or(0)},
        {QStringLiteral("barcode"), m_offered},
        {QStringLiteral("category"), m_newCategory->text().trimmed()},
        {QStringLiteral("primaryUnit"), QStringLiteral("PCS")},
        {QStringLiteral("taxRate"), billing::isUntaxedKind(m_kind) ? 0 : 5},
    };
    itemLookup::createQuickItem(body)
        .then(this,
              [this](const QJsonObject& answer) {
                  const QJsonObject item = answer.value(QLatin1String("item")).toObject();
                  editor::addOrIncrement(m_store, item, m_kind);
                  m_last = item;
                  showDetails();
                  m_status->showSuccess(items::Item::fromJson(item).productName + QStringLiteral(" created and added."));
                  // Clears m_offered and hides the form, so another Enter cannot create the same
                  // product again. On failure the offer and the typed values stay, ready for
                  // another try.
                  offer(QString());
                  m_field->clear();
                  setCreating(false);
                  m_field->setFocus(Qt::OtherFocusReason);
              })
        .onFailed(this, [this](const ApiError& error) {
            m_status->showError(error.message());
            setCreating(false);
            m_field->setFocus(Qt::OtherFocusReason);
        });
}

void BarcodeBlock::showDetails()
{
    if (!m_details)
        return;
    const QStringList values = detailValues(items::Item::fromJson(m_last));
    // findChild() matches by object name, so each label must have been created in buildDetails()
    // with exactly these names.
    for (int i = 0; i < 5; ++i)
        m_details->findChild<QLabel*>(QLatin1String(kDetailNames[i]))->setText(values[i]);
    m_details->show();
}

void BarcodeBlock::openCamera()
{
    // m_scanner is a QPointer and turns null once the scanner is deleted; until then a second
    // click raises the open one instead of starting another.
    if (m_scanner) {
        m_scanner->raise();
        return;
    }
    m_scanner = new CameraScanner(window());
    connect(m_scanner, &CameraScanner::detected, this, [this](const QString& text) {
        // deleteLater() waits for the event loop, so the scanner outlives its own signal. If a
        // look-up is already running, lookup() ignores this code, but it stays in the field for a
        // later Enter.
        m_scanner->deleteLater();
        m_field->setText(text.trimmed());
        lookup(text);
    });
    connect(m_scanner, &CameraScanner::closeRequested, m_scanner, &QObject::deleteLater);
    m_scanner->open();
}

} // namespace qv
