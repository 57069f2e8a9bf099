#pragma once
#include <QString>
#include <QVariant>

class QHBoxLayout;
class QLabel;
class QPushButton;
class QWidget;

// Small helpers for widgets that the style sheet dresses by property.
namespace qv {

// A label with the style sheet's `role` property ("heading", "muted", "error" …); none when null.
QLabel* roleLabel(const QString& text, const char* role, QWidget* parent);
// A muted paragraph that wraps to its width.
QLabel* paragraph(const QString& text, QWidget* parent);

// Sets a property the style sheet selects on and has the widget's look follow at once.
void setStyleProperty(QWidget* widget, const char* name, const QVariant& value);

// The row of a rounded tab bar (a frame with role "tabBar", 4 px inside); place row->parentWidget().
QHBoxLayout* tabBarRow(QWidget* parent);
// A button of a tab bar (variant "tab"); the chosen one carries the "active" property.
QPushButton* tabButton(const QString& text, QWidget* parent);

} // namespace qv
