/*
 * Asks the user to confirm the cancelling of an e-way bill and collects a reason and a remark.
 * openFor() fills the dialog from a row, and submit() checks the input and emits cancelRequested.
 * The receiver makes the request and reports back through setCancelling() and showError(); the
 * dialog does not close itself after submitting.
 */
#include "eway/EWayCancelDialog.h"

#include "common/FormLayout.h"
#include "eway/EWayRules.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace qv {

EWayCancelDialog::EWayCancelDialog(QWidget* host)
    : ModalDialog(host, 560)
{
    setObjectName(QStringLiteral("ewayCancelDialog"));
    setTitle(QStringLiteral("Cancel E-way Bill"));
    QVBoxLayout* body = bodyLayout();
    m_question = new QLabel(panel());
    m_question->setObjectName(QStringLiteral("ewayCancelQuestion"));
    m_question->setWordWrap(true);
    // The question contains numbers taken from the row. Plain text keeps them from being read as
    // markup, which QLabel's default format would try to detect.
    m_question->setTextFormat(Qt::PlainText);
    body->addWidget(m_question);
    m_note = new QLabel(panel());
    m_note->setProperty("role", "muted");
    m_note->setWordWrap(true);
    m_note->setTextFormat(Qt::PlainText);
    body->addWidget(m_note);

    m_reason = new QComboBox(panel());
    // The code travels as the item's data, so reasonCode() does not depend on the position in the
    // list.
    for (const eway::CancelReason& r : eway::kCancelReasons)
        m_reason->addItem(QLatin1String(r.text), r.code);
    m_remark = new QLineEdit(panel());
    m_remark->setMaxLength(eway::kCancelRemarkChars);
    m_remark->setPlaceholderText(QStringLiteral("Required for Others"));
    auto* fields = new QHBoxLayout;
    fields->setSpacing(12);
    fields->addWidget(stackedField(fieldLabel(QStringLiteral("Reason"), FieldMark::Required), m_reason, QString(), panel()), 1);
    fields->addWidget(stackedField(fieldLabel(QStringLiteral("Remark")), m_remark, QString(), panel()), 2);
    body->addLayout(fields);

    m_message = new MessageLine(panel());
    m_message->setObjectName(QStringLiteral("ewayCancelMessage"));
    body->addWidget(m_message);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_keep = new QPushButton(QStringLiteral("Keep E-way Bill"), panel());
    m_cancel = new QPushButton(QStringLiteral("Cancel E-way Bill"), panel());
    m_cancel->setProperty("variant", QStringLiteral("danger"));
    buttons->addWidget(m_keep);
    buttons->addWidget(m_cancel);
    body->addLayout(buttons);

    connect(m_keep, &QPushButton::clicked, this, &EWayCancelDialog::requestClose);
    connect(m_cancel, &QPushButton::clicked, this, &EWayCancelDialog::submit);
    // textEdited and activated are emitted for the user's own changes and not for those made in
    // code, so a complaint disappears as soon as the user touches either input, while openFor()
    // has to clear it itself.
    connect(m_remark, &QLineEdit::textEdited, m_message, &MessageLine::clear);
    connect(m_reason, &QComboBox::activated, m_message, &MessageLine::clear);
}

// Resets what the bill before left behind, then opens. An empty value drops its whole bracket:
// invoice 7 without an e-way number gives "Cancel E-way bill for invoice 7?".
void EWayCancelDialog::openFor(const QJsonObject& row)
{
    m_invoice = row.value(QLatin1String("invoiceNumber")).toString();
    const QString number = row.value(QLatin1String("ewayNumber")).toString();
    m_question->setText(QStringLiteral("Cancel E-way bill for invoice %1?").arg(m_invoice)
                        + (number.isEmpty() ? QString() : QStringLiteral(" (e-way bill %1)").arg(number)));
    const QString generated = row.value(QLatin1String("generatedAt")).toString();
    m_note->setText(QStringLiteral("It is cancelled at the e-way bill portal through your GSP, which takes a cancellation only within 24 hours "
                                   "of generating the bill%1. A cancelled e-way bill cannot be used again.")
                        .arg(generated.isEmpty() ? QString() : QStringLiteral(" (generated %1)").arg(generated)));
    m_reason->setCurrentIndex(0);
    m_remark->clear();
    m_message->clear();
    setCancelling(false);
    open();
}

// The focus starts on the button that keeps the bill, so pressing Space right after opening does
// not cancel it.
QWidget* EWayCancelDialog::initialFocus() const { return m_keep; }

QString EWayCancelDialog::question() const { return m_question->text() + QLatin1Char('\n') + m_note->text(); }
int EWayCancelDialog::reasonCode() const { return m_reason->currentData().toInt(); }
QString EWayCancelDialog::remark() const { return m_remark->text().trimmed(); }

void EWayCancelDialog::submit()
{
    if (isBusy())
        return;
    m_message->clear();
    // Code 4 is the reason Others, the one that needs a remark. remark() is trimmed, so spaces
    // alone are turned down as empty.
    if (reasonCode() == 4 && remark().isEmpty()) {
        m_message->showError(QStringLiteral("Write a remark for the reason Others."));
        m_remark->setFocus();
        return;
    }
    Q_EMIT cancelRequested(m_invoice, reasonCode(), remark());
}

// Must be called with false after a success as well as a failure: until then both buttons stay
// disabled and submit() returns early.
void EWayCancelDialog::setCancelling(bool cancelling)
{
    setBusy(cancelling);
    m_cancel->setEnabled(!cancelling);
    m_keep->setEnabled(!cancelling);
    m_cancel->setText(cancelling ? QStringLiteral("Cancelling...") : QStringLiteral("Cancel E-way Bill"));
}

void EWayCancelDialog::showError(const QString& text) { m_message->showError(text); }

} // namespace qv
