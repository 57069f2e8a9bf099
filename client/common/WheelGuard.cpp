#include "common/WheelGuard.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QEvent>

namespace qv {

void WheelGuard::install(QApplication& app)
{
    if (!app.findChild<WheelGuard*>(QString(), Qt::FindDirectChildrenOnly))
        app.installEventFilter(new WheelGuard(&app));
}

bool WheelGuard::guards(const QObject* widget)
{
    return qobject_cast<const QComboBox*>(widget) || qobject_cast<const QAbstractSpinBox*>(widget);
}

bool WheelGuard::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Polish && (guards(watched) || guards(watched->parent())) && watched->isWidgetType()) {
        // A wheel over a field (or its text part) with Qt::WheelFocus would focus it first and then change it.
        auto* field = static_cast<QWidget*>(watched);
        if (field->focusPolicy() == Qt::WheelFocus)
            field->setFocusPolicy(Qt::StrongFocus);
    } else if (event->type() == QEvent::Wheel && guards(watched) && !static_cast<QWidget*>(watched)->hasFocus()) {
        // Ignored and filtered: the application hands the wheel on to the field's parents.
        event->ignore();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qv
