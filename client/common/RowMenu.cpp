/*
 * Shows a floating menu as a child of the card, so it is positioned in card coordinates and
 * clipped to the card. Opening stores an anchor, places the menu and puts an event filter on the
 * whole application. That filter closes the menu on presses elsewhere on the card and places it
 * again on resize.
 */
#include "common/RowMenu.h"

#include <QApplication>
#include <QEvent>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPushButton>
#include <QVBoxLayout>

namespace qv {

RowMenu::RowMenu(QWidget* card)
    : QFrame(card)
    , m_card(card)
{
    setObjectName(QStringLiteral("rowMenu"));
    setStyleSheet(QStringLiteral("#rowMenu { background: white; border: 1px solid #E5E7EB; border-radius: 10px; }"));
    auto* shadow = new QGraphicsDropShadowEffect(this);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(15, 23, 42, 60));
    setGraphicsEffect(shadow);
    m_entries = new QVBoxLayout(this);
    m_entries->setContentsMargins(6, 6, 6, 6);
    m_entries->setSpacing(4);
    hide();
}

RowMenu::~RowMenu() { qApp->removeEventFilter(this); }

QPushButton* RowMenu::addEntry(const QString& text, const char* variant)
{
    auto* entry = new QPushButton(text, this);
    if (variant)
        entry->setProperty("variant", variant);
    m_entries->addWidget(entry);
    return entry;
}

void RowMenu::openAt(QWidget* button)
{
    openAt(button, {});
}

void RowMenu::openAt(QWidget* widget, std::function<QRect()> rect)
{
    m_anchor = widget;
    m_anchorRect = std::move(rect);
    place();
    show();
    raise();
    // Installed on the application because a press goes to whichever child widget is under the
    // mouse, not to the card. Opening twice does not filter twice: Qt keeps one entry per filter
    // object.
    qApp->installEventFilter(this);
}

void RowMenu::place()
{
    if (!m_anchor)
        return;
    adjustSize();
    const QRect anchor = m_anchorRect ? m_anchorRect() : m_anchor->rect();
    // right() is left + width - 1, so the + 1 gives the true right edge, with which the menu's
    // right edge is aligned.
    const QPoint top = m_anchor->mapTo(m_card, QPoint(anchor.right() + 1, anchor.top()));
    int y = top.y() + anchor.height() + 4;
    // In a card 400 high, a 120 high menu for a 28 high button at 300 would start at 332 and end
    // at 452, so it goes to 300 - 120 - 4 = 176.
    if (y + height() > m_card->height())
        y = std::max(0, top.y() - height() - 4);
    move(top.x() - width(), y);
}

void RowMenu::dismiss()
{
    qApp->removeEventFilter(this);
    m_anchor = nullptr;
    m_anchorRect = {};
    hide();
}

bool RowMenu::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::MouseButtonPress && isVisible()) {
        auto* widget = qobject_cast<QWidget*>(watched);
        const bool onCard = widget && (widget == m_card || m_card->isAncestorOf(widget));
        const bool onMenu = widget && (widget == this || isAncestorOf(widget));
        bool onToggle = widget && qobject_cast<QPushButton*>(widget) && widget->objectName() == QLatin1String("rowMenuButton");
        if (!onToggle && widget && m_toggles)
            onToggle = m_toggles(widget, static_cast<QMouseEvent*>(event)->position().toPoint());
        if (onCard && !onMenu && !onToggle) {
            // Closed before the signal, so a listener finds the menu hidden and may open it again.
            // The press itself is not swallowed.
            dismiss();
            Q_EMIT dismissed();
        }
    }
    if (event->type() == QEvent::Resize && watched == m_card && isVisible())
        place();
    return QFrame::eventFilter(watched, event);
}

} // namespace qv
