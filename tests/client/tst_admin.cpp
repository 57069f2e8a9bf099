// The administrator console against the real service signed in as an administrator: menu access
// ticked and refused, a user deleted, a reward paid with the form's checks, a CSV file read and sent
// to the fake WhatsApp provider, and pictures of every tab at 1280x800 and 1024x640.
#include "admin/AdminDashboard.h"
#include "admin/AdminText.h"
#include "admin/AdminWidgets.h"
#include "common/Branding.h"
#include "common/FormLayout.h"
#include "common/MetricCard.h"
#include "common/ModalDialog.h"
#include "common/RecordTable.h"
#include "common/TextArea.h"
#include "csv/Csv.h"
#include "db/Database.h"
#include "format/Format.h"
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/FakeWhatsApp.h"
#include "support/Screens.h"
#include "support/SignedInSession.h"
#include "support/TestService.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qv::test;

// One service, one administrator and one shop account serve the whole run; only the session is
// renewed for each test. What a test stores therefore stays for those after it, which run in the
// order of the slots: menuAccess, for one, leaves the shop with "reports" and "vendors".
class TestAdmin : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup() { m_session.reset(); }
    void rules_data();
    void rules();
    void recipients_data();
    void recipients();
    void menuAccess();
    void deleteUser();
    void payReward();
    void narrowWindow();
    void whatsAppBroadcast();
    void pictures_data();
    void pictures();

private:
    std::unique_ptr<AdminDashboard> openScreen(QSize size = QSize(1280, 800));
    int rowOf(AdminDashboard* screen, const Account& who);
    QStringList storedMenus(const Account& who);

    // Declared before the service, so it is destroyed after it and its address stays good for as
    // long as the service may send.
    FakeWhatsApp m_fake;
    TestService m_svc;
    std::unique_ptr<ApiClient> m_api;
    Account m_admin;
    Account m_plain;
    std::unique_ptr<SignedInSession> m_session;
};

void TestAdmin::initTestCase()
{
    applyInterfaceResources(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    // The provider's address and credentials go in before the service starts, so that broadcasts
    // reach the fake.
    m_svc.config().whatsappApiUrl = m_fake.url();
    m_svc.config().whatsappPhoneNumberId = FakeWhatsApp::phoneNumberId();
    m_svc.config().whatsappAccessToken = m_fake.token();
    // At 100 a second the pacing leaves about 10 ms between messages, too little to slow the
    // broadcast test.
    m_svc.config().whatsappRatePerSecond = 100;
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
    m_admin = registerAccount(*m_api, QStringLiteral("console-admin"));
    QVERIFY2(m_admin.ok(), qPrintable(m_admin.error));
    {
        // Registration gives an ordinary account, so the role is written straight into the
        // database. The block closes the connection before the requests go on. The token dates
        // from before the change; the 201 expected for the sales member below shows that it now
        // carries administrator rights.
        const auto db = m_svc.openDatabase();
        server::db::Sql(*db).exec(QStringLiteral("UPDATE users SET role = 'admin' WHERE id = ?"), {m_admin.id});
    }
    m_plain = registerAccount(*m_api, QStringLiteral("console-shop"));
    QVERIFY2(m_plain.ok(), qPrintable(m_plain.error));
    // Before the menu tests leave the shop with "reports" alone.
    QCOMPARE(m_api->post(QStringLiteral("/api/customers"), {{"fullName", "Gupta Stores"}, {"partyType", "customer"}, {"phone", "9830011111"}, {"gstin", "19AAACG1234K1ZQ"},
                                                            {"billingAddress", "12 MG Road, Kolkata"}, {"openingBalanceAmount", 2500}}, m_plain.token).status, 201);
    // The sales member that payReward later picks by position and by this name and address.
    QCOMPARE(m_api->post(QStringLiteral("/api/admin/sales-members"), {{"fullName", "Asha Verma"}, {"email", "asha@sales.test"}}, m_admin.token).status, 201);
}

void TestAdmin::init()
{
    m_svc.forgetRateLimits();
    m_session = std::make_unique<SignedInSession>(m_svc.baseUrl(), m_admin.token);
    QVERIFY(m_session->waitSignedIn());
}

// Returns with the users loaded, or null when the window or the list does not come in time. The
// other lists may still be on their way, so a test that needs them waits for them itself.
std::unique_ptr<AdminDashboard> TestAdmin::openScreen(QSize size)
{
    auto screen = std::make_unique<AdminDashboard>(m_session->auth());
    screen->resize(size);
    screen->show();
    if (!QTest::qWaitForWindowExposed(screen.get()))
        return nullptr;
    if (!QTest::qWaitFor([&] { return screen->users().loaded; }))
        return nullptr;
    return screen;
}

// Finds the row by account id, as names and order may change. The index also addresses the row's
// boxes and buttons; -1 means the loaded rows do not hold the account, which deleteUser uses as
// its sign of success.
int TestAdmin::rowOf(AdminDashboard* screen, const Account& who)
{
    const QJsonArray rows = screen->users().rows;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].toObject().value("id").toInteger() == who.id)
            return i;
    return -1;
}

