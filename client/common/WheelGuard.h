#pragma once
#include <QObject>

class QApplication;

namespace qv {

// Keeps the mouse wheel from changing a value by accident: a combo box, spin box or date field takes
// the wheel only while it has the keyboard focus; otherwise the wheel goes on to what holds it (the
// page scrolls). Such fields also stop taking the focus from the wheel itself. One filter for the
// whole program, installed by applyInterfaceResources().
class WheelGuard : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Installs the guard on `app` once.
    static void install(QApplication& app);
    // Whether `widget` is a field the guard keeps from the wheel.
    static bool guards(const QObject* widget);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace qv
