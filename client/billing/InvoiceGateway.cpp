#include "billing/InvoiceGateway.h"

#include <stdexcept>

namespace qv {

std::exception_ptr InvoiceGateway::failure(const QString& message) const
{
    return std::make_exception_ptr(std::runtime_error(message.toStdString()));
}

} // namespace qv
