// The open workspace follows what an administrator changes, against the real service: the vendors
// entry, menus taken away or given while signed in, and an account deactivated or deleted under an
// open window.
#include "app/App.h"
#include "common/Branding.h"
#include "parties/CustomerDashboard.h"
#include "session/AuthPanel.h"
#include "session/AuthStore.h"
#include "shell/ShellNavigation.h"
#include "shell/ShellWidgets.h"
#include "shell/WorkspaceShell.h"
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/Screens.h"
#include "support/SignedInSession.h"
#include "support/TestService.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QTest>

using namespace qv;
using namespace qv::test;

namespace {

QStringList sidebarLabels(const App& app)
{
    QStringList out;
    if (auto* frame = app.currentView()->findChild<WorkspaceShell*>())
        for (shell::NavButton* b : frame->sidebar()->buttons())
            out << b->label();
    return out;
}

// The texts of the labels a person sees.
QStringList shownTexts(const QWidget* root)
{
    QStringList out;
    for (const QLabel* l : root->findChildren<QLabel*>())
        if (l->isVisible() && !l->text().isEmpty())
            out << l->text();
    return out;
}

} // namespace

class TestMenuSession : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void vendorsEntry();
    void menusFollowTheAdministrator();
    void endedByAdministrator_data();
    void endedByAdministrator();

private:
    Reply saveMenus(const QJsonArray& keys);

    TestService m_svc;
    std::unique_ptr<ApiClient> m_api;
    Account m_admin;
    Account m_shop;
    std::unique_ptr<SignedInSession> m_session;
    std::unique_ptr<App> m_app;
};

void TestMenuSession::initTestCase()
{
    applyInterfaceResources(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
    m_admin = registerAccount(*m_api, QStringLiteral("menus-admin"));
    QVERIFY2(m_admin.ok(), qPrintable(m_admin.error));
    makeAdmin(m_svc, m_admin);
}

void TestMenuSession::init()
{
    m_svc.forgetRateLimits();
    m_shop = registerAccount(*m_api, QStringLiteral("menus-shop-") + QString::fromLatin1(QTest::currentTestFunction())
                                         + QString::fromLatin1(QTest::currentDataTag()));
    QVERIFY2(m_shop.ok(), qPrintable(m_shop.error));
    // The window is there before the restored session, as at start.
    m_session = std::make_unique<SignedInSession>(m_svc.baseUrl(), m_shop.token);
    m_app = std::make_unique<App>(*m_session->auth());
    m_app->resize(1280, 800);
    m_app->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_app.get()));
    QVERIFY(m_session->waitSignedIn());
    QTRY_VERIFY(m_app->currentView() && m_app->currentView()->findChild<WorkspaceShell*>());
}

void TestMenuSession::cleanup()
{
    m_app.reset();
    m_session.reset();
}

Reply TestMenuSession::saveMenus(const QJsonArray& keys)
{
    return m_api->patch(QStringLiteral("/api/admin/users/%1/menu-permissions").arg(m_shop.id), {{QStringLiteral("menuPermissions"), keys}},
                        m_admin.token);
}

// "Vendors" sits beside "Customers" for every account without a saved list and opens the vendors list.
void TestMenuSession::vendorsEntry()
{
    m_app->navigate(QStringLiteral("customers"));
    QTRY_VERIFY(sidebarLabels(*m_app).contains(QStringLiteral("Vendors")));
    const QStringList labels = sidebarLabels(*m_app);
    QCOMPARE(labels.indexOf(QStringLiteral("Vendors")), labels.indexOf(QStringLiteral("Customers")) + 1);
    auto* frame = m_app->currentView()->findChild<WorkspaceShell*>();
    for (shell::NavButton* b : frame->sidebar()->buttons())
        if (b->label() == QLatin1String("Vendors"))
            QTest::mouseClick(b, Qt::LeftButton);
    QCOMPARE(m_app->activeScreen(), QStringLiteral("vendors"));
    auto* vendors = qobject_cast<CustomerDashboard*>(m_app->currentView());
    QVERIFY(vendors);
    QCOMPARE(vendors->titleLabel()->text(), QStringLiteral("Vendors"));
    grabToPng(m_app.get(), QStringLiteral("menus-vendors"));

    // Granted alone, it is where the workspace lands.
    QCOMPARE(saveMenus({QStringLiteral("vendors")}).status, 200);
    m_session->auth()->refreshUser();
    QTRY_COMPARE(sidebarLabels(*m_app), QStringList{QStringLiteral("Vendors")});
    m_app->navigate(QStringLiteral("sales"));
    QCOMPARE(m_app->activeScreen(), QStringLiteral("vendors"));
}

