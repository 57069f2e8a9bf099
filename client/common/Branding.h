#pragma once
#include <QIcon>
#include <QPixmap>
#include <QString>

class QApplication;

namespace qv {

inline constexpr const char* kProductName = "Quorvix";
inline constexpr const char* kProductVersion = "1.0.1";
inline constexpr const char* kOrganizationDomain = "quorvix.in";
inline constexpr const char* kApplicationId = "in.quorvix.desktop";

// The application icon drawn from "/favicon.svg" at the usual sizes.
QIcon applicationIcon();
// The brand logo scaled to the given logical height, crisp on high-density screens.
QPixmap brandLogo(int logicalHeight, qreal devicePixelRatio = 1.0);
// The program's style sheet, its glyph images written out as files of this run. Any thread may
// call it, also before the application object exists.
QString interfaceStyleSheet();
// Registers the carried fonts, applies the style sheet (interfaceStyleSheet() when `styleSheet` is
// empty) and (with `withIcon`) the icon to the whole program. Returns the interface font family in
// use ("Montserrat" or the system sans-serif).
QString applyInterfaceResources(QApplication& app, bool withIcon = true, const QString& styleSheet = {});

} // namespace qv
