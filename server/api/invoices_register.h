#pragma once
#include <QString>

namespace qv::server::http {
class Context;
}

// The register's paged summary list (api/invoices_register.cpp).
namespace qv::server::api::invoices {

// Whether a summary list request asks for a page (page, pageSize, status or q given); without any
// the whole list is answered as before.
bool wantsRegisterPage(const http::Context& ctx);

// { invoices: the page's summary records, newest first; pagination {page, pageSize, total,
// totalPages} of what the tab ("status") and the search ("q": number, client name or phone) select }.
// The first page also carries counts {all, pending, paid, cancelled, draft} of the whole register,
// sums {total, amountPaid, balanceDue} over every selected document, and newestNumber. Hostile page,
// pageSize, status or q are 400.
void listRegisterPage(http::Context& ctx, const QString& kind, qint64 nowMs);

} // namespace qv::server::api::invoices
