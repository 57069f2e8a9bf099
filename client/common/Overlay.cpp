/*
 * Covers a host with a dimmed layer, follows its size and looks after the focus from opening to
 * closing. Escape and backdrop clicks go to dismiss, which may ask about unsaved changes before it
 * calls requestClose. The busy flag blocks both ways, and a resize leads to layoutPanel, where the
 * subclass places the panel.
 */
#include "common/Overlay.h"
#include "common/ModalDialog.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>

namespace qv {

Overlay::Overlay(QWidget* host)
    : QWidget(host)
{
    setAttribute(Qt::WA_StyledBackground, false);
    setFocusPolicy(Qt::StrongFocus);
    auto* frame = new QFrame(this);
    frame->setObjectName(QStringLiteral("overlayPanel"));
    frame->setAttribute(Qt::WA_StyledBackground, true);
    m_panel = frame;
    hide();
    if (host) {
        host->installEventFilter(this);
        // The layer is hidden here, so Qt holds the resize event back until it is shown and the
        // pure virtual layoutPanel is not called during construction.
        setGeometry(host->rect());
    }
}

QColor Overlay::backdropColor()
{
    return QColor(18, 25, 45, qRound(0.34 * 255));
}

void Overlay::open()
{
    if (parentWidget())
        setGeometry(parentWidget()->rect());
    QWidget* focus = QApplication::focusWidget();
    // A focus already inside the layer is not remembered, so opening twice keeps the control
    // outside.
    if (focus && !isAncestorOf(focus))
        m_returnFocus = focus;
    show();
    layoutPanel(); // after show: hidden scroll areas keep stale scroll bars otherwise
    raise();
    if (QWidget* first = initialFocus())
        first->setFocus(Qt::OtherFocusReason);
    else
        m_panel->setFocus(Qt::OtherFocusReason);
}

// The preferred field counts only if it lies in the panel, is enabled and is not hidden there.
// Otherwise the search follows the tab order, which is a ring through the whole window: it skips
// outside widgets and ends back at the panel.
QWidget* Overlay::initialFocus() const
{
    if (m_preferredFocus && m_panel->isAncestorOf(m_preferredFocus) && m_preferredFocus->isEnabled()
        && m_preferredFocus->isVisibleTo(m_panel))
        return m_preferredFocus;
    for (QWidget* w = m_panel->nextInFocusChain(); w && w != m_panel; w = w->nextInFocusChain()) {
        if (!m_panel->isAncestorOf(w))
            continue;
        const bool input = qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)
            || qobject_cast<QTextEdit*>(w) || qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w);
        if (input && w->isEnabled() && w->isVisibleTo(m_panel) && (w->focusPolicy() & Qt::TabFocus))
            return w;
    }
    return nullptr;
}

bool Overlay::requestClose()
{
    if (m_busy || !isVisible())
        return false;
    // Hidden before anything is emitted, so a second call from a closed handler returns false. The
    // focus goes back first too, which lets a handler move it elsewhere.
    hide();
    if (m_returnFocus && m_returnFocus->isVisible() && m_returnFocus->isEnabled())
        m_returnFocus->setFocus(Qt::OtherFocusReason);
    m_returnFocus.clear();
    Q_EMIT closed();
    return true;
}

bool Overlay::hasUnsavedChanges() const
{
    return m_unsavedCheck && m_unsavedCheck();
}

void Overlay::dismiss()
{
    if (m_busy || !isVisible() || m_asking)
        return;
    if (!hasUnsavedChanges()) {
        requestClose();
        return;
    }
    // Keeps a second Escape or click from stacking another question; either answer clears it.
    m_asking = true;
    ConfirmDialog* question = confirmAction(this, kDiscardQuestion, [this] { requestClose(); });
    connect(question, &ConfirmDialog::answered, this, [this] { m_asking = false; });
}

bool Overlay::eventFilter(QObject* watched, QEvent* event)
{
    // Resizing the layer triggers resizeEvent, which places the panel again.
    if (watched == parentWidget() && event->type() == QEvent::Resize)
        setGeometry(parentWidget()->rect());
    return QWidget::eventFilter(watched, event);
}

void Overlay::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), backdropColor());
}

void Overlay::mousePressEvent(QMouseEvent* event)
{
    // Only a press and release both on the backdrop close it (a drag out of a field does not).
    m_pressOnBackdrop = event->button() == Qt::LeftButton && !m_panel->geometry().contains(event->position().toPoint());
    // Accepted so that the press does not travel on to the host beneath.
    event->accept();
}

void Overlay::mouseReleaseEvent(QMouseEvent* event)
{
    const bool onBackdrop = !m_panel->geometry().contains(event->position().toPoint());
    if (m_pressOnBackdrop && onBackdrop && event->button() == Qt::LeftButton)
        dismiss();
    m_pressOnBackdrop = false;
    event->accept();
}

void Overlay::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape) {
        dismiss();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Overlay::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    layoutPanel();
}

} // namespace qv
