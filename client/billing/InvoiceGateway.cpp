/*
 * Passes the billing store's requests on to the service client's invoices module; the one decision
 * made here is whether a save may replace a stored document or only create one.
 */
#include "billing/InvoiceGateway.h"

#include "service/InvoicesApi.h"

namespace qv {

QFuture<QJsonObject> ServiceInvoiceGateway::fetchLatestInvoice(const QString& type) { return invoices::fetchLatestInvoice(type); }

QFuture<QJsonObject> ServiceInvoiceGateway::fetchInvoice(const QString& number) { return invoices::fetchInvoice(number); }

QFuture<QJsonObject> ServiceInvoiceGateway::saveInvoice(const QString& number, const QJsonObject& payload, SaveMode mode)
{
    return mode == SaveMode::CreateOnly ? invoices::createInvoice(number, payload) : invoices::saveInvoice(number, payload);
}

} // namespace qv
