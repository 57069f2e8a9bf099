/*
 * Assembles the form for one document out of cards and sections and links it to the InvoiceStore
 * that holds the data. Typed fields write to the store, and its changed signal runs refresh, which
 * copies the document back into the fields with m_showing set so that this does not count as
 * typing. begin prepares an opened document and records it as m_baseline, against which
 * hasUnsavedChanges compares. save hands the document to the store and moves the baseline forward
 * on success, while updateButtons blocks saving until the business details are ready and no save
 * is running.
 */
#include "billing/InvoiceEditor.h"

#include "billing/EditorTaxSummary.h"

#include "billing/EditorBarcode.h"
#include "billing/EditorLines.h"
#include "billing/EditorNote.h"
#include "billing/EditorPickers.h"
#include "billing/EditorProfile.h"
#include "billing/EditorWidgets.h"
#include "billing/InvoiceStore.h"
#include "common/Card.h"
#include "common/FormLayout.h"
#include "common/ModalDialog.h"
#include "common/TextArea.h"
#include "format/Format.h"
#include "rules/DocumentKinds.h"
#include "service/ApiError.h"

#include <QComboBox>
#include <QDateEdit>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include <utility>

namespace qv {

namespace {

// Writes only when the text differs, because setText moves the cursor to the end, which would
// happen on each keystroke as the edit comes back through refresh. A null field is skipped.
void showText(QLineEdit* edit, const QString& value)
{
    if (edit && edit->text() != value)
        edit->setText(value);
}

// The same for a text area, where setPlainText would also reset the cursor and discard the undo
// history.
void showText(TextArea* area, const QString& value)
{
    if (area && area->toPlainText() != value)
        area->setPlainText(value);
}

// An empty or unreadable date leaves the field showing what it had, as this field has no blank
// state here.
void showDate(QDateEdit* edit, const QString& iso)
{
    const QDate date = QDate::fromString(iso, Qt::ISODate);
    if (date.isValid() && edit->date() != date)
        edit->setDate(date);
}

} // namespace

// A blank document type counts as "invoice". m_kind holds the trimmed result, and the texts and
// sections are chosen from it, not from the raw argument.
InvoiceEditor::InvoiceEditor(InvoiceStore* store, const QString& documentType, QWidget* parent)
    : QWidget(parent), m_store(store), m_kind(documentType.trimmed().isEmpty() ? QStringLiteral("invoice") : documentType.trimmed()),
      m_texts(editor::textsFor(m_kind))
{
    setObjectName(QStringLiteral("invoiceEditor"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(14);
    column->addWidget(buildHead());
    m_topMessage = new MessageLine(this);
    m_topMessage->setObjectName(QStringLiteral("topSaveMessage"));
    m_topMessage->hide();
    column->addWidget(m_topMessage);
    column->addWidget(buildBusinessCard());
    column->addWidget(buildCustomer());
    column->addWidget(buildMeta());
    // Comes after buildCustomer, because the block also switches off the customer controls made
    // there.
    if (billing::documentKind(m_kind).refersToOriginal) {
        auto* noteCard = new Card(this, QStringLiteral("Original Invoice"));
        m_note = new NoteSection(m_store, m_kind, noteCard);
        noteCard->body()->addWidget(m_note);
        column->addWidget(noteCard);
        // The buyer is the original invoice's.
        m_customers->setEnabled(false);
        m_addCustomer->hide();
    }
    column->addWidget(buildLines());
    auto* totalsCard = new Card(this, m_texts.taxed ? QStringLiteral("Tax & Totals") : QStringLiteral("Totals"));
    m_taxSummary = new TaxSummary(m_store, m_kind, totalsCard);
    totalsCard->body()->addWidget(m_taxSummary);
    column->addWidget(totalsCard);
    column->addWidget(buildNotes());
    auto* profileCard = new Card(this);
    m_profile = new ProfileSection(m_store, profileCard);
    profileCard->body()->addWidget(m_profile);
    column->addWidget(profileCard);
    column->addWidget(buildBottomBar());
    column->addStretch(1);

    // Needs the sections and buttons above to exist already, since it connects to them directly.
    // The tab order is set last, when the widgets are in their final layout.
    connectFields();
    refresh();
    updateButtons();
    editor::orderTabs(this);
}

void InvoiceEditor::connectFields()
{
    connect(m_store, &InvoiceStore::changed, this, &InvoiceEditor::refresh);
    connect(m_store, &InvoiceStore::syncStatusChanged, this, &InvoiceEditor::updateButtons);
    connect(m_profile, &ProfileSection::readyChanged, this, &InvoiceEditor::updateButtons);
    connect(m_profile, &ProfileSection::loadingChanged, this, &InvoiceEditor::updateButtons);
    // What the section fills in by itself is part of the document as opened.
    connect(m_profile, &ProfileSection::filledIn, this, [this] {
        // Only these two parts move into the baseline. Anything the user has already typed
        // elsewhere still counts as unsaved.
        m_baseline.payment = m_store->payment();
        m_baseline.signature = m_store->signature();
    });
    connect(m_retryProfile, &QPushButton::clicked, m_profile, &ProfileSection::load);
    // Rebuilding the lines replaces the fields in the tab chain, so the order is laid out again.
    connect(m_lines, &LinesSection::rebuilt, this, [this] { editor::orderTabs(this); });
    connect(m_topSave, &QPushButton::clicked, this, &InvoiceEditor::save);
    connect(m_bottomSave, &QPushButton::clicked, this, &InvoiceEditor::save);
    connect(m_reset, &QPushButton::clicked, this, &InvoiceEditor::reset);
    connect(m_createProfile, &QPushButton::clicked, this, [this] { Q_EMIT navigate(QStringLiteral("company")); });

    // A typed field goes to the document unless the editor is showing the document's own value.
    auto field = [this](auto setter) {
        return [this, setter](const auto& value) {
            if (!m_showing)
                m_store->edit([&](invoices::Document& d) { setter(d, value); });
        };
    };
    using invoices::Document;
    // A kacha bill has its buyer typed in by hand. Other kinds pick a stored customer and add
    // stored products as lines.
    if (m_texts.kacha) {
        connect(m_clientName, &QLineEdit::textEdited, this, field([](Document& d, const QString& t) { d.client.name = t; }));
        connect(m_clientPhone, &QLineEdit::textEdited, this, field([](Document& d, const QString& t) { d.client.phone = t; }));
        connect(m_clientAddress, &QPlainTextEdit::textChanged, this,
                [this, set = field([](Document& d, const QString& t) { d.client.address = t; })] { set(m_clientAddress->toPlainText()); });
    } else {
        connect(m_addCustomer, &QPushButton::clicked, this, [this] { Q_EMIT navigate(QStringLiteral("customers")); });
        // Replaces the whole client, so no detail of the previously picked customer is left
        // behind, and persists at once.
        connect(m_customers, &SearchPicker::picked, this, [this](const QJsonObject& customer) {
            const invoices::Client client = editor::clientFromCustomer(customer);
            m_store->edit([&](Document& d) { d.client = client; });
            m_customers->setTextQuietly(client.name);
            m_store->persist();
        });
        connect(m_products, &SearchPicker::picked, this, [this](const QJsonObject& product) {
            editor::addProductLine(m_store, product, m_kind);
            // Reads the name from the last line, so it relies on addProductLine having put the new
            // line at the end; constLast also requires the list not to be empty.
            m_products->setTextQuietly(m_store->items().constLast().productName);
        });
    }
    connect(m_number, &QLineEdit::textEdited, this, field([](Document& d, const QString& t) { d.invoice.number = t; }));
    // Stores the item's text, not its index, which is why refresh finds the item again with
    // findText.
    connect(m_status, &QComboBox::activated, this,
            [this, set = field([](Document& d, const QString& t) { d.invoice.status = t; })](int i) { set(m_status->itemText(i)); });
    connect(m_issue, &QDateEdit::dateChanged, this,
            [this, set = field([](Document& d, const QString& t) { d.invoice.issueDate = t; })](QDate day) { set(day.toString(Qt::ISODate)); });
    connect(m_due, &QDateEdit::dateChanged, this,
            [this, set = field([](Document& d, const QString& t) { d.invoice.dueDate = t; })](QDate day) { set(day.toString(Qt::ISODate)); });
    connect(m_notes, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_showing)
            m_store->setNotes(m_notes->toPlainText());
    });
}

bool InvoiceEditor::businessDetailsReady() const { return m_profile->businessDetailsReady(); }

bool InvoiceEditor::isProfileLoading() const { return m_profile->isLoading(); }

// Prepares the form for a document just opened; created tells whether the first save must create
// it or may replace it. The baseline is taken after taxes are cleared and the first kacha line is
// added, so these automatic changes don't show up as unsaved ones. What the profile fills in later
// is covered by the filledIn handler.
void InvoiceEditor::begin(bool created)
{
    m_created = created;
    m_topMessage->clear();
    m_topMessage->hide();
    m_bottomMessage->clear();
    if (!m_texts.taxed)
        clearTaxes();
    m_profile->load();
    // A kacha bill starts with one line ready to fill in, but lines it already has are kept.
    if (m_texts.kacha && m_store->items().isEmpty()) {
        m_store->setItems({editor::kachaLine()});
        m_store->persist();
    }
    refresh();
    m_baseline = editableDocument();
    if (isVisible())
        firstField()->setFocus(Qt::OtherFocusReason);
}

invoices::Document InvoiceEditor::editableDocument() const
{
    // Works on a copy, so blanking the company here does not touch the store. Without it, a
    // profile that arrives after opening would make the document look changed.
    invoices::Document doc = m_store->document();
    doc.company = {}; // always the company profile's, never typed here
    return doc;
}

// Compares content, not a flag, so typing something and then undoing it leaves no unsaved change.
bool InvoiceEditor::hasUnsavedChanges() const { return editableDocument().toJson() != m_baseline.toJson(); }

// Receipts and kacha bills carry no tax: no document rate, no line rates, no HSN/SAC codes.
void InvoiceEditor::clearTaxes()
{
    // One edit covers the document rate and the lines together, so the store gets them as a single
    // change.
    m_store->edit([](invoices::Document& d) {
        d.payment.taxRate = 0;
        for (invoices::Line& line : d.items) {
            line.taxRate = 0;
            line.hsnSac.clear();
        }
    });
    m_store->persist();
}

// The barcode and note tests must come first, because the last line only tells kacha bills from
// the rest. A note starts at the original invoice's number, as its customer field is disabled.
QWidget* InvoiceEditor::firstField() const
{
    if (m_kind == QLatin1String("barcode"))
        return m_barcode->field();
    if (m_note)
        return m_note->originalNumber();
    return m_texts.kacha ? static_cast<QWidget*>(m_clientName) : m_customers->field();
}

// The counterpart of connectFields: it brings the fields in line with the store. m_showing has to
// be cleared at the end, or typing would no longer reach the document.
void InvoiceEditor::refresh()
{
    m_showing = true;
    const invoices::Client client = m_store->client();
    if (m_texts.kacha) {
        showText(m_clientName, client.name);
        showText(m_clientPhone, client.phone);
        showText(m_clientAddress, client.address);
    } else {
        QString selected;
        if (!client.name.isEmpty()) {
            selected = QStringLiteral("Selected: ") + client.name;
            if (!client.phone.isEmpty())
                selected += QStringLiteral(" - ") + client.phone;
        }
        m_selected->setText(selected);
        m_selected->setVisible(!selected.isEmpty());
    }
    const invoices::Head invoice = m_store->invoice();
    showText(m_number, invoice.number);
    // A status that is not in the list gives -1, which leaves the box with no selection instead of
    // showing a wrong one.
    const int status = m_status->findText(invoice.status);
    if (m_status->currentIndex() != status)
        m_status->setCurrentIndex(status);
    showDate(m_issue, invoice.issueDate);
    showDate(m_due, invoice.dueDate);
    showText(m_notes, m_store->notes());

    const QString bank = m_store->payment().bankName;
    m_bottomBank->setText(bank.isEmpty() ? QStringLiteral("No bank selected") : bank);
    const QString signature = m_store->signature().name;
    m_bottomSignature->setText(signature.isEmpty() ? QStringLiteral("No signature selected") : signature);
    m_showing = false;
}

// Runs whenever the sync status or the profile's state changes. Both conditions also guard save
// itself, so the two places must agree.
void InvoiceEditor::updateButtons()
{
    const bool saving = m_store->syncStatus() == QLatin1String("saving");
    const bool enabled = businessDetailsReady() && !saving;
    m_topSave->setEnabled(enabled);
    m_bottomSave->setEnabled(enabled);
    // Either print button may be null, so they are tested before use.
    for (QPushButton* b : {m_savePrint, m_topSavePrint}) {
        if (b)
            b->setEnabled(enabled);
    }
    m_topSave->setText(saving ? QStringLiteral("Saving...") : QStringLiteral("Save to DB"));
    m_bottomSave->setText(saving ? QStringLiteral("Saving...") : m_texts.saveText);
    updateBusinessCard();
}

// Without a loaded profile: either the business has none yet, or it could not be read (the
// service is down), which must not read as a missing profile.
void InvoiceEditor::updateBusinessCard()
{
    const QString failure = m_profile->loadError();
    // An old error is not shown while a new load is under way, so pressing retry takes the failure
    // text away.
    const bool failed = !failure.isEmpty() && !m_profile->isLoading();
    m_businessCard->setTitle(failed ? QStringLiteral("Profile Not Loaded") : QStringLiteral("Business Details Required"));
    m_businessText->setText(failed ? QStringLiteral("The company profile could not be loaded: %1 Saving stays off until it loads.").arg(failure)
                                   : QStringLiteral("Add a company name with email or phone before making invoices or quotations."));
    editor::setRole(m_businessText, failed ? "error" : "muted");
    m_createProfile->setVisible(!failed);
    m_retryProfile->setVisible(failed);
    m_businessCard->setVisible(!businessDetailsReady());
}

// Checks, clears old messages, then saves in the background; the outcome arrives in one of the two
// handlers below. Both are tied to this editor, so they don't run on one that has been destroyed.
void InvoiceEditor::save()
{
    if (!businessDetailsReady() || m_store->syncStatus() == QLatin1String("saving"))
        return;
    m_topMessage->clear();
    m_topMessage->hide();
    m_bottomMessage->clear();
    // Has to come before saveRemote, so that the signature is part of what is stored.
    m_profile->fillMissingSignature();
    // Copied now because the save finishes later, when the member and the number field may have
    // changed. The handlers must speak of the document that was sent.
    const bool created = m_created;
    const QString number = m_store->invoice().number;
    m_store->saveRemote(created ? SaveMode::CreateOnly : SaveMode::Replace)
        .then(this,
              [this, number](const QJsonObject&) {
                  // Stored now: later saves of this document replace it.
                  m_created = false;
                  m_baseline = editableDocument();
                  // Reads and clears the request in one step, so it prints once and not again
                  // after the next save. The saved signal goes out before the print request.
                  const bool print = std::exchange(m_printAfterSave, false);
                  Q_EMIT saved();
                  if (print)
                      Q_EMIT printRequested(number);
              })
        .onFailed(this, [this, created, number](const ApiError& error) {
            // A failed save also cancels the print request, or a later plain save would print
            // unexpectedly.
            m_printAfterSave = false;
            // Status 412 means a precondition failed; for a create-only save that is a number
            // already in use, so the message names the number. For a replacing save the service's
            // own message is shown.
            showSaveError(created && error.status() == 412 ? editor::numberTakenMessage(m_kind, number) : error.message());
        });
}

// The message goes to both the top and the bottom line, and the next save clears both before it
// starts.
void InvoiceEditor::showSaveError(const QString& message)
{
    m_topMessage->showError(message);
    m_topMessage->setVisible(true);
    m_bottomMessage->showError(message);
    revealWidget(sender() == m_topSave ? static_cast<QWidget*>(m_topMessage) : m_bottomMessage);
}

// Nothing is touched until the user confirms. The baseline stays as it was, so the sample counts
// as an unsaved change wherever it differs from the document as opened or last saved.
void InvoiceEditor::reset()
{
    confirmAction(this, QStringLiteral("Replace this document with the sample document? What you have entered here is lost."), [this] {
        m_topMessage->clear();
        m_topMessage->hide();
        m_bottomMessage->clear();
        m_store->resetInvoice();
    });
}

} // namespace qv
