// Compiled into programs that link every module's code (tests, benchmarks): the loader uses the
// linked code instead of loading the modules' files.
#include "app/Modules.h"
#include "common/Branding.h"

extern "C" const void* quorvix_workspace_module(const char* version);
extern "C" const void* quorvix_local_module(const char* version);
extern "C" const void* quorvix_keychain_module(const char* version);
extern "C" const void* quorvix_network_module(const char* version);

namespace {

const bool kProvided = [] {
    qv::modules::provide(static_cast<const qv::modules::Workspace*>(quorvix_workspace_module(qv::kProductVersion)),
                         static_cast<const qv::modules::Local*>(quorvix_local_module(qv::kProductVersion)),
                         static_cast<const qv::modules::Keychain*>(quorvix_keychain_module(qv::kProductVersion)),
                         static_cast<const qv::modules::Network*>(quorvix_network_module(qv::kProductVersion)));
    return true;
}();

} // namespace