// Asks the service with the user's own token, so the answer is what was saved and not what the
// screen shows.
QStringList TestAdmin::storedMenus(const Account& who)
{
    return m_api->get(QStringLiteral("/api/auth/me"), who.token).object().value("user").toObject().value("menuPermissions").toVariant().toStringList();
}

void TestAdmin::rules_data()
{
    QTest::addColumn<QString>("saved");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("expected"); // "-" for refused
    // With nothing saved the toggle starts from the assumed menus, so the result is that whole
    // list with analytics added at its end.
    QTest::newRow("assumed + analytics") << "" << "analytics"
                                         << "sales,credit-notes,debit-notes,quotations,eway-bills,expenses,products,inventory,customers,vendors,purchases,payments,reports,analytics";
    QTest::newRow("untick sales") << "sales,reports" << "sales" << "reports";
    // A menu ticked again goes to the end and not back to its old place: "reports" becomes
    // "reports,sales".
    QTest::newRow("tick sales again") << "reports" << "sales" << "reports,sales";
    QTest::newRow("only key") << "reports" << "reports" << "-";
}

// The checks after the first comparison do not use the data row; they simply run again with each
// one.
void TestAdmin::rules()
{
    QFETCH(QString, saved);
    QFETCH(QString, key);
    QFETCH(QString, expected);
    // Splitting an empty string would give a list with one empty entry, which is not the same as
    // no saved menus.
    const QJsonObject user{{"role", "user"}, {"menuPermissions", QJsonArray::fromStringList(saved.isEmpty() ? QStringList() : saved.split(','))}};
    const auto next = adminui::toggledPermissions(user, key);
    QCOMPARE(next ? next->join(',') : QStringLiteral("-"), expected);
    // Bars are scaled to the largest total: 50 of 200 gives 25 and 200 gives 100, while 0 is
    // raised to 8 so that a bar still shows.
    QCOMPARE(adminui::barPercents(QJsonArray{QJsonObject{{"total", 0}}, QJsonObject{{"total", 50}}, QJsonObject{{"total", 200}}}), (QList<double>{8, 25, 100}));
    QVERIFY(adminui::rewardAmountValid("1") && adminui::rewardAmountValid("2.35"));
    // 0.5 is below the least amount of 1, and 2.345 has a third decimal place.
    QVERIFY(!adminui::rewardAmountValid("0.5") && !adminui::rewardAmountValid("2.345") && !adminui::rewardAmountValid(""));
    // 10:15 UTC plus 5:30 is 15:45, shown as 3:45 pm. The expected text holds only in that time
    // zone.
    QCOMPARE(adminui::formatAdminDateTime(QJsonValue("2025-01-05T10:15:00.000Z"), "Never"), QStringLiteral("5 Jan 2025, 3:45 pm")); // TZ=Asia/Kolkata
    QCOMPARE(adminui::formatAdminDateTime(QJsonValue(), "Never"), QStringLiteral("Never"));
}

