// The sections of the document editor, top to bottom.
#include "billing/EditorBarcode.h"
#include "billing/EditorLines.h"
#include "billing/EditorPickers.h"
#include "billing/EditorProfile.h"
#include "billing/EditorWidgets.h"
#include "billing/InvoiceEditor.h"
#include "billing/InvoiceStore.h"
#include "common/Card.h"
#include "common/FormLayout.h"
#include "common/TextArea.h"
#include "format/Format.h"
#include "service/CustomersApi.h"
#include "service/ItemLookupApi.h"
#include "service/ItemsApi.h"

#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

namespace {

// The first of `texts` that is not blank, trimmed, else `otherwise`.
QString firstOf(std::initializer_list<QString> texts, const QString& otherwise)
{
    // Order is preference: callers list the better text first, and later ones are looked at only
    // when those before them are blank.
    for (const QString& text : texts) {
        if (!text.trimmed().isEmpty())
            return text.trimmed();
    }
    return otherwise;
}

// The text has two lines: the name, then the phone, if there is one, followed by the e-mail
// address or else the billing address. A customer with a phone alone reads as the phone and "Saved
// customer".
QString describeCustomer(const QJsonObject& customer)
{
    const customers::Party c = customers::Party::fromJson(customer);
    QStringList second;
    const QString phone = editor::joinPhone(c.phoneCountryCode, c.phone);
    if (!phone.isEmpty())
        second << phone;
    second << firstOf({c.email, c.billingAddress}, QStringLiteral("Saved customer"));
    return c.fullName + QLatin1Char('\n') + second.join(QStringLiteral("  ·  "));
}

QString describeProduct(const QJsonObject& product)
{
    const items::Item p = items::Item::fromJson(product);
    // The test is whether a price is present, not whether it is above zero: a price of 0 is still
    // written out, while a missing one leaves nothing after "Rate: ". A price of 250 with the unit
    // PCS reads "Rate: 250 / PCS".
    QString rate = QStringLiteral("Rate: ") + (p.sellingPrice ? toText(QJsonValue(*p.sellingPrice)) : QString());
    if (!p.primaryUnit.trimmed().isEmpty())
        rate += QStringLiteral(" / ") + p.primaryUnit;
    return p.productName + QLatin1Char('\n') + firstOf({p.category, p.itemType}, QStringLiteral("Saved item")) + QStringLiteral("  ·  ") + rate;
}

// The parent owns the returned field. The object name gives style sheets and findChild() a way to
// reach it, so renaming one affects whatever looks it up by that name.
QLineEdit* lineField(const char* name, const QString& placeholder, QWidget* parent)
{
    auto* edit = new QLineEdit(parent);
    edit->setObjectName(QLatin1String(name));
    edit->setPlaceholderText(placeholder);
    return edit;
}

} // namespace

// Like the other builders here, this returns a widget parented to the editor and keeps the
// controls needed later in members. It does not place the widget in an outer layout. m_texts must
// be filled before any builder that reads it runs, because the captions are copied at this point.
QWidget* InvoiceEditor::buildHead()
{
    auto* head = new QWidget(this);
    auto* row = new QHBoxLayout(head);
    row->setContentsMargins(0, 0, 0, 0);
    auto* titles = new QVBoxLayout;
    titles->setSpacing(2);
    titles->addWidget(editor::roleLabel(QStringLiteral("Editor"), "eyebrow", head));
    m_title = editor::roleLabel(m_texts.sectionTitle, "heading", head);
    titles->addWidget(m_title);
    // The stretch of 1 gives the titles all the spare width and so pushes the buttons to the right
    // edge.
    row->addLayout(titles, 1);
    m_reset = editor::button(QStringLiteral("Reset"), "", head);
    m_reset->setObjectName(QStringLiteral("reset"));
    m_topSave = editor::button(QStringLiteral("Save to DB"), "primary", head);
    m_topSave->setObjectName(QStringLiteral("saveToDb"));
    // Called before Save and Reset enter the row, so whatever it appends stands to their left,
    // although m_topSave already exists.
    addHeadPrintButton(row, head);
    row->addWidget(m_topSave, 0, Qt::AlignBottom);
    row->addWidget(m_reset, 0, Qt::AlignBottom);
    return head;
}

