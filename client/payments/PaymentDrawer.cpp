/*
 * Runs the payment form inside a side drawer and posts what it holds. The public openers go
 * through open(), which resets the form, and only then fill in a party or bill, because the reset
 * would wipe them. Saving checks the form's problem() first and sends body(); on success it asks
 * the drawer to close and emits saved(), while on failure the drawer stays open and shows the
 * error.
 */
#include "payments/PaymentDrawer.h"

#include "billing/EditorPickers.h"
#include "common/FormLayout.h"
#include "common/SideDrawer.h"
#include "format/Format.h"
#include "payments/PaymentForm.h"
#include "service/ApiError.h"
#include "service/PaymentsApi.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QVBoxLayout>

namespace qv {

PaymentDrawer::PaymentDrawer(QWidget* overlayHost, QObject* parent)
    : QObject(parent)
{
    m_drawer = new SideDrawer(overlayHost, 760);
    m_drawer->setObjectName(QStringLiteral("paymentDrawer"));
    m_form = new PaymentForm;
    m_drawer->bodyLayout()->addWidget(m_form);
    m_drawer->bodyLayout()->addStretch(1);
    m_drawer->form()->watch(m_form);
    connect(m_drawer, &SideDrawer::saveRequested, this, &PaymentDrawer::save);
}

void PaymentDrawer::open(const QString& direction)
{
    m_form->reset(direction, QDate::currentDate().toString(Qt::ISODate));
    // reset() turns anything but "out" into "in", so the texts follow the form's direction and not
    // the argument.
    const bool in = m_form->direction() == QLatin1String("in");
    m_drawer->setTitle(in ? QStringLiteral("Receive Payment") : QStringLiteral("Make Payment"));
    m_drawer->setSaveText(in ? QStringLiteral("Save Receipt") : QStringLiteral("Save Payment"));
    m_drawer->messageLine()->clear();
    m_drawer->open();
}

void PaymentDrawer::openNew(const QString& direction)
{
    open(direction);
    m_form->partyPicker()->field()->setFocus();
}

void PaymentDrawer::openForParty(const QString& direction, std::optional<qint64> partyId, const QString& partyName)
{
    open(direction);
    m_form->setParty(partyId, partyName);
    m_form->amountField()->setFocus();
}

void PaymentDrawer::openForBill(const QJsonObject& record)
{
    open(QStringLiteral("in"));
    const QString number = record.value(QLatin1String("invoiceNumber")).toString();
    QString client = record.value(QLatin1String("clientName")).toString().trimmed();
    // A record without clientName may carry the name in its payload. With neither there is no
    // party whose bills could be looked up, so the bill is shown alone from the record's own
    // fields.
    if (client.isEmpty())
        client = record.value(QLatin1String("payload")).toObject().value(QLatin1String("client")).toObject().value(QLatin1String("name")).toString().trimmed();
    if (client.isEmpty()) {
        // The date is cut to its first ten characters below: 2025-04-01T09:30:00 becomes
        // 2025-04-01.
        const QString issued = record.value(QLatin1String("payload")).toObject().value(QLatin1String("invoice")).toObject().value(QLatin1String("issueDate")).toString();
        m_form->showSingleBill({{QStringLiteral("documentNumber"), number},
                                {QStringLiteral("label"), number},
                                {QStringLiteral("date"), issued.left(10)},
                                {QStringLiteral("balanceDue"), record.value(QLatin1String("balanceDue"))}});
    } else {
        m_form->setParty(std::nullopt, client);
        // While the bills are loading, focusBill() only keeps the number; the form ticks the bill
        // once its row arrives.
        m_form->focusBill(number);
    }
    m_form->amountField()->setFocus();
}

void PaymentDrawer::save()
{
    // A second save signal while the first request runs would send the same payment twice.
    if (m_drawer->isSaving())
        return;
    const QString problem = m_form->problem();
    if (!problem.isEmpty()) {
        m_drawer->showError(problem);
        return;
    }
    m_drawer->setSaving(true);
    payments::createPayment(m_form->body())
        .then(this,
              [this](const QJsonObject& answer) {
                  m_drawer->setSaving(false);
                  m_drawer->requestClose();
                  Q_EMIT saved(answer.value(QLatin1String("payment")).toObject());
              })
        .onFailed(this, [this](const ApiError& error) {
            m_drawer->setSaving(false);
            m_drawer->showError(error.message());
        });
}

} // namespace qv
