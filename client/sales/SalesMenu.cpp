// The row menu of the register: its entries, where it opens, and what closes it.
#include "sales/SalesDashboard.h"

#include "billing/DocumentPrintSettings.h"
#include "common/ModalDialog.h"
#include "common/RecordTable.h"
#include "payments/PaymentDrawer.h"
#include "payments/PaymentRules.h"
#include "rules/DocumentKinds.h"
#include "session/AuthStore.h"
#include "shell/Routing.h"
#include "shell/ScreenAccess.h"
#include "shell/WorkspaceShell.h"

#include <QGraphicsDropShadowEffect>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

namespace qv {

// Keeps one popup menu that serves whichever table row was last opened, with m_menuBill holding
// that row's document number and empty meaning closed. buildMenu creates the frame and its entries
// once, hidden and without texts; toggleMenu then sets the number, refreshes texts and states,
// places the frame and shows it. A click runs the entry's action on the number held at that
// moment. eventFilter closes the menu on Escape or a press elsewhere in the window, and moves it
// when the window resizes. buildMenu has to run before toggleMenu, which uses the frame and the
// entries without checking them.
void SalesDashboard::buildMenu()
{
    m_menu = new QFrame(this);
    m_menu->setObjectName(QStringLiteral("rowMenu"));
    m_menu->setStyleSheet(QStringLiteral("#rowMenu { background: white; border: 1px solid #E5E7EB; border-radius: 10px; }"
                                         "#rowMenu QPushButton { text-align: left; border: none; padding: 8px 12px; }"
                                         "#rowMenu QPushButton:hover { background: #F3F4FF; }"));
    auto* shadow = new QGraphicsDropShadowEffect(m_menu);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 6);
    shadow->setColor(QColor(15, 23, 42, 60));
    m_menu->setGraphicsEffect(shadow);
    m_menu->setFixedWidth(registers::kMenuWidth);
    auto* v = new QVBoxLayout(m_menu);
    v->setContentsMargins(6, 6, 6, 6);
    v->setSpacing(2);
    // The list order is the order on screen. The keys are also the ones updateMenuEntries uses to
    // set texts and visibility, so a new entry needs its text there too.
    const QList<std::pair<QString, std::function<void(const QString&)>>> entries = {
        {QStringLiteral("edit"), [this](const QString& b) { editDocument(b); }},
        {QStringLiteral("email"), [this](const QString& b) { emailDocument(b); }},
        {QStringLiteral("share"), [this](const QString& b) { shareDocument(b); }},
        {QStringLiteral("print"), [this](const QString& b) { printDocument(b); }},
        {QStringLiteral("printDialog"), [this](const QString& b) { printDocument(b, true); }},
        {QStringLiteral("duplicate"), [this](const QString& b) { duplicateDocument(b); }},
        {QStringLiteral("payment"), [this](const QString& b) { recordPayment(b); }},
        {QStringLiteral("return"), [this](const QString& b) { returnDocument(b); }},
        {QStringLiteral("eway"),
         [this](const QString& b) {
             closeMenu();
             Q_EMIT navigate(QStringLiteral("eway-bills"), QJsonObject{{QStringLiteral("invoiceNumber"), b}});
         }},
        {QStringLiteral("cancel"), [this](const QString& b) { cancelDocument(b); }},
    };
    for (const auto& [key, action] : entries) {
        auto* entry = new QPushButton(m_menu);
        entry->setCursor(Qt::PointingHandCursor);
        if (key == QLatin1String("cancel"))
            entry->setProperty("variant", "danger");
        // The action is captured by value because the list it comes from is gone once buildMenu
        // returns.
        connect(entry, &QPushButton::clicked, this, [this, action] {
            const QString bill = m_menuBill; // the action closes the menu, which forgets it
            action(bill);
        });
        v->addWidget(entry);
        m_menuEntries.insert(key, entry);
    }
    m_menu->hide();
}

QPushButton* SalesDashboard::menuEntry(const QString& key) const { return m_menuEntries.value(key); }

// Works from the row's record already in the list, without fetching the document, so a number
// outside the loaded rows does nothing.
void SalesDashboard::recordPayment(const QString& billNumber)
{
    closeMenu();
    const int row = m_list.indexOf(billNumber);
    if (row < 0)
        return;
    // The drawer is created on first use and kept, so saved is connected once and each saved
    // payment causes a single reload.
    if (!m_payment) {
        m_payment = new PaymentDrawer(frame()->overlayHost(), this);
        connect(m_payment, &PaymentDrawer::saved, this, &SalesDashboard::load);
    }
    m_payment->openForBill(m_list.record(row));
}

// With the menu open on bill 12, toggling 12 closes it, while toggling 15 moves it to 15. An empty
// number just closes it.
void SalesDashboard::toggleMenu(const QString& billNumber)
{
    // Must be read before closeMenu, which clears m_menuBill.
    const bool wasOpen = !m_menuBill.isEmpty() && m_menuBill == billNumber;
    closeMenu();
    if (wasOpen || billNumber.isEmpty())
        return;
    m_menuBill = billNumber;
    updateMenuEntries();
    // As a child of the window the menu is not clipped by the register, and placeMenu can use
    // window coordinates. setParent hides a widget, so show has to come afterwards.
    if (m_menu->parentWidget() != window())
        m_menu->setParent(window());
    placeMenu();
    m_menu->show();
    m_menu->raise();
}