QWidget* InvoiceEditor::buildBusinessCard()
{
    m_businessCard = new Card(this, QStringLiteral("Business Details Required"));
    m_businessCard->setObjectName(QStringLiteral("businessDetailsRequired"));
    m_businessText = editor::roleLabel(
        QStringLiteral("Add a company name with email or phone before making invoices or quotations."), "muted", m_businessCard);
    m_businessText->setObjectName(QStringLiteral("businessDetailsText"));
    m_businessCard->body()->addWidget(m_businessText);
    m_createProfile = editor::button(QStringLiteral("Create Profile"), "secondary", m_businessCard);
    m_createProfile->setObjectName(QStringLiteral("createProfile"));
    m_retryProfile = editor::button(QStringLiteral("Try Again"), "secondary", m_businessCard);
    m_retryProfile->setObjectName(QStringLiteral("retryProfile"));
    // Hidden explicitly, so showing the card later does not bring the button up with it; it needs
    // its own show().
    m_retryProfile->hide();
    auto* row = new QHBoxLayout;
    row->addWidget(m_createProfile);
    row->addWidget(m_retryProfile);
    // Takes up the rest of the row, which keeps both buttons at their natural width on the left.
    row->addStretch(1);
    m_businessCard->body()->addLayout(row);
    return m_businessCard;
}

// The client is typed in directly here instead of being picked from saved customers, so the name,
// phone and address fields are themselves the editing controls.
QWidget* InvoiceEditor::buildKachaCustomer()
{
    auto* card = new Card(this, QStringLiteral("Customer Details"));
    m_clientName = lineField("clientName", QStringLiteral("Customer name"), card);
    m_clientPhone = lineField("clientPhone", QStringLiteral("Phone number"), card);
    // Only a hint for input methods such as an on-screen keyboard. It validates nothing: pasted or
    // typed letters still reach the field.
    m_clientPhone->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Name")), m_clientName, QString(), card), 0, 0);
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Phone")), m_clientPhone, QString(), card), 0, 1);
    card->body()->addLayout(grid);
    m_clientAddress = new TextArea(2, card);
    m_clientAddress->setObjectName(QStringLiteral("clientAddress"));
    m_clientAddress->setPlaceholderText(QStringLiteral("Billing address"));
    card->body()->addWidget(stackedField(fieldLabel(QStringLiteral("Address")), m_clientAddress, QString(), card));
    return card;
}

QWidget* InvoiceEditor::buildCustomer()
{
    // The two paths create different members: m_clientName, m_clientPhone and m_clientAddress for
    // kacha, m_addCustomer, m_customers and m_selected for the other kinds. Code that uses either
    // group must allow for it not having been built.
    if (m_texts.kacha)
        return buildKachaCustomer();
    auto* card = new Card(this);
    auto* head = new QHBoxLayout;
    head->addWidget(editor::roleLabel(m_texts.customerTitle, "subheading", card), 1);
    m_addCustomer = editor::button(QStringLiteral("Add Customer"), "link", card);
    m_addCustomer->setObjectName(QStringLiteral("addCustomer"));
    head->addWidget(m_addCustomer);
    card->body()->addLayout(head);
    // The picker is told everything about customers from outside: its texts, the search call, how
    // to take the records out of an answer and how to word one record. An answer without a
    // "customers" array counts as no matches, since toArray() then returns an empty array.
    m_customers = new SearchPicker(
        {QStringLiteral("Search saved customers"), QStringLiteral("Search customers by name, phone, email..."),
         QStringLiteral("Searching customers..."), QStringLiteral("No matching customers found.")},
        [](const QString& q) {
            return customers::listCustomers({1, SearchPicker::kMaxResults, q, QStringLiteral("customer")});
        },
        [](const QJsonObject& answer) { return answer.value(QLatin1String("customers")).toArray(); }, describeCustomer, card);
    m_customers->setObjectName(QStringLiteral("customerPicker"));
    m_customers->field()->setObjectName(QStringLiteral("customerSearch"));
    card->body()->addWidget(m_customers);
    m_selected = editor::roleLabel(QString(), "fieldLabel", card);
    m_selected->setObjectName(QStringLiteral("selectedCustomer"));
    // Handed to the picker rather than added to the card's layout, so that it belongs with the
    // search field and not after the whole picker.
    m_customers->addBelowField(m_selected);
    return card;
}

