#pragma once
#include <QJsonObject>
#include <QString>
#include <QStringList>

// Which workspace screens a user may open.
namespace qv::routing {

// The screens of the registry with a default order, in that order: "sales", "quotations",
// "eway-bills", "expenses", "products", "inventory", "customers", "vendors", "reports".
const QStringList& defaultScreens();
// The screens whose permission is their own key: the default screens plus "kacha", "barcode" and
// "analytics".
const QStringList& gatedScreens();

// The default list for an administrator; else the user's non-empty `menuPermissions`, unchanged and in
// its order; else the default list.
QStringList allowedScreens(const QJsonObject& user);

// A key outside the gated keys as requested; a gated key in the allowed list as requested; any other
// gated key becomes the first allowed key ("sales" when the list is empty).
QString resolveScreen(const QString& requested, const QStringList& allowed);

} // namespace qv::routing
