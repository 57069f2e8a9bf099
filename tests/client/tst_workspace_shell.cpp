/*
 * Checks the workspace shell: which navigation entries an account is shown, how its business is
 * named, and how the frame switches between a wide sidebar and a compact bar with a drop-down
 * menu. Two table-driven tests feed JSON user records to the routing and access functions. The
 * other tests give a real shell a size, show it, click its buttons and read the result from
 * signals and widget state. A test that needs a shell builds its own, so nothing but the interface
 * resources applied at the start carries over. Window tests wait for exposure first, because a
 * child widget counts as visible only once its ancestors are shown.
 */
#include "common/Branding.h"
#include "shell/Routing.h"
#include "shell/ScreenAccess.h"
#include "shell/ShellNavigation.h"
#include "shell/ShellWidgets.h"
#include "shell/WorkspaceShell.h"
#include "common/Card.h"
#include "common/MetricCard.h"
#include "common/Pill.h"
#include "common/SideDrawer.h"
#include "support/Screens.h"

#include <QBoxLayout>
#include <QLineEdit>

#include <QAccessible>
#include <QApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>

using namespace qv;

namespace {

// Text that does not parse gives a null document, whose object is empty, so a typo in a literal
// shows up as a user without role or permissions and not as a parse error.
QJsonObject userFrom(const char* json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

// "Sales[Invoices,Receipts]|Purchases|Reports"
QString describe(const QList<access::NavEntry>& entries)
{
    QStringList parts;
    for (const access::NavEntry& e : entries) {
        QString s = e.label;
        // Brackets appear only for groups, so an entry that changes from group to plain alters the
        // string even when its label stays the same.
        if (e.isGroup()) {
            QStringList kids;
            for (const access::NavChild& c : e.children)
                kids << c.label;
            s += QLatin1Char('[') + kids.join(QLatin1Char(',')) + QLatin1Char(']');
        }
        parts << s;
    }
    return parts.join(QLatin1Char('|'));
}

// Matches on label(), not text(), because the button text doubles an ampersand. Hidden buttons are
// searched too, which lets a test assert that one is not visible. The result is null when no label
// matches and callers use it at once, so pass only labels that the list holds.
shell::NavButton* findNav(const QList<shell::NavButton*>& buttons, const QString& label)
{
    for (shell::NavButton* b : buttons)
        if (b->label() == label)
            return b;
    return nullptr;
}

// Keeps the order of the button list, so a comparison also pins the order of the menu. A closed
// menu or a shell not yet shown gives an empty list, since isVisible() is false under a hidden
// ancestor.
QStringList visibleLabels(const QList<shell::NavButton*>& buttons)
{
    QStringList out;
    for (shell::NavButton* b : buttons)
        if (b->isVisible())
            out << b->label();
    return out;
}

} // namespace

// Qt Test runs initTestCase first, then the slots in the order declared here, and feeds a slot
// from the one with the same name plus _data. Renaming one of such a pair without the other breaks
// the link.
class TestWorkspaceShell : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void shownEntries_data();
    void shownEntries();
    void businessIdentity_data();
    void businessIdentity();
    void wideSidebar();
    void compactMenu();
    void compactThreshold();
    void compactMenuAtMinimumSize();
};

void TestWorkspaceShell::initTestCase()
{
    // QTEST_MAIN creates a QApplication in a widgets build, which is why the cast result can be
    // dereferenced without a check. Running this first means the shells below are built with the
    // resources already in place.
    applyInterfaceResources(*qobject_cast<QApplication*>(QCoreApplication::instance()));
}