// Menus taken away disappear at the next answer of the service, and the screen that lost its menu
// gives way; menus given appear the same way. No new sign-in either time.
void TestMenuSession::menusFollowTheAdministrator()
{
    m_app->navigate(QStringLiteral("expenses"));
    QTRY_VERIFY(sidebarLabels(*m_app).contains(QStringLiteral("Expenses")));
    QCOMPARE(saveMenus({QStringLiteral("reports")}).status, 200);

    // The held list still allows products; the service refuses its list and names the new keys.
    m_app->navigate(QStringLiteral("products"));
    QTRY_COMPARE(m_app->activeScreen(), QStringLiteral("reports"));
    QTRY_COMPARE(sidebarLabels(*m_app), (QStringList{QStringLiteral("Reports"), QStringLiteral("Financial Reports"), QStringLiteral("GST Returns")}));
    QVERIFY(m_session->auth()->isAuthenticated());
    grabToPng(m_app.get(), QStringLiteral("menus-after-removal"));

    QCOMPARE(saveMenus({QStringLiteral("reports"), QStringLiteral("expenses")}).status, 200);
    m_app->navigate(QStringLiteral("company")); // a page every account may open
    QTRY_COMPARE(m_app->allowedScreens(), (QStringList{QStringLiteral("reports"), QStringLiteral("expenses")}));
    m_app->navigate(QStringLiteral("expenses"));
    QCOMPARE(m_app->activeScreen(), QStringLiteral("expenses"));
    QTRY_COMPARE(sidebarLabels(*m_app),
                 (QStringList{QStringLiteral("Expenses"), QStringLiteral("Reports"), QStringLiteral("Financial Reports"), QStringLiteral("GST Returns")}));
}

void TestMenuSession::endedByAdministrator_data()
{
    QTest::addColumn<bool>("deleted");
    QTest::newRow("deactivated") << false;
    QTest::newRow("deleted") << true;
}

// The open workspace says why and returns to the sign-in screen, instead of an expired session on
// every screen.
void TestMenuSession::endedByAdministrator()
{
    QFETCH(bool, deleted);
    m_app->navigate(QStringLiteral("customers"));
    const Reply ended = deleted ? m_api->del(QStringLiteral("/api/admin/users/%1").arg(m_shop.id), m_admin.token)
                                : m_api->patch(QStringLiteral("/api/admin/users/%1/status").arg(m_shop.id),
                                               {{QStringLiteral("isActive"), false}}, m_admin.token);
    QVERIFY2(ended.status == 200, qPrintable(ended.describe()));
    m_app->navigate(QStringLiteral("expenses"));
    QTRY_VERIFY(qobject_cast<AuthPanel*>(m_app->currentView()));
    QVERIFY(!m_session->auth()->isAuthenticated());
    QVERIFY(m_session->tokens().readToken().isEmpty());
    const QString message = QStringLiteral("This account was deactivated by the administrator.");
    QCOMPARE(m_session->auth()->error(), message);
    QTRY_VERIFY2(shownTexts(m_app->currentView()).contains(message), qPrintable(shownTexts(m_app->currentView()).join(" | ")));
    grabToPng(m_app.get(), QStringLiteral("menus-account-ended-") + QString::fromLatin1(QTest::currentDataTag()));
}

QTEST_MAIN(TestMenuSession)
#include "tst_menu_session.moc"