void SalesDashboard::updateMenuEntries()
{
    // The emptiness test matters because two empty strings compare equal, which would mark an
    // action as running when none is.
    const bool emailing = !m_menuBill.isEmpty() && m_emailing == m_menuBill;
    const bool sharing = !m_menuBill.isEmpty() && m_sharing == m_menuBill;
    const bool cancelling = !m_menuBill.isEmpty() && m_cancelling == m_menuBill;
    // The key must be one that buildMenu inserted: value() returns null for an unknown one, and
    // the pointer is used unchecked.
    const auto set = [this](const char* key, const QString& text, bool enabled) {
        QPushButton* b = m_menuEntries.value(QLatin1String(key));
        b->setText(text);
        b->setEnabled(enabled);
    };
    set("edit", QStringLiteral("Edit"), true);
    set("email", emailing ? QStringLiteral("Sending Email...") : QStringLiteral("Email with PDF"), !emailing);
    set("share", sharing ? QStringLiteral("Opening WhatsApp...") : QStringLiteral("Share on WhatsApp"), !sharing);
    set("print", QStringLiteral("Print"), true);
    // Printing without asking keeps the print dialog one click away.
    set("printDialog", QStringLiteral("Print with dialog..."), true);
    // Settings are read on each refresh, so a change appears the next time the menu opens.
    m_menuEntries.value(QStringLiteral("printDialog"))->setVisible(printing::PrintSettings::load().withoutAsking);
    set("duplicate", QStringLiteral("Duplicate"), true);
    // Negative when the bill is not among the loaded rows; payment and return are then disabled.
    const int menuRow = m_list.indexOf(m_menuBill);
    const bool owes = menuRow >= 0 && payments::owesSomething(m_list.record(menuRow)) && m_list.status(menuRow) != QLatin1String("cancelled");
    set("payment", owes ? QStringLiteral("Record payment") : QStringLiteral("Paid in full"), owes);
    m_menuEntries.value(QStringLiteral("payment"))->setVisible(billing::documentKind(m_type).saleSign > 0);
    set("return", QStringLiteral("Return / Credit note"), menuRow >= 0 && m_list.status(menuRow) != QLatin1String("cancelled"));
    // The return entry leads to the credit notes screen, so it is offered only to a signed-in user
    // who may see that screen.
    const bool notes = auth() && access::isScreenVisible(QStringLiteral("credit-notes"), routing::allowedScreens(auth()->user()));
    m_menuEntries.value(QStringLiteral("return"))->setVisible(billing::documentKind(m_type).takesNotes && notes);
    set("eway", QStringLiteral("Create E-way Bill"), true);
    set("cancel", cancelling ? QStringLiteral("Cancelling...") : m_texts.cancelEntry(), !cancelling);
    m_menuEntries.value(QStringLiteral("eway"))->setVisible(m_texts.offersEwayBill());
}

void SalesDashboard::placeMenu()
{
    const int row = m_list.indexOf(m_menuBill);
    QWidget* viewport = m_table->view()->viewport();
    const QRect inViewport = m_table->actionRect(row, QStringLiteral("more"));
    // The cell's rectangle is relative to the table's viewport, the menu's position to the window.
    // A button at (700, 40) in a viewport whose corner is at (240, 180) becomes (940, 220).
    const QRect button(viewport->mapTo(window(), inViewport.topLeft()), inViewport.size());
    // Hidden entries differ between registers and settings, so the height must be settled before
    // menuPosition uses it.
    m_menu->adjustSize();
    m_menu->move(registers::menuPosition(button, window()->size(), m_menu->height()));
}

void SalesDashboard::closeMenu()
{
    m_menuBill.clear();
    // After the first opening the window owns the frame and may delete it first; the QPointer is
    // then null.
    if (m_menu)
        m_menu->hide();
}

// Only Escape is consumed. A press that closes the menu still reaches the widget under it.
bool SalesDashboard::eventFilter(QObject* watched, QEvent* event)
{
    const QEvent::Type type = event->type();
    if (m_menuBill.isEmpty() || !isVisible()
        || (type != QEvent::KeyPress && type != QEvent::MouseButtonPress && type != QEvent::Resize))
        return WorkspaceView::eventFilter(watched, event);
    auto* widget = qobject_cast<QWidget*>(watched);
    // A question the menu asked (cancel) is answered without closing the menu.
    for (QWidget* w = widget; w; w = w->parentWidget())
        if (qobject_cast<ConfirmDialog*>(w))
            return WorkspaceView::eventFilter(watched, event);
    if (type == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape) {
        closeMenu();
        return true;
    }
    if (type == QEvent::MouseButtonPress && widget && widget->window() == window()) {
        // A press on an entry must leave the menu open: closing here would clear m_menuBill before
        // the release produces the click.
        const bool onMenu = widget == m_menu || m_menu->isAncestorOf(widget);
        // The "..." of the open row toggles the menu itself when released.
        bool onToggle = false;
        // If this press closed the menu, the toggle on release would find m_menuBill empty and
        // open it again, so the button could never close its own menu.
        if (widget == m_table->view()->viewport()) {
            const QPoint pos = static_cast<QMouseEvent*>(event)->position().toPoint();
            const int row = m_table->modelRow(m_table->view()->indexAt(pos));
            onToggle = row >= 0 && shownBill(row) == m_menuBill
                       && m_table->actionRect(row, QStringLiteral("more")).contains(pos);
        }
        if (!onMenu && !onToggle)
            closeMenu();
    }
    // The position depends on the window's size, so it is computed again.
    if (type == QEvent::Resize && watched == window())
        placeMenu();
    return WorkspaceView::eventFilter(watched, event);
}

} // namespace qv
