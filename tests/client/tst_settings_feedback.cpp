// What a shopkeeper sees after acting on the settings pages, against the real service: results
// in view and the focus where it was, messages inside the drawer that made them, a failed list
// that does not pretend to be empty. Saves pictures at 1280x800 and 1024x640.
#include "common/Branding.h"
#include "common/FormLayout.h"
#include "common/SideDrawer.h"
#include "common/TextArea.h"
#include "service/ServiceClient.h"
#include "service/TokenStore.h"
#include "session/AuthStore.h"
#include "settings/BanksPage.h"
#include "settings/CompanyDetailsPage.h"
#include "settings/ProfileSettingsShell.h"
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/Screens.h"
#include "support/SignedInSession.h"
#include "support/TestService.h"

#include <QApplication>
#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyleOptionViewItem>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTextCursor>

#include <memory>

using namespace qv;
using namespace qv::test;

namespace {

QString sizeName(const QSize& s)
{
    return QStringLiteral("%1x%2").arg(s.width()).arg(s.height());
}

// Whether the whole widget lies inside the viewport of the scroll area that holds it.
bool inView(QWidget* widget)
{
    for (QWidget* w = widget->parentWidget(); w; w = w->parentWidget())
        if (auto* area = qobject_cast<QScrollArea*>(w))
            return area->viewport()->rect().contains(QRect(widget->mapTo(area->viewport(), QPoint()), widget->size()));
    return false;
}

} // namespace

class TestSettingsFeedback : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void companyResultInView_data();
    void companyResultInView();
    void banksListAndDrawer_data();
    void banksListAndDrawer();
    void failedListIsNotEmpty();

private:
    TestService m_svc;
    std::unique_ptr<ApiClient> m_api;
    int m_serial = 0;
    Account m_account;
    std::unique_ptr<qv::test::SignedInSession> m_session;
};

