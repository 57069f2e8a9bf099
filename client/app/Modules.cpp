/*
 * Finds, loads and remembers the program's shared-object modules. Each accessor passes its own
 * slot, file name and entry point to get(), which returns the remembered table or has load() fetch
 * it under a lock. The slots are atomic, so a loaded module is reached from any thread without
 * locking. provide() fills slots directly, and no file is then loaded for them.
 */
#include "app/Modules.h"

#include "common/Branding.h"

#include <QFileInfo>
#include <QLibrary>
#include <QMutex>
#include <QMutexLocker>
#include <QStringList>

#include <atomic>
#include <cstring>

namespace qv::modules {

namespace {

std::atomic<const Workspace*> g_workspace{nullptr};
std::atomic<const Local*> g_local{nullptr};
std::atomic<const Keychain*> g_keychain{nullptr};
std::atomic<const Network*> g_network{nullptr};
std::atomic<const Pdf*> g_pdf{nullptr};

QMutex& loadMutex()
{
    static QMutex mutex;
    return mutex;
}

// The folder of the running executable (symbolic links resolved), then the installed module folder.
QStringList moduleFolders()
{
    QStringList folders;
    const QString own = QFileInfo(QStringLiteral("/proc/self/exe")).canonicalPath();
    if (!own.isEmpty())
        folders << own;
    const QString installed = QStringLiteral(QUORVIX_MODULE_DIR);
    // Run from the installed folder, the program would otherwise search it twice and name it twice
    // in the error.
    if (!folders.contains(installed))
        folders << installed;
    return folders;
}

using Entry = const void* (*)(const char* version);

// Loads `file` from the first folder that holds it and asks its entry point for the table.
const void* load(const char* file, const char* entry, QString* error)
{
    const auto fail = [error](const QString& text) -> const void* {
        if (error)
            *error = text;
        return nullptr;
    };
    for (const QString& folder : moduleFolders()) {
        const QString path = folder + QLatin1Char('/') + QLatin1String(file);
        // The first folder holding the file decides: if that copy fails to load or refuses the
        // version, the next folder is not tried.
        if (!QFileInfo::exists(path))
            continue;
        QLibrary library(path);
        // The table and the functions it points to live inside the library, so it must stay mapped
        // after `library` is gone.
        library.setLoadHints(QLibrary::PreventUnloadHint);
        if (!library.load())
            return fail(QStringLiteral("%1 could not be loaded: %2").arg(path, library.errorString()));
        const auto open = reinterpret_cast<Entry>(library.resolve(entry));
        const void* table = open ? open(kProductVersion) : nullptr;
        // A missing entry point and a refused version both end here.
        if (!table)
            return fail(QStringLiteral("%1 is not a part of Quorvix %2.").arg(path, QLatin1String(kProductVersion)));
        return table;
    }
    return fail(QStringLiteral("%1 was not found in %2.").arg(QLatin1String(file), moduleFolders().join(QStringLiteral(" or "))));
}

template <typename T>
const T* get(std::atomic<const T*>& slot, const char* file, const char* entry, QString* error)
{
    if (const T* ready = slot.load())
        return ready;
    // One non-recursive mutex serves all modules, so a module must not request another unloaded
    // one while it is being loaded.
    QMutexLocker lock(&loadMutex());
    // Checked again because another thread may have loaded it during the wait. A failure leaves
    // the slot null, so the next call retries.
    if (!slot.load())
        slot = static_cast<const T*>(load(file, entry, error));
    return slot.load();
}

} // namespace

const Workspace* workspace(QString* error)
{
    return get(g_workspace, "quorvix-workspace.so", kWorkspaceEntry, error);
}

const Local* local(QString* error)
{
    return get(g_local, "quorvix-local.so", kLocalEntry, error);
}

const Keychain* keychain(QString* error)
{
    return get(g_keychain, "quorvix-keychain.so", kKeychainEntry, error);
}

const Network* network(QString* error)
{
    return get(g_network, "quorvix-network.so", kNetworkEntry, error);
}

const Pdf* pdf(QString* error)
{
    return get(g_pdf, "libquorvix-pdf.so", kPdfEntry, error);
}

bool workspaceLoaded()
{
    return g_workspace.load() != nullptr;
}

void provide(const Workspace* workspace, const Local* local, const Keychain* keychain, const Network* network)
{
    // A null argument leaves that module to be loaded from its file; the PDF slot is not touched
    // here.
    g_workspace = workspace;
    g_local = local;
    g_keychain = keychain;
    g_network = network;
}

} // namespace qv::modules