QWidget* InvoiceEditor::buildMeta()
{
    auto* card = new Card(this, QStringLiteral("Meta"));
    m_number = lineField("number", QString(), card);
    m_status = new QComboBox(card);
    m_status->setObjectName(QStringLiteral("status"));
    // A combo box filled from empty selects its first entry, so "Draft" shows until the document's
    // status is set. The order of kStatuses is therefore more than cosmetic.
    m_status->addItems(editor::kStatuses);
    m_issue = editor::dateBox("issueDate", card);
    m_due = editor::dateBox("dueDate", card);
    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    grid->addWidget(stackedField(fieldLabel(m_texts.numberLabel), m_number, QString(), card), 0, 0);
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Status")), m_status, QString(), card), 0, 1);
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Issue date")), m_issue, QString(), card), 1, 0);
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Due date")), m_due, QString(), card), 1, 1);
    // Equal stretch shares the width evenly between the columns; otherwise the differing size
    // hints of the text field, combo box and date boxes would decide it.
    grid->setColumnStretch(0, 1);
    grid->setColumnStretch(1, 1);
    card->body()->addLayout(grid);
    return card;
}

QWidget* InvoiceEditor::buildLines()
{
    auto* card = new Card(this, m_texts.linesTitle);
    // The barcode block is built for every kind, kacha included. It gets the same store and kind
    // as the lines section below, so both work from the same document data.
    m_barcode = new BarcodeBlock(m_store, m_kind, card);
    card->body()->addWidget(m_barcode);
    // Kacha lines are entered by hand, so a hint takes the place of the product search and
    // m_products is not created here. Code that uses the picker has to check the kind or the
    // pointer first.
    if (m_texts.kacha) {
        card->body()->addWidget(editor::roleLabel(
            QStringLiteral("Add items directly and enter custom fields like SPH, CYL, AXIS, Lens Type."), "muted", card));
    } else {
        m_products = new SearchPicker(
            {QStringLiteral("Search saved products"), QStringLiteral("Search products by name, category, description, barcode..."),
             QStringLiteral("Searching products..."), QStringLiteral("No matching products found.")},
            [](const QString& q) { return itemLookup::searchItems(q, SearchPicker::kMaxResults); },
            [](const QJsonObject& answer) { return answer.value(QLatin1String("items")).toArray(); }, describeProduct, card);
        m_products->setObjectName(QStringLiteral("productPicker"));
        m_products->field()->setObjectName(QStringLiteral("productSearch"));
        card->body()->addWidget(m_products);
    }
    // Added last so the list of lines stands below the controls that add to it, whichever branch
    // ran above.
    m_lines = new LinesSection(m_store, m_kind, card);
    card->body()->addWidget(m_lines);
    return card;
}

QWidget* InvoiceEditor::buildNotes()
{
    auto* card = new Card(this, QStringLiteral("Notes"));
    m_notes = new TextArea(4, card);
    m_notes->setObjectName(QStringLiteral("notes"));
    card->body()->addWidget(stackedField(fieldLabel(QStringLiteral("Footer note")), m_notes, QString(), card));
    return card;
}

QWidget* InvoiceEditor::buildBottomBar()
{
    auto* bar = new QFrame(this);
    // A dynamic property that style sheet selectors can match. It is set before the bar is first
    // shown; changing it afterwards would need the style to be applied again to take effect.
    bar->setProperty("role", "notice");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(14, 10, 14, 10);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(2);
    // The bank, signature and message lines start out empty and are kept in members, because their
    // text is only known once there is a document to describe.
    m_bottomBank = editor::roleLabel(QString(), "fieldLabel", bar);
    m_bottomBank->setObjectName(QStringLiteral("bottomBank"));
    m_bottomSignature = editor::roleLabel(QString(), "muted", bar);
    m_bottomSignature->setObjectName(QStringLiteral("bottomSignature"));
    m_bottomMessage = new MessageLine(bar);
    m_bottomMessage->setObjectName(QStringLiteral("saveMessage"));
    texts->addWidget(m_bottomBank);
    texts->addWidget(m_bottomSignature);
    texts->addWidget(m_bottomMessage);
    row->addLayout(texts, 1);
    // A second save button besides m_topSave, this one naming the kind, as in "Save Invoice". They
    // are separate widgets, so a change to one, such as disabling it during a save, has to be made
    // to the other too.
    m_bottomSave = editor::button(m_texts.saveText, "primary", bar);
    m_bottomSave->setObjectName(QStringLiteral("saveDocument"));
    // The position in the row follows the order of adding, not of creation: print buttons appended
    // here come before Save.
    addPrintButtons(row, bar);
    // Top alignment keeps the button at its own height and in place when a message makes the text
    // column taller.
    row->addWidget(m_bottomSave, 0, Qt::AlignTop);
    return bar;
}

} // namespace qv
