#pragma once
#include <QString>

class QWidget;

namespace qv::test {

// Saves what the widget shows as <screens dir>/<name>.png (QUORVIX_SCREENS_DIR overrides the
// folder). Returns the file path, or an empty string when it could not be written.
QString grabToPng(QWidget* widget, const QString& name);

} // namespace qv::test
