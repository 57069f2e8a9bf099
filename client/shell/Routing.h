#pragma once
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Which workspace screens a user may open.
namespace qv::routing {

// The menu keys an account without a saved list holds, in order: "sales", "quotations",
// "eway-bills", "expenses", "products", "inventory", "customers", "vendors", "purchases", "reports".
const QStringList& defaultScreens();

// The default list for an administrator; else the user's non-empty `menuPermissions`, unchanged and in
// its order; else the default list.
QStringList allowedScreens(const QJsonObject& user);

// A screen open to everyone, or one whose menu key is allowed, as requested; an unknown key as
// requested; any other screen becomes the first allowed key ("sales" when the list is empty).
QString resolveScreen(const QString& requested, const QStringList& allowed);

} // namespace qv::routing
