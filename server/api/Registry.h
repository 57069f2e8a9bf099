#pragma once

namespace qv::server::http {
class Router;
}

namespace qv::server::api {

// Adds the routes of every resource. A new resource adds one line here.
void registerRoutes(http::Router& router);

// One function per resource file (server/api/<resource>.cpp).
void registerAuth(http::Router& router);
void registerSalesTeam(http::Router& router);
void registerInvoices(http::Router& router);
void registerInvoiceEmail(http::Router& router); // called by registerInvoices
void registerInvoicePrints(http::Router& router); // called by registerInvoices
void registerCompanyProfile(http::Router& router);
void registerBankAccounts(http::Router& router);
void registerSignatures(http::Router& router);
void registerItems(http::Router& router);
void registerMasters(http::Router& router);
void registerCustomers(http::Router& router);
void registerExpenses(http::Router& router);
void registerAdminUsers(http::Router& router);
void registerAdminCustomers(http::Router& router);
void registerAdminSales(http::Router& router);
void registerAdminWhatsApp(http::Router& router);
void registerInventory(http::Router& router);
void registerReports(http::Router& router);
void registerPurchases(http::Router& router);
void registerEwayBills(http::Router& router);
void registerPayments(http::Router& router);
void registerReturns(http::Router& router);

} // namespace qv::server::api