void TestAdmin::recipients_data()
{
    QTest::addColumn<QString>("csv");
    QTest::addColumn<QString>("expected"); // row:name:phone:message, space-separated
    // Rows are counted from the first one below the header, and an empty message is kept as empty.
    QTest::newRow("header") << "Name,Mobile,Message\nAsha,9800000001,Hi\nRavi,9800000002,\n" << "1:Asha:9800000001:Hi 2:Ravi:9800000002:";
    // The first line holds no known heading, so it is data and its first column is the phone. The
    // second column is not taken as the name, and a heading text further down is an ordinary row.
    QTest::newRow("no header") << "9800000001,Asha\nPhone Number\n" << "1::9800000001: 2::Phone Number:";
    // B has no phone and is left out, but C keeps number 3, so the numbers still point at the rows
    // of the file.
    QTest::newRow("blank phone skips") << "full_name,WhatsApp\nA,1\nB,\nC,3\n" << "1:A:1: 3:C:3:";
    // Blanks go at both ends, inside quotes too, while the one within the number stays. The
    // headings decide the columns, so the phone may come first.
    QTest::newRow("blanks trimmed") << "Phone,Name\n\" 98000 00001 \" , Asha \n" << "1:Asha:98000 00001:";
}

void TestAdmin::recipients()
{
    QFETCH(QString, csv);
    QFETCH(QString, expected);
    QStringList got;
    // Trimming is the parser's part, asked for by the option; readRecipients then finds the
    // columns and drops rows without a phone.
    for (const adminui::Recipient& r : adminui::readRecipients(csv::parseCsv(csv, csv::ReadOptions{.trimCells = true})))
        got << QStringLiteral("%1:%2:%3:%4").arg(r.row).arg(r.name, r.phone, r.message);
    QCOMPARE(got.join(' '), expected);
}

void TestAdmin::menuAccess()
{
    auto screen = openScreen();
    QVERIFY(screen);
    // Looked up once and used after the reload below as well, which relies on the list keeping its
    // order.
    const int row = rowOf(screen.get(), m_plain);
    QVERIFY(row >= 0);
    // No saved list: the assumed menus are ticked.
    for (const adminui::MenuKey& k : adminui::menuKeys())
        QCOMPARE(screen->menuBox(row, k.key)->isChecked(), adminui::assumedPermissions().contains(k.key));
    screen->menuBox(row, "analytics")->click();
    // The box being enabled again marks the end of the request; only then is the service asked
    // what it saved.
    QTRY_VERIFY(screen->menuBox(row, "analytics")->isEnabled());
    QCOMPARE(storedMenus(m_plain), adminui::assumedPermissions() << "analytics");
    QVERIFY(screen->menuBox(row, "analytics")->isChecked());
    QVERIFY(screen->errorText().isEmpty());

    // The last granted menu cannot go.
    QCOMPARE(m_api->patch(QStringLiteral("/api/admin/users/%1/menu-permissions").arg(m_plain.id), {{"menuPermissions", QJsonArray{"reports"}}}, m_admin.token).status, 200);
    // The list was changed behind the screen's back, so it has to load again. Sales losing its
    // tick shows that the new list has arrived.
    screen->loadUsers();
    QTRY_VERIFY(!screen->menuBox(row, "sales")->isChecked());
    screen->menuBox(row, "reports")->click();
    // Compared without waiting, because the screen refuses by itself: the tick returns at once and
    // the saved list stays as it was.
    QCOMPARE(screen->errorText(), QStringLiteral("Select at least one menu for the user."));
    QVERIFY(screen->menuBox(row, "reports")->isChecked());
    QCOMPARE(storedMenus(m_plain), QStringList{"reports"});
    // Vendors is granted like any other menu.
    QCOMPARE(screen->menuBox(row, "vendors")->text(), QStringLiteral("Vendors"));
    screen->menuBox(row, "vendors")->click();
    QTRY_VERIFY(screen->menuBox(row, "vendors")->isEnabled());
    QVERIFY(screen->errorText().isEmpty());
    QCOMPARE(storedMenus(m_plain), (QStringList{"reports", "vendors"}));

    // The administrator's own row: everything ticked, nothing to press.
    const int me = rowOf(screen.get(), m_admin);
    for (const adminui::MenuKey& k : adminui::menuKeys())
        QVERIFY(screen->menuBox(me, k.key)->isChecked() && !screen->menuBox(me, k.key)->isEnabled());
    QVERIFY(!screen->deleteButton(me)->isEnabled() && !screen->statusButton(me)->isEnabled());
}

