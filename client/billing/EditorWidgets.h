#pragma once
#include <QString>

class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QWidget;

// Small pieces the sections of the document editor share.
namespace qv::editor {

// A label styled by role ("muted", "error", "success", "subheading", "fieldLabel"); setRole restyles at once.
QLabel* roleLabel(const QString& text, const char* role, QWidget* parent);
void setRole(QLabel* label, const char* role);
// A button with a style variant ("primary", "secondary", "link", "danger"); empty for the plain look.
QPushButton* button(const QString& text, const char* variant, QWidget* parent);
// A number field from 0 with `decimals` and `step`.
QDoubleSpinBox* numberBox(int decimals, double step, QWidget* parent);
// Puts every focusable widget under `root` in the tab chain in layout order.
void orderTabs(QWidget* root);

} // namespace qv::editor
