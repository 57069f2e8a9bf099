/*
 * Turns a dialog into a layer covering its owner's window and puts a modal panel in it. The event
 * filter drives the rest: a window resize stretches the layer, and showing the dialog raises it
 * and opens the panel.
 */
#include "catalogue/LabelScanLayer.h"

#include "common/ModalDialog.h"

#include <QCoreApplication>
#include <QDialog>
#include <QResizeEvent>

namespace qv {

DialogLayer::DialogLayer(QDialog* dialog, QWidget* owner, int panelWidth)
    : QObject(dialog)
    , m_dialog(dialog)
{
    if (owner) {
        m_window = owner->window();
        m_dialog->setParent(m_window, Qt::Widget);
        m_window->installEventFilter(this);
        // The window deletes the dialog as its child; an owner deeper down can go first, so it
        // needs its own link.
        if (owner != m_window)
            connect(owner, &QObject::destroyed, m_dialog, &QObject::deleteLater);
        cover();
    } else {
        m_dialog->resize(900, 640);
    }
    m_modal = new ModalDialog(m_dialog, panelWidth);
    m_dialog->installEventFilter(this);
}

void DialogLayer::cover()
{
    if (m_window)
        m_dialog->setGeometry(m_window->rect());
}

void DialogLayer::refit()
{
    if (!m_modal->isOpen())
        return;
    // Old and new size are equal: the event only makes the panel lay itself out again.
    QResizeEvent event(m_modal->size(), m_modal->size());
    QCoreApplication::sendEvent(m_modal, &event);
}

bool DialogLayer::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_window && event->type() == QEvent::Resize) {
        cover();
    } else if (watched == m_dialog && event->type() == QEvent::Show) {
        cover();
        m_dialog->raise();
        if (!m_modal->isOpen())
            m_modal->open();
    }
    return QObject::eventFilter(watched, event);
}

} // namespace qv