void TestAdmin::deleteUser()
{
    // An account of its own, so that the two shared ones survive for the tests that follow.
    const Account gone = registerAccount(*m_api, QStringLiteral("console-leaving"));
    QVERIFY2(gone.ok(), qPrintable(gone.error));
    auto screen = openScreen();
    QVERIFY(screen);
    const int row = rowOf(screen.get(), gone);
    QVERIFY(row >= 0);
    screen->deleteButton(row)->click();
    // The click returns while the question is open, so the dialog can be looked up straight away.
    // The QPointer turns null should the dialog be destroyed.
    QPointer<ConfirmDialog> dialog = screen->findChild<ConfirmDialog*>();
    QVERIFY(dialog);
    QCOMPARE(dialog->question(), QStringLiteral("Delete Test console-leaving? This will permanently remove their invoices, customers, items, and profile data."));
    dialog->yesButton()->click();
    // The row goes after the service has answered, hence the wait. The 401 that follows shows that
    // the deleted user's token no longer signs in.
    QTRY_COMPARE(rowOf(screen.get(), gone), -1);
    QCOMPARE(m_api->get(QStringLiteral("/api/auth/me"), gone.token).status, 401);
    QVERIFY(screen->errorText().isEmpty());
}

void TestAdmin::payReward()
{
    // The small window matters here: the message below the form could otherwise lie out of view
    // unnoticed.
    auto screen = openScreen(QSize(1024, 640));
    QVERIFY(screen);
    screen->chooseTab("rewards");
    QTRY_VERIFY(!screen->salesTeam().isEmpty());
    // Taken before paying, so that the later check is for one reward more and not for a fixed
    // number.
    const int before = screen->rewards().total;
    // Entry 0 is the form's default, to which it returns after paying; the first member is entry
    // 1.
    screen->rewardMember()->setCurrentIndex(1);
    QCOMPARE(screen->rewardMember()->currentText(), QStringLiteral("Asha Verma - asha@sales.test"));
    QTest::keyClicks(screen->rewardAmount(), "2.345");
    screen->payButton()->click();
    QVERIFY(!screen->rewardMessage()->errorText().isEmpty()); // refused by the form, nothing sent
    // Replaces the refused text; typing again would have added to it.
    screen->rewardAmount()->setText("2.35");
    screen->rewardMode()->setCurrentIndex(1); // bank
    screen->payButton()->click();
    QTRY_COMPARE(screen->rewardMessage()->successText(), QStringLiteral("Reward paid."));
    // In view, not under the window's edge.
    QTRY_VERIFY(screen->rewardMessage()->visibleRegion().boundingRect().height() >= screen->rewardMessage()->height() - 1);
    // The list loads again by itself after the payment. It shows page 1 with the new reward first,
    // so the checks below can read the first row.
    QTRY_COMPARE(screen->rewards().total, before + 1);
    QCOMPARE(screen->rewards().page, 1);
    QCOMPARE(screen->rewards().rows.first().toObject().value("amount").toDouble(), 2.35);
    QCOMPARE(screen->rewards().rows.first().toObject().value("paymentMode").toString(), QStringLiteral("bank"));
    // The form is back to its defaults.
    QCOMPARE(screen->rewardMember()->currentIndex(), 0);
    QCOMPARE(screen->rewardAmount()->text(), QString());
    QCOMPARE(screen->rewardDate()->date().toString(Qt::ISODate), todayIso());
    QCOMPARE(screen->rewardMode()->currentData().toString(), QStringLiteral("upi"));
    QCOMPARE(screen->rewardType()->currentData().toString(), QStringLiteral("referral"));
}

