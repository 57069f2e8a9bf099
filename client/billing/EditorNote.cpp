/*
 * Ties a note to the invoice it adjusts and records the reason for it. The Load button and Enter
 * in the number field both run loadOriginal, which fetches the invoice, checks its kind and hands
 * the record to the store. The store's changed signal then runs refresh, which shows number, date
 * and reason from the document. The section itself writes only the reason to the store; a typed
 * number gets no further than the field until a load succeeds.
 */
#include "billing/EditorNote.h"

#include "billing/EditorWidgets.h"
#include "billing/InvoiceStore.h"
#include "common/FormLayout.h"
#include "format/Format.h"
#include "rules/DocumentKinds.h"
#include "rules/Notes.h"
#include "service/ApiError.h"
#include "service/InvoicesApi.h"

#include <QComboBox>
#include <QDate>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

NoteSection::NoteSection(InvoiceStore* store, const QString& kind, QWidget* parent)
    : QWidget(parent)
    , m_store(store)
    , m_kind(kind)
{
    setObjectName(QStringLiteral("noteSection"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    m_number = new QLineEdit(this);
    m_number->setObjectName(QStringLiteral("originalNumber"));
    m_number->setPlaceholderText(QStringLiteral("Type or scan the invoice number, then press Enter"));
    m_number->installEventFilter(this);
    m_load = editor::button(QStringLiteral("Load"), "secondary", this);
    m_load->setObjectName(QStringLiteral("loadOriginal"));
    auto* numberRow = new QHBoxLayout;
    numberRow->setSpacing(8);
    numberRow->addWidget(m_number, 1);
    numberRow->addWidget(m_load);
    auto* numberBox = new QWidget(this);
    numberBox->setLayout(numberRow);
    numberRow->setContentsMargins(0, 0, 0, 0);

    m_date = editor::roleLabel(QStringLiteral("-"), "fieldLabel", this);
    m_date->setObjectName(QStringLiteral("originalDate"));
    m_reason = new QComboBox(this);
    m_reason->setObjectName(QStringLiteral("noteReason"));
    m_reason->addItems(billing::noteReasons());

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(12);
    grid->setVerticalSpacing(10);
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Original invoice no.")), numberBox, QString(), this), 0, 0, Qt::AlignTop);
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Original invoice date")), m_date, QString(), this), 0, 1, Qt::AlignTop);
    grid->addWidget(stackedField(fieldLabel(QStringLiteral("Reason")), m_reason, QString(), this), 1, 0, Qt::AlignTop);
    grid->setColumnStretch(0, 2);
    grid->setColumnStretch(1, 1);
    column->addLayout(grid);
    m_message = new MessageLine(this);
    m_message->setObjectName(QStringLiteral("noteMessage"));
    column->addWidget(m_message);

    connect(m_load, &QPushButton::clicked, this, &NoteSection::loadOriginal);
    // activated comes only from a choice by the user. The reason is stored as its text, and
    // refresh finds the entry again by that text.
    connect(m_reason, &QComboBox::activated, this, [this](int i) {
        if (!m_showing)
            m_store->edit([reason = m_reason->itemText(i)](invoices::Document& d) { d.invoice.reason = reason; });
    });
    connect(m_store, &InvoiceStore::changed, this, &NoteSection::refresh);
    refresh();
}

// Enter in the number field loads the invoice and goes no further: a scanner's Enter is no "save".
bool NoteSection::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_number && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Qt has separate codes for the main Return key and the Enter key of the number pad.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            loadOriginal();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Works in two stages: an empty number is answered at once without a request, anything else is
// fetched and the result handled later. Every outcome ends in the message line.
void NoteSection::loadOriginal()
{
    const QString number = m_number->text().trimmed();
    m_message->clear();
    if (number.isEmpty()) {
        m_message->showError(QStringLiteral("Enter the number of the invoice this note adjusts."));
        return;
    }
    // Both handlers below turn the button on again, so a load can be repeated after a failure.
    m_load->setEnabled(false);
    // Passing `this` as context runs the handlers in the section's thread and drops them if the
    // section is destroyed before the answer comes.
    invoices::fetchInvoice(number)
        .then(this,
              [this, number](const QJsonObject& answer) {
                  m_load->setEnabled(true);
                  const QJsonObject record = answer.value(QLatin1String("invoice")).toObject();
                  const invoices::Stored original = invoices::Stored::fromJson(record);
                  const billing::DocumentKind& kind = billing::documentKind(original.payload.documentType);
                  // A record can be found and still be of the wrong kind, since other documents
                  // have numbers too. Only kinds with takesNotes go on; for the rest the store
                  // stays untouched.
                  if (!kind.takesNotes) {
                      m_message->showError(
                          QStringLiteral("%1 is a %2: a %3 adjusts an invoice.").arg(number, kind.label.toLower(), billing::documentKind(m_kind).label.toLower()));
                      return;
                  }
                  // The store gets the whole record as it was received. The parsed copy serves
                  // only the check above and the client's name in the message.
                  m_store->takeOriginal(record);
                  m_message->showSuccess(QStringLiteral("Adjusting %1 of %2.").arg(number, original.clientName));
              })
        .onFailed(this, [this](const ApiError& error) {
            // A 404 is the ordinary case of a mistyped number and gets its own wording; other
            // errors show the service's message.
            m_load->setEnabled(true);
            m_message->showError(error.status() == 404 ? QStringLiteral("No saved invoice is numbered %1.").arg(m_number->text().trimmed()) : error.message());
        });
}

void NoteSection::refresh()
{
    m_showing = true;
    const invoices::Head head = m_store->invoice();
    const QString number = head.originalNumber.trimmed();
    // While the field has the focus its text belongs to the user: another change in the document
    // must not replace a half-typed number with the stored one.
    if (!m_number->hasFocus() && m_number->text() != number)
        m_number->setText(number);
    // The document holds the date in ISO form, so 2024-05-03 is shown as 03/05/2024. An empty or
    // unreadable date shows "-".
    const QDate date = QDate::fromString(head.originalDate.trimmed(), Qt::ISODate);
    m_date->setText(date.isValid() ? date.toString(QStringLiteral("dd/MM/yyyy")) : QStringLiteral("-"));
    const int reason = m_reason->findText(head.reason.trimmed());
    // findText gives -1 for a reason that is not in the list, which leaves the box without a
    // selection instead of showing the first reason as if it were chosen.
    m_reason->setCurrentIndex(reason);
    m_showing = false;
}

} // namespace qv