void TestWorkspaceShell::shownEntries_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("firstTarget"); // where the first entry leads
    // The menu for a user without a permission list. Analytics, Barcode Invoice and Kachaa Bill
    // are absent from it: they appear only in rows whose list names them.
    const QString defaults = QStringLiteral(
        "Sales[Invoices,Receipts,Credit Notes,Debit Notes,E-way Bills]|Quotations|Expenses|Products & Services|"
        "Inventory[Inventory Dashboard,Stock,Stock Ledger,Inventory Reports]|Purchases|Payments|Customers|Vendors|Reports[Financial Reports,GST Returns]");
    QTest::newRow("reports only") << R"({"role":"user","menuPermissions":["reports"]})" << "Reports[Financial Reports,GST Returns]" << "reports";
    QTest::newRow("no permissions") << R"({"role":"user"})" << defaults << "sales";
    // An empty list means the same as no list at all, so it gives the default menu and not an
    // empty one.
    QTest::newRow("empty permissions") << R"({"role":"user","menuPermissions":[]})" << defaults << "sales";
    QTest::newRow("admin ignores list") << R"({"role":"admin","menuPermissions":["reports"]})" << defaults << "sales";
    // There is no role in this row, and the list still narrows the menu: only the admin row
    // ignores its list.
    QTest::newRow("inventory alone")
        << R"({"menuPermissions":["inventory"]})" << "Inventory[Inventory Dashboard,Stock,Stock Ledger,Inventory Reports]"
        << "inventory";
    // Without "sales" the group's title leads to its first shown child.
    QTest::newRow("gated extras named")
        << R"({"menuPermissions":["analytics","kacha","barcode"]})" << "Sales[Barcode Invoice,Kachaa Bill]|Analytics" << "barcode";
    // Naming "sales" brings Invoices and Receipts only. Credit Notes, Debit Notes and E-way Bills
    // belong to the default menu but are not implied by this key.
    QTest::newRow("sales alone") << R"({"menuPermissions":["sales"]})" << "Sales[Invoices,Receipts]" << "sales";
    // The list names vendors first, yet Purchases is expected first: the order comes from the
    // menu, not from the permission list.
    QTest::newRow("vendors and purchases") << R"({"menuPermissions":["vendors","purchases"]})" << "Purchases|Vendors" << "purchases";
}

void TestWorkspaceShell::shownEntries()
{
    QFETCH(QString, user);
    QFETCH(QString, shown);
    QFETCH(QString, firstTarget);
    // The record is first reduced to the allowed screen keys, and the entries are then derived
    // from those. groupTarget() takes the same keys, because a group's target depends on which of
    // its children are allowed.
    const QStringList allowed = routing::allowedScreens(QJsonDocument::fromJson(user.toUtf8()).object());
    const QList<access::NavEntry> entries = access::shownEntries(allowed);
    QCOMPARE(describe(entries), shown);
    // Works for a plain first entry as well: in the last row "Purchases" leads to "purchases".
    // first() needs a non-empty list, so a row that expects no entries cannot be added without
    // guarding this line.
    QCOMPARE(access::groupTarget(entries.first(), allowed), firstTarget);
    for (const access::NavEntry& e : entries)
        if (e.label == QLatin1String("Inventory"))
            QCOMPARE(access::groupTarget(e, allowed), QStringLiteral("inventory"));
    // These two lookups do not depend on the row. A label that no child carries falls back to
    // "sales" and not to an empty key.
    QCOMPARE(access::childKeyForLabel(QStringLiteral("Stock Ledger")), QStringLiteral("stock-ledger"));
    QCOMPARE(access::childKeyForLabel(QStringLiteral("Nowhere")), QStringLiteral("sales"));
}

void TestWorkspaceShell::businessIdentity_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("initials");
    QTest::newRow("nothing known") << "{}" << "ZEROZAD TRADERS" << "LT";
    QTest::newRow("full name only") << R"({"fullName":"viri zaduz"})" << "viri zaduz" << "VI";
    // An empty string counts as absent, so the choice moves on to the full name.
    QTest::newRow("empty company name") << R"({"companyName":"","fullName":"viri zaduz"})" << "viri zaduz" << "VI";
    QTest::newRow("company name wins") << R"({"companyName":"shree traders","tradeBrandName":"ST","fullName":"ravi"})"
                                       << "shree traders" << "SH";
    // The trade name names the business but never gives the initials.
    QTest::newRow("trade name") << R"({"tradeBrandName":"Brandy","fullName":"zed kumar"})" << "Brandy" << "ZE";
    // Initials are the first two letters of one name in capitals, not one letter per word: "shree
    // traders" gives "SH". A single character gives a single letter.
    QTest::newRow("one character") << R"({"companyName":"q"})" << "q" << "Q";
}

