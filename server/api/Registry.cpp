#include "api/Registry.h"

namespace qv::server::api {

void registerRoutes(http::Router& router)
{
    registerAuth(router);
    registerSalesTeam(router);
    registerCompanyProfile(router);
    registerBankAccounts(router);
    registerSignatures(router);
}

} // namespace qv::server::api
