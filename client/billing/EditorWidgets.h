#pragma once
#include <QString>

class QDateEdit;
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
// A number field from 0 with `decimals` and `step`; `trimZeros` shows 2 rather than 2.00.
QDoubleSpinBox* numberBox(int decimals, double step, QWidget* parent, bool trimZeros = false);
// A date field with a calendar that drops down, shown as day/month/year.
QDateEdit* dateBox(const char* name, QWidget* parent);
// Puts every focusable widget under `root` in the tab chain in layout order.
void orderTabs(QWidget* root);

} // namespace qv::editor
