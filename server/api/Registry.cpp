/*
 * Passes one router through the register functions of the resources in turn and keeps no state of
 * its own; the invoice e-mail and print routes are absent from the calls because registerInvoices
 * adds them.
 */
#include "api/Registry.h"

namespace qv::server::api {

void registerRoutes(http::Router& router)
{
    registerAuth(router);
    registerSalesTeam(router);
    registerInvoices(router);
    registerCompanyProfile(router);
    registerBankAccounts(router);
    registerSignatures(router);
    registerItems(router);
    registerMasters(router);
    registerCustomers(router);
    registerExpenses(router);
    registerAdminUsers(router);
    registerAdminCustomers(router);
    registerAdminSales(router);
    registerAdminWhatsApp(router);
    registerInventory(router);
    registerReports(router);
    registerPurchases(router);
    registerEwayBills(router);
    registerPayments(router);
    registerReturns(router);
}

} // namespace qv::server::api
