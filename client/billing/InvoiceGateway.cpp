#include "billing/InvoiceGateway.h"

#include "service/ApiError.h"
#include "service/InvoicesApi.h"

#include <stdexcept>

namespace qv {

std::exception_ptr InvoiceGateway::failure(const QString& message) const
{
    return std::make_exception_ptr(std::runtime_error(message.toStdString()));
}

QFuture<QJsonObject> ServiceInvoiceGateway::fetchLatestInvoice(const QString& type) { return invoices::fetchLatestInvoice(type); }

QFuture<QJsonObject> ServiceInvoiceGateway::fetchInvoice(const QString& number) { return invoices::fetchInvoice(number); }

QFuture<QJsonObject> ServiceInvoiceGateway::saveInvoice(const QString& number, const QJsonObject& payload)
{
    return invoices::saveInvoice(number, payload);
}

std::exception_ptr ServiceInvoiceGateway::failure(const QString& message) const
{
    return std::make_exception_ptr(ApiError(message));
}

} // namespace qv
