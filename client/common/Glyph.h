#pragma once
#include <QColor>
#include <QIcon>
#include <QString>

namespace qv {

// A glyph from /assets/icons/<name>.svg drawn in one colour (the SVGs stroke with currentColor).
QIcon glyphIcon(const QString& name, const QColor& color, int logicalSize = 20);

} // namespace qv