void TestWorkspaceShell::businessIdentity()
{
    QFETCH(QString, user);
    QFETCH(QString, name);
    QFETCH(QString, initials);
    const QJsonObject u = QJsonDocument::fromJson(user.toUtf8()).object();
    QCOMPARE(access::businessName(u), name);
    QCOMPARE(access::businessInitials(u), initials);

    // The shell is never shown here; setUser() alone must fill both texts. The label is found by
    // its object name, so renaming it in the shell makes findChild() return null.
    WorkspaceShell shell;
    shell.setUser(u);
    QCOMPARE(shell.findChild<QLabel*>(QStringLiteral("businessName"))->text(), name);
    QCOMPARE(shell.initialsShortcut()->text(), initials);
}

void TestWorkspaceShell::wideSidebar()
{
    WorkspaceShell shell;
    shell.setUser(userFrom(R"({"role":"user","fullName":"viri zaduz","menuPermissions":["kacha","purchases","reports"]})"));
    shell.setActiveSection(QStringLiteral("reports"));
    // Above the 1200 pixel limit that compactThreshold() pins, so the sidebar is used. The drawer
    // check at the end relies on this exact size.
    shell.resize(1280, 800);
    shell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shell));
    QVERIFY(!shell.isCompact());
    QVERIFY(shell.sidebar()->isVisible());
    QVERIFY(!shell.compactBar()->isVisible());
    QCOMPARE(shell.sidebar()->width(), 320);

    const QList<shell::NavButton*> buttons = shell.sidebar()->buttons();
    // Groups are listed with their children without a click. "Sales" is present although the list
    // names only "kacha", because one allowed child is enough to show its group.
    QCOMPARE(visibleLabels(buttons), (QStringList{"Sales", "Kachaa Bill", "Purchases", "Reports", "Financial Reports", "GST Returns"}));
    QVERIFY(findNav(buttons, QStringLiteral("Financial Reports"))->isActive());
    QVERIFY(!findNav(buttons, QStringLiteral("Kachaa Bill"))->isActive());
    QCOMPARE(findNav(buttons, QStringLiteral("Sales"))->text(), QStringLiteral("Sales"));
    // A caret that is not turned means the group is open; compactMenu() checks the turned state
    // after closing one.
    QVERIFY(!findNav(buttons, QStringLiteral("Sales"))->caret()->isTurned());
    test::grabToPng(&shell, QStringLiteral("shell-wide-kacha-purchases-reports"));

    // A spy records only what is emitted after it is built, so both come before the clicks.
    QSignalSpy nav(&shell, &WorkspaceShell::navigate);
    QSignalSpy logout(&shell, &WorkspaceShell::logoutRequested);
    QTest::mouseClick(findNav(buttons, QStringLiteral("Sales")), Qt::LeftButton);
    QTest::mouseClick(findNav(buttons, QStringLiteral("Kachaa Bill")), Qt::LeftButton);
    QTest::mouseClick(findNav(buttons, QStringLiteral("Purchases")), Qt::LeftButton);
    QTest::mouseClick(shell.profileButton(), Qt::LeftButton);
    QCOMPARE(nav.size(), 4);
    // The group title and its child both lead to "kacha": without "sales" the title takes its
    // first allowed child. In the wide sidebar a title navigates, while in the compact menu it
    // only opens or closes its group.
    QCOMPARE(nav.at(0).at(0).toString(), QStringLiteral("kacha"));
    QCOMPARE(nav.at(1).at(0).toString(), QStringLiteral("kacha"));
    QCOMPARE(nav.at(2).at(0).toString(), QStringLiteral("purchases"));
    QCOMPARE(nav.at(3).at(0).toString(), QStringLiteral("company"));
    QTest::mouseClick(shell.logoutButton(), Qt::LeftButton);
    QCOMPARE(logout.size(), 1);

    // A changed permission list rebuilds the entries.
    shell.setUser(userFrom(R"({"companyName":"Shree Traders","menuPermissions":["sales","inventory"]})"));
    shell.setActiveSection(QStringLiteral("stock-ledger"));
    // Asks for the buttons again on each attempt, so the check depends neither on pointers taken
    // before the rebuild nor on the rebuild being finished when setUser() returns.
    QTRY_COMPARE(visibleLabels(shell.sidebar()->buttons()),
             (QStringList{"Sales", "Invoices", "Receipts", "Inventory", "Inventory Dashboard", "Stock", "Stock Ledger",
                          "Inventory Reports"}));
    QVERIFY(findNav(shell.sidebar()->buttons(), QStringLiteral("Stock Ledger"))->isActive());
    // Only the child is marked in the wide sidebar. The compact menu marks the child's group as
    // well.
    QVERIFY(!findNav(shell.sidebar()->buttons(), QStringLiteral("Inventory"))->isActive());
    QCOMPARE(shell.initialsShortcut()->text(), QStringLiteral("SH"));

    // Some content, and a drawer in the overlay place: it covers the whole frame, sidebar included.
    auto* content = new QWidget;
    auto* col = new QVBoxLayout(content);
    col->setContentsMargins(28, 24, 28, 24);
    col->setSpacing(16);
    // Has no parent until addLayout() hands it to the column; from then on the metric cards in it
    // are children of content and are deleted with it.
    auto* row = new QHBoxLayout;
    row->addWidget(new MetricCard(QStringLiteral("Stock value"), QStringLiteral("\u20B91,24,500.00"), MetricCard::Tone::Blue));
    row->addWidget(new MetricCard(QStringLiteral("Low stock"), QStringLiteral("4"), MetricCard::Tone::Red));
    row->addWidget(new MetricCard(QStringLiteral("Inward today"), QStringLiteral("18"), MetricCard::Tone::Green));
    col->addLayout(row);
    auto* card = new Card(content, QStringLiteral("Stock Ledger"));
    card->body()->addWidget(new Pill(QStringLiteral("purchase"), Pill::Tone::Success));
    col->addWidget(card);
    col->addStretch(1);
    shell.setContent(content);
    // Polled, since a widget placed in a window that is already shown may become visible only on a
    // later pass of the event loop.
    QTRY_VERIFY(content->isVisible());
    test::grabToPng(&shell, QStringLiteral("shell-wide"));

    // Declared after the shell and therefore destroyed before it. In the other order a parent
    // would try to delete a child that lives on the stack.
    SideDrawer drawer(shell.overlayHost());
    drawer.setTitle(QStringLiteral("New Bank Details"));
    drawer.bodyLayout()->addWidget(new QLineEdit);
    drawer.bodyLayout()->addStretch(1);
    drawer.open();
    QCOMPARE(drawer.geometry(), shell.rect());
    // The panel is 860 wide and sits flush right, so it starts at 1280 - 860 = 420 and runs the
    // full height of 800.
    QCOMPARE(drawer.panel()->geometry(), QRect(1280 - 860, 0, 860, 800));
    QVERIFY(drawer.isVisible());
    test::grabToPng(&shell, QStringLiteral("shell-drawer-open"));
}

