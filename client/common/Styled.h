#pragma once
#include <QString>
#include <QVariant>

class QLabel;
class QWidget;

// Small helpers for widgets that the style sheet dresses by property.
namespace qv {

// A label with the style sheet's `role` property ("heading", "muted", "error" …); none when null.
QLabel* roleLabel(const QString& text, const char* role, QWidget* parent);

// Sets a property the style sheet selects on and has the widget's look follow at once.
void setStyleProperty(QWidget* widget, const char* name, const QVariant& value);

} // namespace qv
