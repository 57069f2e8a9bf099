#pragma once
#include <QList>
#include <QString>
#include <QStringList>

// The menu keys an administrator grants and the workspace screens they open, with the service
// resources (API route prefixes) each screen uses. The client's menus and routing, the
// administrator console and the service's access checks all read these two tables; a new menu is
// a row in each.
namespace qv::menus {

// What a screen does with a resource.
enum class Use {
    Read, // GET only
    Add, // GET, and POST of a new record to the prefix itself
    Write, // every method
};

struct Resource {
    QString prefix; // "/api/items": the path itself and everything under it
    Use use = Use::Write;
};

// A key of `menuPermissions`.
struct MenuKey {
    QString key;
    QString label; // the administrator console's check box
    // Granted to an account without a saved list (and the order of that list); otherwise only by name.
    bool byDefault = false;
};

// A workspace screen.
struct Screen {
    QString key;
    // The entry in the menus; empty: not listed (opened by navigation only).
    QString label;
    // The menu group the entry is listed under ("Sales", "Inventory"); empty: a top-level entry.
    QString group;
    // The menu key that opens the screen; empty: open to every signed-in account.
    QString permission;
    QList<Resource> resources;
};

// Every menu key, in the administrator console's order.
const QList<MenuKey>& keys();
bool isKey(const QString& key);
QStringList allKeys();
// What an account without a saved list holds, in order.
QStringList defaultKeys();

// Every screen, in menu order.
const QList<Screen>& screens();
// The row of a screen key; null for an unknown key.
const Screen* screen(const QString& key);

// The keys an account holds: every key for an administrator; the saved list when it has an entry;
// otherwise every key when `everyKeyByDefault` (one business on its own machine), else the default list.
QStringList heldKeys(bool isAdmin, const QStringList& saved, bool everyKeyByDefault);

// How a request path relates to the tables.
enum class Route {
    Open, // the account's own session and settings: every signed-in account
    Menu, // a resource of a gated screen: allowed by the keys that list it
    Unlisted, // no screen uses it
};
Route routeKind(const QString& path);
// Whether an account holding `held` may send `method` to `path`: open resources always, a gated
// resource when a held key's screen uses it that way, an unlisted one never.
bool allows(const QStringList& held, const QString& method, const QString& path);

} // namespace qv::menus
