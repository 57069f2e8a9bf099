// The item form's layout.
#include "catalogue/ProductForm.h"

#include "catalogue/ItemImport.h"
#include "common/Card.h"
#include "common/FormLayout.h"
#include "common/ImageChooser.h"
#include "common/TextArea.h"

#include <QCheckBox>
#include <QComboBox>
#include <QCompleter>
#include <QDateTime>
#include <QDoubleValidator>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPushButton>
#include <QStringListModel>
#include <QVBoxLayout>

namespace qv {

namespace {

// Builds the widgets of the item form: four sections stacked in one column, with the codes, custom
// field and stock sections following the basics. The add helpers create each input and register it
// under its JSON name, and that name is the only link to the code that fills the form and reads it
// back. An input made without them would be missing there. Signal connections made here keep the
// tax chip, the item type and the set of touched number fields in step with the user. The
// constructor ends with reset(), which relies on every input having been registered.
QLabel* muted(const QString& text, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    label->setProperty("role", "muted");
    label->setWordWrap(true);
    return label;
}

// Equal stretch keeps both columns the same width whatever inputs they hold. The grid has no
// parent yet: the caller has to add it to a card's layout, which then takes ownership.
QGridLayout* twoColumns()
{
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(16);
    grid->setVerticalSpacing(12);
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    return grid;
}

QWidget* labelled(const QString& label, QWidget* input, QWidget* parent, FieldMark mark = FieldMark::None)
{
    return stackedField(fieldLabel(label, mark), input, QString(), parent);
}

// Shown text first, stored value second. The selling and the purchase price share this list, and
// fill() falls back to "with_tax", so that value has to stay in it.
const QList<QPair<QString, QString>> kTaxModes{{QStringLiteral("with Tax"), QStringLiteral("with_tax")},
                                               {QStringLiteral("without Tax"), QStringLiteral("without_tax")}};

} // namespace

ProductForm::ProductForm(QWidget* parent)
    : QWidget(parent)
{
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(16);
    m_heading = new QLabel(QStringLiteral("Basic Details"), this);
    m_heading->setObjectName(QStringLiteral("formHeading"));
    m_heading->setProperty("role", "subheading");
    column->addWidget(m_heading);
    // The sections are built in the order they are shown, which also gives the Tab order from one
    // to the next.
    column->addWidget(buildBasics());
    column->addWidget(buildCodes());
    column->addWidget(buildCustomFields());
    column->addWidget(buildOpeningStock());
    // Has to come last: it goes through fill(), which looks up inputs by name without a null check
    // and also uses the stock, custom field and picture widgets. It gives the custom fields toggle
    // its text as well.
    reset();
}

void ProductForm::setHeading(const QString& heading) { m_heading->setText(heading); }

// The name serves as object name and as key in m_fields, so it must be unique in the form and
// match the key that fill() and body() use. A second field under the same name would replace the
// first in the hash.
QLineEdit* ProductForm::addLine(const QString& name, const QString& placeholder, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(name);
    edit->setPlaceholderText(placeholder);
    m_fields.insert(name, edit);
    return edit;
}

// A number field is a line field with a validator and a touched mark. `whole` allows digits only;
// otherwise two decimals are accepted, as body() expects when it reads the number back.
QLineEdit* ProductForm::addNumber(const QString& name, const QString& placeholder, bool whole, QWidget* parent)
{
    QLineEdit* edit = addLine(name, placeholder, parent);
    if (whole) {
        // The upper limit stays below the largest 32-bit int, 2,147,483,647, because QIntValidator
        // works with int.
        edit->setValidator(new QIntValidator(0, 2'000'000'000, edit));
    } else {
        auto* validator = new QDoubleValidator(0, 1e13, 2, edit);
        // With the C locale the decimal sign is a point on every system, so 12.50 is typed the
        // same way everywhere.
        validator->setLocale(QLocale::c());
        // Without this the validator would also accept scientific input such as 1e5.
        validator->setNotation(QDoubleValidator::StandardNotation);
        edit->setValidator(validator);
    }
    edit->setInputMethodHints(whole ? Qt::ImhDigitsOnly : Qt::ImhFormattedNumbersOnly);
    m_numbers.insert(name);
    // textEdited is emitted for the user's typing but not for setText(), so filling the form does
    // not mark a field as touched. With textChanged every filled number would count as typed, and
    // body() would send it as a number.
    connect(edit, &QLineEdit::textEdited, this, [this, name] { m_touched.insert(name); });
    return edit;
}

// The value is stored as item data, and that is what gets searched for and sent; the text is for
// display only. The first option is selected as soon as it is added, so a choice with options has
// a selection from the start.
QComboBox* ProductForm::addChoice(const QString& name, const QList<QPair<QString, QString>>& options, QWidget* parent)
{
    auto* combo = new QComboBox(parent);
    combo->setObjectName(name);
    for (const auto& [text, value] : options)
        combo->addItem(text, value);
    m_choices.insert(name, combo);
    return combo;
}

// Puts a small companion (a mode choice, a chip or a button) to the right of an input. Only the
// input stretches; the companion keeps its natural width.
QWidget* ProductForm::withSide(QWidget* main, QWidget* side, QWidget* parent)
{
    auto* row = new QWidget(parent);
    auto* h = new QHBoxLayout(row);
    h->setContentsMargins(0, 0, 0, 0);
    h->setSpacing(8);
    h->addWidget(main, 1);
    h->addWidget(side);
    return row;
}

QWidget* ProductForm::buildBasics()
{
    auto* card = new Card(this);
    auto* chips = new QWidget(card);
    auto* chipRow = new QHBoxLayout(chips);
    chipRow->setContentsMargins(0, 0, 0, 0);
    chipRow->setSpacing(8);
    // setItemType keeps one chip checked. No exclusive button group: Tab would then reach only the
    // checked chip, and the other one only by arrow keys.
    m_product = new QPushButton(QStringLiteral(" Product "), chips);
    m_service = new QPushButton(QStringLiteral(" Service "), chips);
    for (QPushButton* chip : {m_product, m_service}) {
        // A click on a checkable button flips it before `clicked` is emitted, so clicking the
        // active chip would uncheck it. The handlers below call setItemType(), which checks it
        // again.
        chip->setCheckable(true);
        chip->setProperty("variant", "tab");
        chipRow->addWidget(chip);
    }
    chipRow->addStretch(1);
    // `clicked` is not emitted by setChecked(), so setItemType() can set both chips without
    // calling itself again.
    connect(m_product, &QPushButton::clicked, this, [this] { setItemType(QStringLiteral("Product")); });
    connect(m_service, &QPushButton::clicked, this, [this] { setItemType(QStringLiteral("Service")); });
    card->body()->addWidget(chips);

    QGridLayout* grid = twoColumns();
    grid->addWidget(labelled(QStringLiteral("Product Name"), addLine(QStringLiteral("productName"), QStringLiteral("Enter Item Name"), card),
                          card, FieldMark::Required), 0, 0);
    grid->addWidget(labelled(QStringLiteral("SKU"), addLine(QStringLiteral("sku"), QStringLiteral("Auto-generated if left blank"), card), card), 0, 1);
    QLineEdit* brand = addLine(QStringLiteral("brand"), QStringLiteral("Select or type a brand"), card);
    // The completer works on a model owned by the form, so setBrandNames() can exchange the names
    // at any time without a new completer. The field still accepts a brand that is not in the
    // list.
    m_brandNames = new QStringListModel(this);
    m_brandCompleter = new QCompleter(m_brandNames, brand);
    m_brandCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    // Matches anywhere in the name, not just at its start: typing "ban" also offers "Ray-Ban".
    m_brandCompleter->setFilterMode(Qt::MatchContains);
    brand->setCompleter(m_brandCompleter);
    grid->addWidget(labelled(QStringLiteral("Brand"), brand, card), 1, 0);
    // Each value is made before its mode choice: creation order is the Tab order.
    QLineEdit* sellingPrice = addNumber(QStringLiteral("sellingPrice"), QStringLiteral("Enter Selling Price"), false, card);
    QWidget* selling = withSide(sellingPrice, addChoice(QStringLiteral("sellingPriceTaxMode"), kTaxModes, card), card);
    grid->addWidget(labelled(QStringLiteral("Selling Price"), selling, card), 1, 1);
    // The values are the rates as plain text, because setTaxRate() looks a rate up by its text:
    // "0.25" is found, "0.250" would not be.
    QComboBox* tax = addChoice(QStringLiteral("taxRate"), {{QStringLiteral("0% "), QStringLiteral("0")},
                                                           {QStringLiteral("0.25% "), QStringLiteral("0.25")},
                                                           {QStringLiteral("3% "), QStringLiteral("3")},
                                                           {QStringLiteral("5% "), QStringLiteral("5")},
                                                           {QStringLiteral("18% "), QStringLiteral("18")},
                                                           {QStringLiteral("40% "), QStringLiteral("40")}}, card);
    tax->setProperty("slabCount", tax->count()); // the offered slabs; a stored other rate is added after them
    m_gstChip = new QLabel(card);
    m_gstChip->setObjectName(QStringLiteral("gstChip"));
    m_gstChip->setStyleSheet(QStringLiteral("background: #EEF2FF; color: #4338CA; border-radius: 10px; padding: 4px 10px; font-weight: 600;"));
    // Follows the user's choice. The options were added before this connection, so the chip stays
    // empty until the constructor's reset() sets a rate.
    connect(tax, &QComboBox::currentIndexChanged, this, [this, tax] { m_gstChip->setText(tax->currentData().toString() + QStringLiteral("% GST")); });
    grid->addWidget(labelled(QStringLiteral("Tax Slab"), withSide(tax, m_gstChip, card), card, FieldMark::Required), 2, 0);
    // As with the prices, the value is made before its type. "percent" is both the first option
    // and the fallback in fill().
    QLineEdit* discountValue = addNumber(QStringLiteral("discount"), QStringLiteral("0"), false, card);
    QWidget* discount = withSide(discountValue, addChoice(QStringLiteral("discountType"), {{QStringLiteral("%"), QStringLiteral("percent")},
                                                                                          {QStringLiteral("₹"), QStringLiteral("amount")}}, card), card);
    grid->addWidget(labelled(QStringLiteral("Discount"), discount, card), 2, 1);
    grid->addWidget(labelled(QStringLiteral("Primary Unit"), addLine(QStringLiteral("primaryUnit"), QStringLiteral("PCS"), card), card), 3, 0);
    grid->addWidget(labelled(QStringLiteral("Wholesale Price"), addNumber(QStringLiteral("wholesalePrice"), QStringLiteral("0.00"), false, card), card), 3, 1);
    grid->addWidget(labelled(QStringLiteral("Status"), addChoice(QStringLiteral("status"), {{QStringLiteral("Active"), QStringLiteral("active")},
                                                                                      {QStringLiteral("Inactive"), QStringLiteral("inactive")}}, card), card), 4, 0);
    card->body()->addLayout(grid);
    return card;
}

QWidget* ProductForm::buildCodes()
{
    auto* card = new Card(this);
    QGridLayout* grid = twoColumns();
    grid->addWidget(labelled(QStringLiteral("HSN/SAC"), addLine(QStringLiteral("hsnSac"), QStringLiteral("HSN/SAC"), card), card), 0, 0);
    QLineEdit* purchasePrice = addNumber(QStringLiteral("purchasePrice"), QString(), false, card);
    QWidget* purchase = withSide(purchasePrice, addChoice(QStringLiteral("purchasePriceTaxMode"), kTaxModes, card), card);
    grid->addWidget(labelled(QStringLiteral("Purchase Price"), purchase, card), 0, 1);
    m_autoBarcode = new QPushButton(QStringLiteral("Auto Generate"), card);
    m_autoBarcode->setObjectName(QStringLiteral("autoBarcode"));
    m_autoBarcode->setProperty("variant", "secondary");
    QLineEdit* barcode = addLine(QStringLiteral("barcode"), QStringLiteral("2273546838467"), card);
    // The button is made before the barcode field, so by creation order Tab would reach it first.
    // This puts the field in front of its button.
    setTabOrder(barcode, m_autoBarcode);
    // Replaces whatever the field holds. The code is derived from the current time in
    // milliseconds, so a later click starts from another value.
    connect(m_autoBarcode, &QPushButton::clicked, this, [barcode] {
        barcode->setText(catalogue::generateImportBarcode(QDateTime::currentMSecsSinceEpoch(), 0));
    });
    grid->addWidget(labelled(QStringLiteral("Barcode"), withSide(barcode, m_autoBarcode, card), card), 1, 0);
    QLineEdit* category = addLine(QStringLiteral("category"), QStringLiteral("Select or type a category"), card);
    // The same arrangement as for the brand: the names are suggestions, and a new category may be
    // typed.
    m_categoryNames = new QStringListModel(this);
    m_categoryCompleter = new QCompleter(m_categoryNames, category);
    m_categoryCompleter->setCaseSensitivity(Qt::CaseInsensitive);
    m_categoryCompleter->setFilterMode(Qt::MatchContains);
    category->setCompleter(m_categoryCompleter);
    grid->addWidget(labelled(QStringLiteral("Category"), category, card), 1, 1);
    card->body()->addLayout(grid);
    m_description = new TextArea(4, card);
    m_description->setObjectName(QStringLiteral("description"));
    m_description->setPlaceholderText(QStringLiteral("Add product description here..."));
    card->body()->addWidget(labelled(QStringLiteral("Description"), m_description, card));
    m_image = new ImageChooser(card);
    // The offered types and the message below name the same three formats and have to be changed
    // together.
    m_image->setOfferedTypes({QStringLiteral("image/png"), QStringLiteral("image/jpeg"), QStringLiteral("image/webp")});
    m_image->setNotImageMessage(QStringLiteral("Please choose a PNG, JPEG or WebP picture."));
    m_image->setPreviewAccessibleName(QStringLiteral("Product image"));
    m_image->setRemoveText(QStringLiteral("Remove"));
    // The form does not show a refusal itself; it passes the message on through its own signal for
    // the owner to display.
    connect(m_image, &ImageChooser::refused, this, &ProductForm::imageRefused);
    card->body()->addWidget(labelled(QStringLiteral("Product Image"), m_image, card));
    return card;
}

QWidget* ProductForm::buildCustomFields()
{
    auto* card = new Card(this);
    auto* head = new QHBoxLayout;
    auto* title = fieldLabel(QStringLiteral("Custom Fields "), FieldMark::Optional, card);
    title->setProperty("role", "subheading");
    head->addWidget(title, 1);
    // Made without text: setCustomFieldsOpen() sets it according to the state, so the wording is
    // kept in one place.
    m_customToggle = new QPushButton(card);
    m_customToggle->setObjectName(QStringLiteral("customToggle"));
    m_customToggle->setProperty("variant", "secondary");
    connect(m_customToggle, &QPushButton::clicked, this, [this] { setCustomFieldsOpen(!m_customOpen); });
    head->addWidget(m_customToggle);
    card->body()->addLayout(head);
    card->body()->addWidget(muted(QStringLiteral("Save user-specific product details like eye power, lens type, batch notes, or any extra value."), card));
    m_customBody = new QWidget(card);
    auto* v = new QVBoxLayout(m_customBody);
    v->setContentsMargins(0, 0, 0, 0);
    // The rows get a layout of their own inside the body. New rows are appended to it and so
    // appear above the Add Field button, which follows in the outer layout.
    m_customLayout = new QVBoxLayout;
    m_customLayout->setSpacing(8);
    v->addLayout(m_customLayout);
    m_addField = new QPushButton(QStringLiteral("Add Field"), m_customBody);
    m_addField->setObjectName(QStringLiteral("addCustomField"));
    connect(m_addField, &QPushButton::clicked, this, [this] { addCustomRow(); });
    v->addWidget(m_addField, 0, Qt::AlignLeft);
    card->body()->addWidget(m_customBody);
    return card;
}

QWidget* ProductForm::buildOpeningStock()
{
    auto* card = new Card(this);
    // Services hold no stock: they see only the details below.
    m_stockFields = new QWidget(card);
    auto* stock = new QVBoxLayout(m_stockFields);
    stock->setContentsMargins(0, 0, 0, 0);
    // Takes over the card's spacing, so that the extra container does not show in the layout.
    stock->setSpacing(card->body()->spacing());
    auto* title = fieldLabel(QStringLiteral("Opening Stock "), FieldMark::Optional, m_stockFields);
    title->setProperty("role", "subheading");
    stock->addWidget(title);
    QGridLayout* grid = twoColumns();
    // Quantities may be fractional, such as 2.5, while the reorder level and the maximum stock
    // below take whole numbers only.
    grid->addWidget(labelled(QStringLiteral("Opening Quantity"), addNumber(QStringLiteral("openingQuantity"), QString(), false, card), card), 0, 0);
    grid->addWidget(labelled(QStringLiteral("Opening Purchase Price (with tax)"),
                          addNumber(QStringLiteral("openingPurchasePrice"), QString(), false, card), card), 0, 1);
    grid->addWidget(labelled(QStringLiteral("Opening Stock Value (with tax)"),
                          addNumber(QStringLiteral("openingStockValue"), QString(), false, card), card), 1, 0);
    grid->addWidget(labelled(QStringLiteral("Reorder Level"), addNumber(QStringLiteral("reorderLevel"), QStringLiteral("Low-stock alert below this"), true, card), card), 1, 1);
    grid->addWidget(labelled(QStringLiteral("Maximum Stock"), addNumber(QStringLiteral("maximumStock"), QStringLiteral("0"), true, card), card), 2, 0);
    // Adding the grid moves its widgets from the card into m_stockFields, the parent of this
    // layout. That is why hiding m_stockFields hides them all. Their values stay, and body() reads
    // them whether they are visible or not.
    stock->addLayout(grid);
    card->body()->addWidget(m_stockFields);
    // Added to the card and not to m_stockFields, so it stays visible for a service.
    card->body()->addWidget(buildMoreDetails());
    return card;
}

QWidget* ProductForm::buildMoreDetails()
{
    auto* card = new Card(this, QStringLiteral("More Details?"));
    card->body()->addWidget(muted(QStringLiteral("Cess, Show OnlineDiscount, Inventory tracking, Low stock alerts etc.."), card));
    // A plain line and not a number field: cess is kept and sent as text, with no validator.
    card->body()->addWidget(addLine(QStringLiteral("cess"), QStringLiteral("Cess"), card));
    const char* const flags[][2] = {{"showOnlineDiscount", "Show Online Discount"},
                                    {"inventoryTracking", "Inventory Tracking"},
                                    {"lowStockAlert", "Low Stock Alert"}};
    // The first entry of a pair is the JSON name, used as object name and as key in m_flags;
    // fill() and body() look the switches up by it. A new switch needs an entry in both of them
    // too.
    for (const auto& [name, text] : flags) {
        auto* box = new QCheckBox(QLatin1String(text), card);
        box->setObjectName(QLatin1String(name));
        m_flags.insert(QLatin1String(name), box);
        card->body()->addWidget(box);
    }
    return card;
}

// Replaces the whole suggestion list; the text already in the field is left alone.
void ProductForm::setCategoryNames(const QStringList& names) { m_categoryNames->setStringList(names); }
void ProductForm::setBrandNames(const QStringList& names) { m_brandNames->setStringList(names); }

} // namespace qv