void TestAdmin::whatsAppBroadcast()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("customers.csv");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Two different cases: Asha has blanks around the phone and no message, while the second row
    // has a message of its own but no name.
    file.write("Name,Mobile,Message\r\nAsha,\" 98000 00011 \",\r\n,98000 00012,Hi {name}: sale today\r\n");
    file.close();
    auto screen = openScreen();
    QVERIFY(screen);
    screen->chooseTab("whatsapp");
    screen->loadCsvFile(path);
    QCOMPARE(screen->recipients().size(), 2);
    screen->sendButton()->click();
    // Asha's row has no text to send and there is no default yet, so the screen refuses before it
    // asks for confirmation.
    QCOMPARE(screen->errorText(), QStringLiteral("Add a default message or include a message column in the CSV."));
    screen->defaultMessage()->setPlainText("Hello {name}, thank you for shopping with us.");
    screen->sendButton()->click();
    QPointer<ConfirmDialog> dialog = screen->findChild<ConfirmDialog*>();
    QVERIFY(dialog);
    QCOMPARE(dialog->question(), QStringLiteral("Send WhatsApp messages to 2 recipients?"));
    dialog->yesButton()->click();
    // The results come after the service has dealt with both recipients, so the fake's messages
    // can be read from here on.
    QTRY_COMPARE(screen->results().size(), 2);
    QCOMPARE(screen->broadcastMessage()->successText(), QStringLiteral("WhatsApp messages sent: 2 of 2."));
    QStringList sent;
    for (const FakeWhatsApp::Message& m : m_fake.messages())
        sent << m.body.value("to").toString() + " " + m.body.value("text").toObject().value("body").toString();
    // Sorted because the order of arrival is not part of the check.
    sent.sort();
    // "98000 00011" loses its blanks and gets 91 in front: 919800000011. {name} is filled in both
    // in the default text and in a row's own message, and a row without a name is greeted as
    // "Customer".
    QCOMPARE(sent, (QStringList{"919800000011 Hello Asha, thank you for shopping with us.", "919800000012 Hi Customer: sale today"}));
}

// At 1024×640: the users' table fits without sideways scrolling, its buttons in view; the signed-in
// administrator's own buttons look disabled; phone numbers and pills never break inside; the figures
// say what they count; the console stands on the page background.
void TestAdmin::narrowWindow()
{
    auto screen = openScreen(QSize(1024, 640));
    QVERIFY(screen);
    // Leaves time for the columns and buttons to settle before they are measured and pictured.
    QTest::qWait(200);
    QTableView* view = screen->users().table->view();
    // A scroll bar whose maximum is 0 has nowhere to go, so the columns fit the width.
    QCOMPARE(view->horizontalScrollBar()->maximum(), 0);
    const int self = rowOf(screen.get(), m_admin);
    const int shop = rowOf(screen.get(), m_plain);
    QPushButton* ownDelete = screen->deleteButton(self);
    QVERIFY(!ownDelete->isEnabled());
    // The button's rectangle in the viewport's coordinates; contains() then asks for the whole
    // button and not just a part of it.
    const QRect shown = ownDelete->rect().translated(ownDelete->mapTo(view->viewport(), QPoint()));
    QVERIFY2(view->viewport()->rect().contains(shown), "the buttons are out of view");
    // A disabled Delete has no red left in it; the enabled one has.
    const auto reddish = [](QWidget* w) {
        // Counts strongly red pixels: (220, 40, 40) counts, while a grey (200, 200, 200) fails on
        // green and blue. The number grows with the screen's scale, so the tests below compare it
        // with zero alone.
        const QImage image = w->grab().toImage();
        int n = 0;
        for (int y = 0; y < image.height(); ++y)
            for (int x = 0; x < image.width(); ++x) {
                const QColor c = image.pixelColor(x, y);
                n += c.red() > 180 && c.green() < 120 && c.blue() < 120;
            }
        return n;
    };
    QCOMPARE(reddish(ownDelete), 0);
    // Proves that the count can find red at all; without it the zero above would mean little.
    QVERIFY(reddish(screen->deleteButton(shop)) > 0);
    // A point in the corner, clear of cards and text, where the page's own colour has to show.
    QCOMPARE(screen->grab().toImage().pixelColor(4, 4), QColor(0xF4, 0xF6, 0xFB));

    QJsonObject user{{"fullName", "Ravi"}, {"email", "ravi@shop.in"}, {"phone", "+91 98450-12345"}};
    QVERIFY2(adminui::userCell(user).contains(QStringLiteral("+91\u00A098450\u201112345")), qPrintable(adminui::userCell(user)));
    // Date and time hold together within themselves; the ordinary space after the comma is the one
    // place where the line may break.
    QVERIFY(adminui::dateTimeHtml(QJsonValue("2025-01-05T10:15:00.000Z"), "Never").contains(QStringLiteral("5\u00A0Jan\u00A02025, 3:45\u00A0pm")));
    for (const char* card : {"Total Users", "Invoices", "Customers"})
        QVERIFY2(!screen->metricCard(QLatin1String(card))->toolTip().isEmpty(), card);
    QVERIFY(screen->metricCard(QStringLiteral("Total Users"))->toolTip().contains(QLatin1String("administrators included")));
    // The figure counts what the list beside it lists.
    QTRY_COMPARE(screen->metricCard(QStringLiteral("Total Users"))->value(), QString::number(screen->users().total));
}

