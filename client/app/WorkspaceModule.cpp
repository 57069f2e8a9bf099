// Entry point of quorvix-workspace.so.
#include "app/Modules.h"
#include "common/Branding.h"
#include "shell/ScreenRegistry.h"

#include <cstring>

namespace {

const void* viewOf(const QString& key)
{
    return reinterpret_cast<const void*>(qv::screens::route(key).factory);
}

const qv::modules::Workspace kWorkspace{&qv::screens::createView, &qv::screens::createAdminConsole, &viewOf,
                                        &qv::screens::applyInputs, &qv::screens::takesTargetDocument};

} // namespace

// Returns the table only when the caller's version string equals the one built in here; any
// difference gives null, so callers must test the result. The string itself must not be null, as
// strcmp reads it.
extern "C" Q_DECL_EXPORT const void* quorvix_workspace_module(const char* version)
{
    return std::strcmp(version, qv::kProductVersion) == 0 ? &kWorkspace : nullptr;
}
