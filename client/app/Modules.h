#pragma once
#include "app/LocalBackup.h"

#include <QDateTime>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

class QObject;
class QWidget;

// The parts of the program that the first screen does not need live in shared objects loaded when
// first used: the screens of a signed-in session, the in-process service, the PDF renderer. Each is
// looked for in the program's own folder, then in the folder it is installed to; never elsewhere.
// Programs that link a module's code themselves (tests) hand it over with provide().
namespace qv {

class ScreenView;
class ServiceTransport;
class TokenStore;
struct ViewContext;

namespace modules {

// quorvix-workspace.so: every screen of a signed-in session.
struct Workspace {
    ScreenView* (*createView)(const QString& key, const QString& targetInvoiceNumber, const ViewContext& context,
                              QWidget* parent);
    ScreenView* (*createAdminConsole)(const ViewContext& context, QWidget* parent);
    // Keys with the same value share one view, kept when the active key moves between them.
    const void* (*viewOf)(const QString& key);
    void (*applyInputs)(ScreenView* view, const QString& key, const QString& targetInvoiceNumber);
    // Whether the key's view opens on a document named by the one who asks for it.
    bool (*takesTargetDocument)(const QString& key);
};

// The service run inside the program, one instance per LocalService.
class LocalBackend {
public:
    virtual ~LocalBackend() = default;
    virtual bool start(const QString& dataDir, QString* error, int port) = 0;
    virtual void stop() = 0;
    virtual bool isRunning() const = 0;
    virtual QString baseUrl() const = 0;
    virtual QString databaseFile() const = 0;
    virtual bool restore(const QString& backupFile, QString* keptAside, QString* error, const QString& sessionToken,
                         bool* sessionKept) = 0;
};

// quorvix-local.so: the in-process service and the copies of its database (see LocalBackup.h).
struct Local {
    LocalBackend* (*createService)();
    QString (*writeBackup)(const QString& databaseFile, const QString& target, const QDateTime& madeAt);
    backup::BackupInfo (*inspectBackup)(const QString& file);
    QString (*installBackup)(const QString& backupFile, const QString& databaseFile);
    bool (*carrySession)(const QString& fromDatabase, const QString& toDatabase, const QString& tokenHash);
};

// quorvix-keychain.so: the session token in the OS keychain.
struct Keychain {
    // Reads the keychain without blocking: `done` runs on the context's thread with the store, or
    // null when no keychain answers within a few seconds; never after the context is gone.
    void (*open)(QObject* context, std::function<void(std::unique_ptr<TokenStore>)> done);
};

// quorvix-network.so: the request layer's HTTP transport (Qt Network); loaded with the first
// ServiceClient, after the first paint.
struct Network {
    ServiceTransport* (*createTransport)(QUrl baseUrl, TokenStore& tokens);
};

// libquorvix-pdf.so: the renderers, and the `render-pdf` command.
struct Pdf {
    int (*renderCommand)(int argc, char** argv);
};

// The module, loaded on the first call (from any thread); null, with the reason in `error`, when it
// cannot be loaded.
const Workspace* workspace(QString* error = nullptr);
const Local* local(QString* error = nullptr);
const Keychain* keychain(QString* error = nullptr);
const Network* network(QString* error = nullptr);
const Pdf* pdf(QString* error = nullptr);

// Whether the workspace module is loaded (or linked in) already.
bool workspaceLoaded();

// For programs that link the modules' code: these are used instead of loading files.
void provide(const Workspace* workspace, const Local* local, const Keychain* keychain, const Network* network);

// Each module's entry point hands out its table for a program of the same version, else null.
inline constexpr const char* kWorkspaceEntry = "quorvix_workspace_module";
inline constexpr const char* kLocalEntry = "quorvix_local_module";
inline constexpr const char* kKeychainEntry = "quorvix_keychain_module";
inline constexpr const char* kNetworkEntry = "quorvix_network_module";
inline constexpr const char* kPdfEntry = "quorvix_pdf_module";

} // namespace modules
} // namespace qv