void TestAdmin::pictures_data()
{
    QTest::addColumn<QSize>("window");
    QTest::newRow("1280x800") << QSize(1280, 800);
    QTest::newRow("1024x640") << QSize(1024, 640);
}

// Runs once for each window size. The pictures are for looking at; the test itself checks just
// that they were made and that the data had loaded.
void TestAdmin::pictures()
{
    QFETCH(QSize, window);
    auto screen = openScreen(window);
    QVERIFY(screen);
    // The graph's figures are waited for separately, as openScreen waits for the users alone.
    QTRY_VERIFY(!screen->revenueGraph()->entries().isEmpty());
    const QString size = QStringLiteral("%1x%2").arg(window.width()).arg(window.height());
    QTest::qWait(300);
    QVERIFY(!grabToPng(screen->users().table->parentWidget(), QStringLiteral("admin-users-") + size).isEmpty());
    QTemporaryDir dir;
    QFile file(dir.filePath("festival.csv"));
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write("Phone,Name\n");
    // The counter is the last digit of the phone, so it must stay at 9 or below to keep ten
    // digits: row 3 is "98765 43213,Customer 3". Both places marked %1 are filled by the one
    // arg().
    for (int i = 1; i <= 9; ++i)
        file.write(QStringLiteral("98765 4321%1,Customer %1\n").arg(i).toUtf8());
    file.close();
    // Loaded before the tour of the tabs, so that the WhatsApp tab is pictured with recipients and
    // a message in it.
    screen->loadCsvFile(file.fileName());
    screen->defaultMessage()->setPlainText("Namaste {name}, our Diwali sale starts tomorrow: 20% off on all kurtas.");
    QCOMPARE(screen->recipients().size(), 9);
    for (const char* tab : {"dashboard", "customers", "sales-team", "rewards", "whatsapp"}) {
        screen->chooseTab(tab);
        // Opening a tab may start a load; a picture taken during it would show an unfinished list.
        // The pause after it is for layout and painting.
        QTRY_VERIFY(!screen->rewards().loading && !screen->customers().loading);
        QTest::qWait(300);
        QVERIFY(!grabToPng(screen.get(), QStringLiteral("admin-%1-%2").arg(QLatin1String(tab), size)).isEmpty());
    }
}

// Makes the main function with a QApplication, which the widgets need. The moc file is included
// below because the Q_OBJECT class is declared in this source and not in a header.
QTEST_MAIN(TestAdmin)
#include "tst_admin.moc"