void TestSettingsFeedback::initTestCase()
{
    applyInterfaceResources(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
}

void TestSettingsFeedback::init()
{
    m_svc.forgetRateLimits(); // one new account per test, more than one address may register
    m_account = registerAccount(*m_api, QStringLiteral("feedback-%1").arg(++m_serial));
    QVERIFY2(m_account.ok(), qPrintable(m_account.error));
    m_session = std::make_unique<qv::test::SignedInSession>(m_svc.baseUrl(), m_account.token);
    QVERIFY(m_session->waitSignedIn());
}

void TestSettingsFeedback::cleanup()
{
    m_session.reset();
}

void TestSettingsFeedback::companyResultInView_data()
{
    QTest::addColumn<QSize>("window");
    QTest::newRow("1280x800") << QSize(1280, 800);
    QTest::newRow("1024x640") << QSize(1024, 640);
}

// A stored three-line address shows all its lines on opening; "Save & Update" by keyboard keeps
// the focus on it and brings the result into view; a later edit clears the result.
void TestSettingsFeedback::companyResultInView()
{
    QFETCH(QSize, window);
    QCOMPARE(m_api->put(QStringLiteral("/api/company-profile"),
                        {{QStringLiteral("tradeBrandName"), QStringLiteral("Sharma Sweets")},
                         {QStringLiteral("companyName"), QStringLiteral("Sharma Foods Pvt Ltd")},
                         {QStringLiteral("phone"), QStringLiteral("9876543210")},
                         {QStringLiteral("billingAddress"), QStringLiteral("12 MG Road\nShivaji Nagar\nPune 411005")}},
                        m_account.token).status, 200);
    CompanyDetailsPage page(m_session->auth());
    page.resize(window);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTRY_VERIFY(!page.isLoading());
    TextArea* address = page.addressField();
    QTextCursor end(address->document());
    end.movePosition(QTextCursor::End);
    QCOMPARE(address->verticalScrollBar()->value(), 0);
    QVERIFY(address->cursorRect(end).bottom() <= address->viewport()->height());
    revealWidget(address);
    QTRY_VERIFY(inView(address));
    grabToPng(&page, QStringLiteral("forms-company-") + sizeName(window));

    page.saveButton()->setFocus();
    QTest::keyClick(page.saveButton(), Qt::Key_Space);
    QVERIFY(page.isSaving());
    QVERIFY(!page.frame()->backButton()->hasFocus());
    QTRY_VERIFY(!page.isSaving());
    QCOMPARE(page.formMessage()->successText(), QStringLiteral("Company details saved successfully."));
    QVERIFY(page.saveButton()->hasFocus());
    QTRY_VERIFY(inView(page.formMessage()));
    grabToPng(&page, QStringLiteral("forms-company-saved-") + sizeName(window));

    QLineEdit* gstin = page.field(QStringLiteral("gstin"));
    gstin->setFocus();
    QTest::keyClicks(gstin, QStringLiteral("27AAPFU0939F1ZV"));
    QCOMPARE(page.formMessage()->text(), QString());
    QTest::keyClick(gstin, Qt::Key_Return); // Enter in a field saves
    QVERIFY(page.isSaving());
    QTRY_VERIFY(!page.isSaving());
    QVERIFY(gstin->hasFocus());
    QCOMPARE(page.formMessage()->successText(), QStringLiteral("Company details saved successfully."));
}

void TestSettingsFeedback::banksListAndDrawer_data()
{
    companyResultInView_data();
}

// Two accounts: every line of each shows. The drawer opens on its first field, shows the service's
// refusal next to its buttons, keeps "Set as default bank" reachable, and gives the focus back.
void TestSettingsFeedback::banksListAndDrawer()
{
    QFETCH(QSize, window);
    for (const auto& [number, ifsc, balance] : {std::tuple{"50100012345678", "HDFC0001234", 1500.5}, std::tuple{"32011999888", "SBIN0000001", 0.0}}) {
        QJsonObject bank{{"accountHolderName", "Sharma Foods Pvt Ltd"}, {"accountNumber", number}, {"ifscCode", ifsc},
                         {"bankName", QString::fromLatin1(ifsc).startsWith(QLatin1String("HDFC")) ? "HDFC Bank" : "State Bank of India"},
                         {"branchName", "MG Road"}, {"upiId", "sharmastore@okhdfcbank"}, {"openingBalance", balance}, {"isDefault", balance > 0}};
        QCOMPARE(m_api->post(QStringLiteral("/api/bank-accounts"), bank, m_account.token).status, 201);
    }
    BanksPage page(m_session->auth());
    page.resize(window);
    page.show();
    QVERIFY(QTest::qWaitForWindowExposed(&page));
    QTRY_COMPARE(page.records().size(), 2);
    QTableView* view = page.table()->view();
    QTRY_VERIFY(view->rowHeight(0) > 5 * view->fontMetrics().lineSpacing()); // name, number, holder, IFSC, UPI, balance
    for (int row = 0; row < 2; ++row) {
        const QModelIndex index = page.table()->viewIndex(row, BanksPage::DetailsColumn);
        QStyleOptionViewItem option;
        option.initFrom(view);
        option.rect = view->visualRect(index);
        QVERIFY(view->rowHeight(row) >= view->itemDelegateForColumn(BanksPage::DetailsColumn)->sizeHint(option, index).height());
    }
    grabToPng(&page, QStringLiteral("forms-banks-") + sizeName(window));

    page.addButton()->setFocus();
    QTest::keyClick(page.addButton(), Qt::Key_Space);
    QVERIFY(page.drawer()->isOpen());
    QVERIFY(page.field(QStringLiteral("accountHolderName"))->hasFocus());
    QTest::keyClicks(page.field(QStringLiteral("accountHolderName")), QStringLiteral("Sharma Foods"));
    QTest::keyClick(page.field(QStringLiteral("accountHolderName")), Qt::Key_Return);
    QTRY_VERIFY(!page.isSaving());
    QCOMPARE(page.drawer()->errorText(), QStringLiteral("Account number is required."));
    QCOMPARE(page.errorText(), QString());
    QVERIFY(page.field(QStringLiteral("accountHolderName"))->hasFocus());
    QVERIFY(page.notesField()->height() < 4 * page.notesField()->fontMetrics().lineSpacing() + 60);
    grabToPng(&page, QStringLiteral("forms-bank-drawer-refusal-") + sizeName(window));
    auto* body = page.drawer()->panel()->findChild<QScrollArea*>();
    body->ensureWidgetVisible(page.defaultBox());
    QVERIFY(inView(page.defaultBox()));

    // A save closes the drawer, gives the focus back to "+ New Bank Details" and shows its result
    // on the page; the table does not move as that message comes and goes.
    const int tableTop = page.table()->mapTo(&page, QPoint()).y();
    for (const char* name : {"accountNumber", "confirmAccountNumber"})
        page.field(QLatin1String(name))->setText(QStringLiteral("123456789"));
    page.field(QStringLiteral("ifscCode"))->setText(QStringLiteral("ICIC0000123"));
    page.field(QStringLiteral("bankName"))->setText(QStringLiteral("ICICI Bank"));
    page.field(QStringLiteral("branchName"))->setText(QStringLiteral("Camp"));
    page.drawer()->footSaveButton()->click();
    QTRY_VERIFY(!page.drawer()->isOpen());
    QCOMPARE(page.successText(), QStringLiteral("Bank details saved successfully."));
    QVERIFY(page.addButton()->hasFocus());
    QTRY_COMPARE(page.records().size(), 3);
    QCOMPARE(page.table()->mapTo(&page, QPoint()).y(), tableTop);
    QTest::keyClick(page.addButton(), Qt::Key_Space);
    QCOMPARE(page.successText(), QString());
    page.drawer()->cancelButton()->click();
    QVERIFY(page.addButton()->hasFocus());
    QCOMPARE(page.table()->mapTo(&page, QPoint()).y(), tableTop);
}

// A list that could not be fetched shows why, and not the empty list's text.
void TestSettingsFeedback::failedListIsNotEmpty()
{
    ServiceClient dead(QUrl(QStringLiteral("http://127.0.0.1:1")), m_session->tokens());
    BanksPage page(m_session->auth());
    page.resize(1024, 640);
    page.show();
    QTRY_VERIFY(!page.isLoading());
    QVERIFY(!page.errorText().isEmpty());
    QCOMPARE(page.table()->placeholderText(), QString());
    grabToPng(&page, QStringLiteral("forms-banks-failed-load"));
}

QTEST_MAIN(TestSettingsFeedback)
#include "tst_settings_feedback.moc"
