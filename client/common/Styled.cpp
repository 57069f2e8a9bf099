/*
 * Builds plain Qt widgets and tags them with dynamic properties that a style sheet can select on,
 * which keeps the look out of the C++ code.
 */
#include "common/Styled.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>

namespace qv {

QLabel* roleLabel(const QString& text, const char* role, QWidget* parent)
{
    auto* label = new QLabel(text, parent);
    if (role)
        label->setProperty("role", role);
    return label;
}

QLabel* paragraph(const QString& text, QWidget* parent)
{
    QLabel* label = roleLabel(text, "muted", parent);
    label->setWordWrap(true);
    return label;
}

void setStyleProperty(QWidget* widget, const char* name, const QVariant& value)
{
    widget->setProperty(name, value);
    // Qt does not apply property selectors again when a dynamic property changes on a polished
    // widget, so the old style is taken off and put on anew.
    widget->style()->unpolish(widget);
    widget->style()->polish(widget);
}

QHBoxLayout* tabBarRow(QWidget* parent)
{
    auto* bar = new QFrame(parent);
    bar->setProperty("role", "tabBar");
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(4, 4, 4, 4);
    return row;
}

QPushButton* tabButton(const QString& text, QWidget* parent)
{
    auto* tab = new QPushButton(text, parent);
    tab->setProperty("variant", "tab");
    return tab;
}

} // namespace qv