void TestWorkspaceShell::compactMenu()
{
    WorkspaceShell shell;
    // No permission list, so the menu holds the default entries, including the Quotations and
    // Inventory Reports that are clicked below.
    shell.setUser(userFrom(R"({"role":"user","companyName":"Shree Traders"})"));
    shell.setActiveSection(QStringLiteral("stock-ledger"));
    shell.resize(1100, 800);
    shell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shell));
    QVERIFY(shell.isCompact());
    QVERIFY(!shell.sidebar()->isVisible());
    QVERIFY(shell.compactBar()->isVisible());
    QVERIFY(!shell.compactMenu()->isVisible());

    // The interface is fetched once, but state() returns a snapshot, so it is called again after
    // each change.
    QAccessibleInterface* toggle = QAccessible::queryAccessibleInterface(shell.menuButton());
    QVERIFY(toggle);
    QVERIFY(toggle->state().expandable);
    QVERIFY(!toggle->state().expanded);
    QTest::mouseClick(shell.menuButton(), Qt::LeftButton);
    QVERIFY(shell.isMenuOpen());
    QVERIFY(toggle->state().expanded);
    QVERIFY(shell.compactMenu()->isVisible());
    QCOMPARE(shell.compactMenu()->accessibleName(), QStringLiteral("Primary navigation"));

    // The active child's group is highlighted and expanded; "Sales" starts expanded.
    const QList<shell::NavButton*> buttons = shell.compactMenu()->buttons();
    // The groups come back in menu order, not in the order they were opened: further down "Sales"
    // is closed and reopened and is still listed first.
    QCOMPARE(shell.expandedGroups(), (QStringList{"Sales", "Inventory"}));
    QVERIFY(findNav(buttons, QStringLiteral("Inventory"))->isActive());
    QVERIFY(!findNav(buttons, QStringLiteral("Inventory"))->caret()->isTurned());
    QVERIFY(!findNav(buttons, QStringLiteral("Sales"))->isActive());
    QVERIFY(findNav(buttons, QStringLiteral("Stock Ledger"))->isVisible());
    QVERIFY(findNav(buttons, QStringLiteral("Stock Ledger"))->isActive());
    QVERIFY(!findNav(buttons, QStringLiteral("Stock"))->isActive());
    // A button reads a single ampersand as a shortcut marker and would not draw it, so the text
    // carries two while the label keeps one.
    QCOMPARE(findNav(buttons, QStringLiteral("Products & Services"))->text(), QStringLiteral("Products && Services"));
    test::grabToPng(&shell, QStringLiteral("shell-compact-menu"));

    // Pressing a group title toggles it and navigates nowhere; an active key re-expands, never collapses.
    QSignalSpy nav(&shell, &WorkspaceShell::navigate);
    QTest::mouseClick(findNav(buttons, QStringLiteral("Sales")), Qt::LeftButton);
    QCOMPARE(shell.expandedGroups(), QStringList{"Inventory"});
    QVERIFY(!findNav(buttons, QStringLiteral("Invoices"))->isVisible());
    QVERIFY(findNav(buttons, QStringLiteral("Sales"))->caret()->isTurned());
    QVERIFY(nav.isEmpty());
    shell.setActiveSection(QStringLiteral("eway-bills"));
    QCOMPARE(shell.expandedGroups(), (QStringList{"Sales", "Inventory"}));
    // The highlight moves to the group of the new section, but Inventory stays open. That is why
    // Inventory Reports can be clicked next.
    QVERIFY(findNav(buttons, QStringLiteral("Sales"))->isActive());
    QVERIFY(!findNav(buttons, QStringLiteral("Inventory"))->isActive());

    // A child navigates and closes the menu.
    QTest::mouseClick(findNav(buttons, QStringLiteral("Inventory Reports")), Qt::LeftButton);
    // A count of one also proves that neither the group title nor setActiveSection() emitted
    // navigate. takeFirst() then empties the spy, so later checks can again read the first entry.
    QCOMPARE(nav.size(), 1);
    QCOMPARE(nav.takeFirst().at(0).toString(), QStringLiteral("inventory-reports"));
    QVERIFY(!shell.isMenuOpen());
    QVERIFY(!toggle->state().expanded);
    QVERIFY(!shell.compactMenu()->isVisible());

    // A plain entry does the same; so does the initials shortcut, with "company".
    QTest::mouseClick(shell.menuButton(), Qt::LeftButton);
    QTest::mouseClick(findNav(buttons, QStringLiteral("Quotations")), Qt::LeftButton);
    QCOMPARE(nav.takeFirst().at(0).toString(), QStringLiteral("quotations"));
    QVERIFY(!shell.isMenuOpen());
    QTest::mouseClick(shell.menuButton(), Qt::LeftButton);
    QCOMPARE(shell.initialsShortcut()->text(), QStringLiteral("SH"));
    QTest::mouseClick(shell.initialsShortcut(), Qt::LeftButton);
    QCOMPARE(nav.takeFirst().at(0).toString(), QStringLiteral("company"));
    QVERIFY(!shell.isMenuOpen());
}

