#pragma once
#include <QString>

class QComboBox;
class QWidget;

namespace qv {

// The GST States and Union Territories as a choice: "29-Karnataka" with the code as its data, after a
// first entry with empty data (`none`).
QComboBox* stateChoice(QWidget* parent, const QString& none = QStringLiteral("Select State"));

} // namespace qv
