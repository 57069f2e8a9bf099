// The item form's values: reset, filling from a record, the body it sends, custom field rows.
#include "catalogue/ProductForm.h"

#include "common/ImageChooser.h"
#include "common/Styled.h"
#include "common/TextArea.h"
#include "format/Format.h"
#include "format/Money.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>

namespace qv {

namespace {

// Moves values between an item record and the form's widgets. fill() writes a record into every
// input and reset() does the same with a blank one; body() reads the inputs back into the JSON
// object to be sent. The set of touched fields links the two directions: fill() empties it, typing
// adds to it, and body() uses it to decide whether a number goes out as a number or as the text it
// was filled with. Custom field rows live in one list that is rebuilt on each fill and read in
// order by body().
const char* const kDefaultCustomLabels[] = {"SPH", "CYL", "Axis", "Lens Type"};

// The labels come with empty values. customFields() keeps a row that has only a label, so a new
// item left as it is sends these four, and fill() still leaves the section closed for such a
// record.
QList<items::CustomField> defaultCustomFields()
{
    QList<items::CustomField> fields;
    for (const char* label : kDefaultCustomLabels) {
        items::CustomField field;
        field.label = QLatin1String(label);
        fields.append(field);
    }
    return fields;
}

// The checked state and the "active" style property are set together so that behaviour and look
// agree.
void setActive(QPushButton* button, bool active)
{
    button->setChecked(active);
    setStyleProperty(button, "active", active);
}

// No value gives an empty text, which keeps "not set" apart from a stored 0.
QString numberText(const std::optional<double>& value) { return value ? toText(QJsonValue(*value)) : QString(); }

// Text of a non-zero number, empty for 0 or none.
QString nonZeroText(const std::optional<double>& value) { return value.value_or(0) == 0 ? QString() : numberText(value); }

// Text of a number, "0" for none.
QString zeroForNone(const std::optional<double>& value) { return value ? numberText(value) : QStringLiteral("0"); }

} // namespace

// The type is kept as given, and body() sends it back in that spelling. The stock fields are
// hidden regardless of case, so a stored "service" hides them too.
void ProductForm::setItemType(const QString& type)
{
    m_itemType = type;
    setActive(m_product, type == QLatin1String("Product"));
    setActive(m_service, type == QLatin1String("Service"));
    m_stockFields->setVisible(type.compare(QLatin1String("Service"), Qt::CaseInsensitive) != 0);
}

void ProductForm::setTaxRate(const QString& rate)
{
    QComboBox* combo = m_choices.value(QStringLiteral("taxRate"));
    const int slabs = combo->property("slabCount").toInt();
    // Removes the extra rate left by an earlier record, so that at most one stands behind the
    // slabs. With six slabs, a stored 12 becomes entry 6; filling a record with 18 next removes it
    // and selects entry 4.
    while (combo->count() > slabs)
        combo->removeItem(slabs);
    // A stored rate outside the slabs stays a choice, so that saving sends it back unchanged.
    if (combo->findData(rate) < 0)
        combo->addItem(rate + QStringLiteral("% "), rate);
    combo->setCurrentIndex(combo->findData(rate));
    // Set here as well because currentIndexChanged is silent when the index stays the same.
    m_gstChip->setText(rate + QStringLiteral("% GST"));
}

// A value that is not among the options is replaced by the fallback, and saving then sends the
// fallback. This differs from setTaxRate(), which adds an unknown rate. An empty discount type,
// for instance, becomes "percent".
void ProductForm::setChoice(const QString& name, const QString& value, const QString& fallback)
{
    QComboBox* combo = m_choices.value(name);
    const int index = combo->findData(value);
    combo->setCurrentIndex(index >= 0 ? index : combo->findData(fallback));
}

void ProductForm::reset()
{
    items::Item blank;
    blank.customFields = defaultCustomFields();
    // Going through fill() means a blank form passes the same steps as a record, including
    // clearing the touched marks. The setText() calls below do not set them again.
    fill(blank);
    setHeading(QStringLiteral("Basic Details"));
    for (const char* name : {"openingQuantity", "openingPurchasePrice", "openingStockValue"})
        m_fields.value(QLatin1String(name))->setText(QStringLiteral("0"));
    setCustomFieldsOpen(false);
}

void ProductForm::fill(const items::Item& item, const QString& nameSuffix)
{
    // Missing numbers are shown in three ways. Prices stay empty when there is none, the opening
    // values show "0", and discount, wholesale price and stock limits are empty for 0 as well as
    // for none. A discount of 0 is therefore sent back as "".
    const std::pair<const char*, QString> texts[] = {
        {"productName", item.productName + nameSuffix},
        {"sku", item.sku},
        {"brand", item.brand},
        {"primaryUnit", item.primaryUnit},
        {"hsnSac", item.hsnSac},
        {"barcode", item.barcode},
        {"category", item.category},
        {"cess", item.cess},
        {"sellingPrice", numberText(item.sellingPrice)},
        {"purchasePrice", numberText(item.purchasePrice)},
        {"openingQuantity", zeroForNone(item.openingQuantity)},
        {"openingPurchasePrice", zeroForNone(item.openingPurchasePrice)},
        {"openingStockValue", zeroForNone(item.openingStockValue)},
        {"discount", nonZeroText(item.discount)},
        {"wholesalePrice", nonZeroText(item.wholesalePrice)},
        {"reorderLevel", nonZeroText(item.reorderLevel)},
        {"maximumStock", nonZeroText(item.maximumStock)},
    };
    // Each name must have been registered by addLine() or addNumber(): an unknown one gives a null
    // pointer here.
    for (const auto& [name, text] : texts)
        m_fields.value(QLatin1String(name))->setText(text);
    setItemType(item.itemType.isEmpty() ? QStringLiteral("Product") : item.itemType);
    // Tests whether a rate exists, not whether it is zero: a stored 0 stays 0, and only a record
    // without a rate gets 5.
    setTaxRate(item.taxRate ? numberText(item.taxRate) : QStringLiteral("5"));
    setChoice(QStringLiteral("sellingPriceTaxMode"), item.sellingPriceTaxMode, QStringLiteral("with_tax"));
    setChoice(QStringLiteral("purchasePriceTaxMode"), item.purchasePriceTaxMode, QStringLiteral("with_tax"));
    setChoice(QStringLiteral("discountType"), item.discountType, QStringLiteral("percent"));
    setChoice(QStringLiteral("status"), item.status, QStringLiteral("active"));
    m_flags.value(QStringLiteral("showOnlineDiscount"))->setChecked(item.showOnlineDiscount);
    m_flags.value(QStringLiteral("inventoryTracking"))->setChecked(item.inventoryTracking);
    m_flags.value(QStringLiteral("lowStockAlert"))->setChecked(item.lowStockAlert);
    m_description->setPlainText(item.description);
    m_image->setDataUrl(item.imageUrl);
    setCustomFields(item.customFields.isEmpty() ? defaultCustomFields() : item.customFields);
    // Looks at the record and not at the default rows. One field with both label and value opens
    // the section; SPH without a value does not.
    const bool anyFilled = std::any_of(item.customFields.begin(), item.customFields.end(),
                                       [](const items::CustomField& f) { return !f.label.isEmpty() && !f.value.isEmpty(); });
    setCustomFieldsOpen(anyFilled);
    // Marks left from typing in the previous record would make body() send this record's untouched
    // numbers as numbers instead of the filled text.
    m_touched.clear();
}

QJsonObject ProductForm::body(const QString& sku) const
{
    auto text = [this](const char* name) { return m_fields.value(QLatin1String(name))->text(); };
    // Every number field of the form takes two decimals (its validator).
    auto number = [this](const char* name) -> QJsonValue {
        const QString typed = m_fields.value(QLatin1String(name))->text();
        // An emptied field gives the JSON string "", not null, because a QString always becomes a
        // string value.
        if (typed.trimmed().isEmpty())
            return QString();
        const std::optional<double> n = readNumber(typed, kAmountDecimals);
        // Only a touched field that can be read becomes a number. "12.5" from the record and left
        // alone goes out as "12.5"; typed by the user it goes out as 12.5. Text that cannot be
        // read is sent as it stands.
        return m_touched.contains(QLatin1String(name)) && n ? QJsonValue(*n) : QJsonValue(typed);
    };
    auto choice = [this](const char* name) { return m_choices.value(QLatin1String(name))->currentData().toString(); };
    auto flag = [this](const char* name) { return m_flags.value(QLatin1String(name))->isChecked(); };
    return QJsonObject{
        {QStringLiteral("itemType"), m_itemType},
        {QStringLiteral("productName"), text("productName")},
        {QStringLiteral("sku"), sku},
        {QStringLiteral("sellingPrice"), number("sellingPrice")},
        {QStringLiteral("sellingPriceTaxMode"), choice("sellingPriceTaxMode")},
        {QStringLiteral("taxRate"), choice("taxRate")},
        {QStringLiteral("primaryUnit"), text("primaryUnit")},
        {QStringLiteral("hsnSac"), text("hsnSac")},
        {QStringLiteral("purchasePrice"), number("purchasePrice")},
        {QStringLiteral("purchasePriceTaxMode"), choice("purchasePriceTaxMode")},
        {QStringLiteral("barcode"), text("barcode")},
        {QStringLiteral("category"), text("category")},
        {QStringLiteral("description"), m_description->toPlainText()},
        {QStringLiteral("openingQuantity"), number("openingQuantity")},
        {QStringLiteral("openingPurchasePrice"), number("openingPurchasePrice")},
        {QStringLiteral("openingStockValue"), number("openingStockValue")},
        {QStringLiteral("cess"), text("cess")},
        {QStringLiteral("showOnlineDiscount"), flag("showOnlineDiscount")},
        {QStringLiteral("inventoryTracking"), flag("inventoryTracking")},
        {QStringLiteral("lowStockAlert"), flag("lowStockAlert")},
        {QStringLiteral("discount"), number("discount")},
        {QStringLiteral("discountType"), choice("discountType")},
        {QStringLiteral("brand"), text("brand")},
        {QStringLiteral("wholesalePrice"), number("wholesalePrice")},
        {QStringLiteral("reorderLevel"), number("reorderLevel")},
        {QStringLiteral("maximumStock"), number("maximumStock")},
        {QStringLiteral("imageUrl"), m_image->dataUrl()},
        {QStringLiteral("status"), choice("status")},
        {QStringLiteral("customFields"), customFields()},
    };
}

QJsonArray ProductForm::customFields() const
{
    QJsonArray fields;
    for (const CustomRow& row : m_customRows) {
        const QString label = row.label->text().trimmed();
        const QString value = row.value->text().trimmed();
        // Only rows with both parts empty are dropped, after trimming; a row with just a label or
        // just a value is sent.
        if (!label.isEmpty() || !value.isEmpty())
            fields.append(QJsonObject{{QStringLiteral("label"), label}, {QStringLiteral("value"), value}});
    }
    return fields;
}

void ProductForm::setCustomFields(const QList<items::CustomField>& fields)
{
    // Deleting a row also deletes its fields and takes it out of the layout. It can be done at
    // once because this runs from fill(), not from a row's own button.
    for (const CustomRow& row : std::as_const(m_customRows))
        delete row.row;
    // The list still holds pointers to the deleted widgets and has to be emptied before new rows
    // are added.
    m_customRows.clear();
    for (const items::CustomField& f : fields)
        addCustomRow(f.label, f.value);
}

void ProductForm::addCustomRow(const QString& label, const QString& value)
{
    auto* row = new QWidget(m_customBody);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    auto* name = new QLineEdit(label, row);
    name->setPlaceholderText(QStringLiteral("Right Eye SPH"));
    name->setAccessibleName(QStringLiteral("Field Name"));
    auto* val = new QLineEdit(value, row);
    val->setPlaceholderText(QStringLiteral("0.00"));
    val->setAccessibleName(QStringLiteral("Value"));
    auto* remove = new QPushButton(QStringLiteral("Remove"), row);
    remove->setProperty("variant", "danger");
    h->addWidget(name, 1);
    h->addWidget(val, 1);
    h->addWidget(remove);
    // The row is identified by its widget and not by its index, since indexes shift: once row 0 is
    // removed, the former row 2 is row 1.
    connect(remove, &QPushButton::clicked, this, [this, row] { removeCustomRow(row); });
    m_customLayout->addWidget(row);
    // Appended in the same order as to the layout, so the fields are sent in the order shown.
    m_customRows.append({row, name, val, remove});
}

void ProductForm::removeCustomRow(QWidget* row)
{
    for (qsizetype i = 0; i < m_customRows.size(); ++i) {
        if (m_customRows.at(i).row == row) {
            m_customRows.removeAt(i);
            // This runs inside the clicked signal of a button within the row, so the row must
            // outlive the call. It is hidden at once and deleted when control is back in the event
            // loop.
            row->hide();
            row->deleteLater();
            break;
        }
    }
    if (m_customRows.isEmpty())
        addCustomRow(); // the section always holds one row
}

void ProductForm::setCustomFieldsOpen(bool open)
{
    // Kept separately because isVisible() is also false while a parent is hidden, such as a closed
    // drawer. Closing the section only hides the rows; body() still sends them.
    m_customOpen = open;
    m_customBody->setVisible(open);
    m_customToggle->setText(open ? QStringLiteral("Hide Custom Fields") : QStringLiteral("Add Custom Fields"));
}

} // namespace qv
