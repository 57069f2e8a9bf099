// Notes from the register: a sales return started from an invoice's row, and a note register opening
// its editor on the invoice a navigation names.
#include "sales/SalesDashboard.h"

#include "billing/InvoiceStore.h"
#include "rules/DocumentKinds.h"
#include "service/InvoicesApi.h"

namespace qv {

void SalesDashboard::returnDocument(const QString& billNumber)
{
    closeMenu();
    if (!billNumber.isEmpty())
        Q_EMIT navigate(QStringLiteral("credit-notes"), QJsonObject{{QStringLiteral("invoiceNumber"), billNumber}});
}

void SalesDashboard::startNote(const QString& originalNumber)
{
    clearTexts();
    closeMenu();
    invoices::fetchInvoice(originalNumber)
        .then(this,
              [this, originalNumber](const QJsonObject& answer) {
                  const QJsonObject record = answer.value(QLatin1String("invoice")).toObject();
                  const QString type = invoices::Stored::fromJson(record).payload.documentType;
                  if (billing::documentKind(type).refersToOriginal) {
                      editDocument(originalNumber); // a note itself: another screen asked to see it
                      return;
                  }
                  if (!billing::documentKind(type).takesNotes) {
                      setErrorText(QStringLiteral("%1 is a %2: a %3 adjusts an invoice.")
                                       .arg(originalNumber, billing::documentKind(type).label.toLower(), m_texts.label.toLower()));
                      return;
                  }
                  m_context.invoice->prepareNote(record, newestNumber(), m_type);
                  openDrawer(true);
              })
        .onFailed(this, [this](const ApiError& error) { setErrorText(error.message()); });
}

} // namespace qv