void TestWorkspaceShell::compactMenuAtMinimumSize()
{
    QWidget window;
    auto* layout = new QVBoxLayout(&window);
    layout->setContentsMargins(0, 0, 0, 0);
    // Here the shell is a child in a layout without margins, so it fills the window exactly; the
    // window owns it.
    auto* shell = new WorkspaceShell(&window);
    layout->addWidget(shell);
    shell->setUser(userFrom(R"({"role":"user","companyName":"Shree Traders","menuPermissions":["sales","quotations","expenses","products","inventory","purchases","customers","reports","analytics","kacha","barcode"]})"));
    shell->setActiveSection(QStringLiteral("stock-ledger"));
    window.resize(1024, 640);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    // The bar's shortcut carries the initials, and the company pill keeps its avatar.
    QVERIFY(shell->initialsShortcut()->isVisible());
    QVERIFY(shell->findChild<QWidget*>(QStringLiteral("companyAvatar"))->isVisible());
    // pixelSize() is -1 for a font set in points, so the size resolved by fontInfo() is accepted
    // as well.
    QVERIFY(shell->findChild<QLabel*>(QStringLiteral("brandName"))->font().pixelSize() >= 16
            || shell->findChild<QLabel*>(QStringLiteral("brandName"))->fontInfo().pixelSize() >= 16);

    // Taller than the room below the bar: capped there, and it scrolls.
    shell->setMenuOpen(true);
    auto* scroll = shell->findChild<QScrollArea*>(QStringLiteral("compactMenuScroll"));
    QTRY_VERIFY(scroll->isVisible());
    QVERIFY(scroll->geometry().bottom() <= shell->height());
    // The scroll area is shorter than the menu wants to be, which is what gives the scroll bar a
    // range.
    QVERIFY(shell->compactMenu()->sizeHint().height() > scroll->height());
    QVERIFY(scroll->verticalScrollBar()->maximum() > 0);
    test::grabToPng(&window, QStringLiteral("shell-compact-menu-1024x640"));
    // Closing groups shrinks it to its entries.
    shell->compactMenu()->toggleGroup(QStringLiteral("Sales"));
    shell->compactMenu()->toggleGroup(QStringLiteral("Inventory"));
    // Both groups were open, "Sales" from the start and "Inventory" through its active child, so
    // one toggle closes each. What is left fits below the bar, and the scroll area follows the
    // menu's own height instead of the cap.
    QTRY_COMPARE(scroll->height(), shell->compactMenu()->sizeHint().height() + 2);

    // Escape closes it; so does a press outside it.
    QTest::keyClick(shell->compactMenu()->buttons().first(), Qt::Key_Escape);
    QVERIFY(!shell->isMenuOpen());
    QVERIFY(!scroll->isVisible());
    shell->setMenuOpen(true);
    // The click is delivered to the bar itself, so it presses none of the bar's buttons and tests
    // only the rule for presses outside.
    QTest::mouseClick(shell->compactBar(), Qt::LeftButton, {}, QPoint(600, 20));
    QVERIFY(!shell->isMenuOpen());
    // A press inside keeps it open.
    shell->setMenuOpen(true);
    // Aimed at the menu widget and not at one of its entries, since pressing a child or plain
    // entry would navigate and close it.
    QTest::mouseClick(shell->compactMenu(), Qt::LeftButton, {}, QPoint(5, 5));
    QVERIFY(shell->isMenuOpen());
}

void TestWorkspaceShell::compactThreshold()
{
    WorkspaceShell shell;
    // The limit is inclusive: 1201 is still wide and 1200 is compact. No user is set, so the
    // switch depends on width alone.
    shell.resize(1201, 700);
    shell.show();
    QVERIFY(QTest::qWaitForWindowExposed(&shell));
    QVERIFY(!shell.isCompact());
    shell.resize(1200, 700);
    // Polled because the resize of a shown window may be handled only when events are processed.
    QTRY_VERIFY(shell.isCompact());
    QVERIFY(shell.compactBar()->isVisible());
    QVERIFY(!shell.sidebar()->isVisible());
    shell.setMenuOpen(true);
    QVERIFY(shell.compactMenu()->isVisible());
    // Back to wide: the sidebar returns and the open menu is not drawn.
    shell.resize(1280, 700);
    QTRY_VERIFY(!shell.isCompact());
    QVERIFY(shell.sidebar()->isVisible());
    QVERIFY(!shell.compactMenu()->isVisible());
}

QTEST_MAIN(TestWorkspaceShell)
#include "tst_workspace_shell.moc"
