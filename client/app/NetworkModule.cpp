// Entry point of quorvix-network.so.
#include "app/Modules.h"
#include "common/Branding.h"
#include "service/HttpTransport.h"

#include <cstring>

namespace {

qv::ServiceTransport* createTransport(QUrl baseUrl, qv::TokenStore& tokens)
{
    return new qv::HttpTransport(std::move(baseUrl), tokens);
}

const qv::modules::Network kNetwork{&createTransport};

} // namespace

// The strings must match exactly; on null, load() reports the module as foreign, so a table with
// another layout is not used.
extern "C" Q_DECL_EXPORT const void* quorvix_network_module(const char* version)
{
    return std::strcmp(version, qv::kProductVersion) == 0 ? &kNetwork : nullptr;
}
