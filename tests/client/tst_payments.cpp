// Payments on the desktop against the real service: bills filled oldest first from the amount
// typed, a payment received against two bills from the drawer, the register row showing what is
// still due and "Record payment" settling it, the receivables view, a party's WhatsApp reminder
// (its link text) and statement PDF; pictures of each.
#include "billing/EditorPickers.h"
#include "billing/InvoiceGateway.h"
#include "billing/InvoiceStore.h"
#include "common/Branding.h"
#include "common/MetricCard.h"
#include "common/ModalDialog.h"
#include "common/RecordTable.h"
#include "common/RowMenu.h"
#include "common/SideDrawer.h"
#include "parties/CustomerDashboard.h"
#include "payments/DuesCards.h"
#include "payments/PartyDues.h"
#include "payments/PaymentDrawer.h"
#include "payments/PaymentForm.h"
#include "payments/PaymentRules.h"
#include "payments/PaymentsDashboard.h"
#include "payments/ReceivablesView.h"
#include "sales/RegisterDelegates.h"
#include "sales/SalesDashboard.h"
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/PdfReadBack.h"
#include "support/Screens.h"
#include "support/SignedInSession.h"
#include "support/TestService.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QUrlQuery>

#include <memory>

using namespace qv;
using namespace qv::test;

namespace {

// Builds the body that save() sends. The one line has quantity 1 and 18% tax, so the total is the
// rate plus 18%: 1000 gives 1,180.00, 500 gives 590.00. The customer is given by name and phone
// only, with no party id, and a missing due date goes out as an empty string.
QJsonObject document(const QString& number, const QString& customer, double rate, const QString& issueDate, const QString& dueDate = {})
{
    return {{"payload", QJsonObject{{"documentType", "invoice"},
                                    {"company", QJsonObject{{"name", "Green Leaf Traders"}}},
                                    {"client", QJsonObject{{"name", customer}, {"phone", "98450 12345"}}},
                                    {"invoice", QJsonObject{{"number", number}, {"issueDate", issueDate}, {"dueDate", dueDate}, {"status", "Sent"}}},
                                    {"payment", QJsonObject{{"taxRate", 18}}},
                                    {"items", QJsonArray{QJsonObject{{"id", "l1"}, {"productName", "Basmati Rice 5kg"}, {"quantity", 1},
                                                                     {"rate", rate}, {"taxRate", 18}}}}}}};
}

// Waits for the suggestions to open, then presses the first one. The press goes to the viewport
// because that is the widget in which an item view takes its mouse events. A failed wait returns
// from this helper only, so the calling test runs on to its own next check.
void pickFirst(SearchPicker* picker)
{
    QTRY_VERIFY(picker->isOpen());
    QListWidget* list = picker->resultList();
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
}

// "label ticked amount" of each open bill row of the form.
QStringList billRows(PaymentForm* form)
{
    // An untouched row comes out as "INV-1 - ", with the trailing space, because its amount field
    // is empty. The expected lists in the tests depend on that exact shape, and filter("ticked")
    // on the result picks out the rows in use.
    QStringList out;
    for (const PaymentForm::BillRow& r : form->billRows())
        out << QStringLiteral("%1 %2 %3").arg(r.bill.value("label").toString(), r.tick->isChecked() ? QStringLiteral("ticked") : QStringLiteral("-"),
                                              r.amount->text());
    return out;
}

} // namespace

// One service runs for the whole class, while init() gives each test, and each data row of
// rules(), an account, session and store of its own. Bills and payments of one test therefore
// never count in the totals of another. Tests prepare data through m_api, act on the screen, then
// read the outcome back with stored().
class TestPayments : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void rules_data();
    void rules();
    void receiveAgainstTwoBillsOldestFirst();
    void registerShowsTheBalanceAndRecordsOne();
    void receivablesView();
    void reminderLinkAndStatement();

private:
    // Returns false if the window is not exposed in time, so callers wrap it in QVERIFY and stop
    // before clicking on something that is not on screen.
    template <typename View>
    bool show(View* view, QSize size = QSize(1280, 800));
    void save(const QJsonObject& body);
    QJsonObject stored(const QString& number);
    qint64 createParty(const QString& name);

    // Holds the settings, the download folder and the statement file of the run. Declared first,
    // it is destroyed last, after the members that may still use those paths.
    QTemporaryDir m_dir;
    TestService m_svc;
    std::unique_ptr<ApiClient> m_api;
    Account m_account;
    std::unique_ptr<SignedInSession> m_session;
    // Shared by the stores of all the tests. m_store keeps working on its address, so it has to be
    // declared before m_store and outlive it.
    ServiceInvoiceGateway m_gateway;
    std::unique_ptr<InvoiceStore> m_store;
};

void TestPayments::initTestCase()
{
    // The names and the settings path come before anything else because QSettings::setPath has no
    // effect on QSettings objects that already exist.
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvixTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_payments"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    applyInterfaceResources(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    // The service has to be up before the client is made, as baseUrl() is read in the next step.
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
}

void TestPayments::init()
{
    // Every init() registers another account in quick succession, so the service's rate counters
    // are cleared before each registration.
    m_svc.forgetRateLimits();
    // Static, so the number keeps rising over the run and no two accounts share a name: the four
    // rows of rules() and the four other tests use payments-ui1 to payments-ui8.
    static int n = 0;
    m_account = registerAccount(*m_api, QStringLiteral("payments-ui%1").arg(++n));
    QVERIFY2(m_account.ok(), qPrintable(m_account.error));
    m_session = std::make_unique<SignedInSession>(m_svc.baseUrl(), m_account.token);
    QVERIFY(m_session->waitSignedIn());
    m_store = std::make_unique<InvoiceStore>(&m_gateway);
}

void TestPayments::cleanup()
{
    // Undoes init() in reverse order. The screens hold pointers to both objects, but they are
    // locals of the test functions and are already gone when this runs.
    m_store.reset();
    m_session.reset();
}

template <typename View>
bool TestPayments::show(View* view, QSize size)
{
    view->resize(size);
    view->show();
    return QTest::qWaitForWindowExposed(view);
}

void TestPayments::save(const QJsonObject& body)
{
    // The number is taken from the body itself, so the address and the stored document cannot
    // disagree. A refusal marks the test as failed with the service's answer, but returns only
    // from this helper.
    const QString number = body["payload"]["invoice"]["number"].toString();
    const Reply r = m_api->put(QStringLiteral("/api/invoices/") + number, body, m_account.token);
    QVERIFY2(r.status == 200, qPrintable(r.describe()));
}

QJsonObject TestPayments::stored(const QString& number)
{
    // Reads from the service, not from the store behind the screen, so a check on it proves what
    // was saved. Without an "invoice" in the answer the result is an empty object, and comparisons
    // on its fields fail plainly.
    return m_api->get(QStringLiteral("/api/invoices/") + number, m_account.token).object().value("invoice").toObject();
}

qint64 TestPayments::createParty(const QString& name)
{
    // Uses the same phone as document(), so the party and its bills agree. The id is 0 if the
    // answer carries none, since toInteger() falls back to 0.
    const Reply r = m_api->post(QStringLiteral("/api/customers"), {{"fullName", name}, {"partyType", "customer"}, {"phone", "98450 12345"}}, m_account.token);
    return r.object().value("customer").toObject().value("id").toInteger();
}

void TestPayments::rules_data()
{
    // All amounts are whole paise: 118000 is ₹1,180.00. The dues are listed oldest first, and
    // "takes" has one entry for each due, 0 where nothing is left for it.
    QTest::addColumn<QList<qint64>>("dues");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<QList<qint64>>("takes");
    // 150000 covers the 118000 in full; the 32000 that remains goes to the second bill, which
    // would take up to 50000.
    QTest::newRow("covers the first, part of the second") << QList<qint64>{118000, 50000} << qint64(150000) << QList<qint64>{118000, 32000};
    QTest::newRow("less than the oldest") << QList<qint64>{118000, 50000} << qint64(500) << QList<qint64>{500, 0};
    // The takes stop at what is owed, 100 + 200 = 300. The other 700 does not appear in the
    // result, so a caller has to work out the advance itself.
    QTest::newRow("more than all: the rest is an advance") << QList<qint64>{100, 200} << qint64(1000) << QList<qint64>{100, 200};
    QTest::newRow("nothing typed") << QList<qint64>{100} << qint64(0) << QList<qint64>{0};
}

void TestPayments::rules()
{
    QFETCH(QList<qint64>, dues);
    QFETCH(qint64, amount);
    QFETCH(QList<qint64>, takes);
    QCOMPARE(payments::fillOldestFirst(dues, amount), takes);
    // Amounts typed: grouping and the rupee sign are read; three decimals, words and negatives are not.
    QCOMPARE(payments::paiseOfText(QStringLiteral("₹1,180.50")), std::optional<qint64>(118050));
    // These checks use no column of the row, so they repeat unchanged for each one. An empty
    // optional keeps "not an amount" apart from a typed zero.
    QCOMPARE(payments::paiseOfText(QStringLiteral("10.005")), std::nullopt);
    QCOMPARE(payments::paiseOfText(QStringLiteral("-5")), std::nullopt);
    QCOMPARE(payments::paiseOfText(QStringLiteral("ten")), std::nullopt);
}

// Ravi owes INV-1 (1 April, 1,180.00) and INV-2 (20 April, 590.00). 1,500 typed in the drawer ticks
// INV-1 in full and 320 of INV-2; saved, INV-1 is "Paid" and INV-2 owes 270; the list shows it.
void TestPayments::receiveAgainstTwoBillsOldestFirst()
{
    createParty(QStringLiteral("Ravi Traders"));
    // The later bill is saved first on purpose: if the form listed bills in the order they were
    // saved, INV-2 would come out on top and the check on the rows below would fail.
    save(document(QStringLiteral("INV-2"), QStringLiteral("Ravi Traders"), 500, QStringLiteral("2026-04-20")));
    save(document(QStringLiteral("INV-1"), QStringLiteral("Ravi Traders"), 1000, QStringLiteral("2026-04-01")));
    PaymentsDashboard screen(ViewContext{m_session->auth(), m_store.get()});
    screen.setActiveScreen(QStringLiteral("payments"));
    QVERIFY(show(&screen));
    QTRY_VERIFY(!screen.isLoading());
    // Two open bills exist already, yet the table is empty: it lists payments, not what is owed.
    QCOMPARE(screen.table()->placeholderText(), QStringLiteral("No payments recorded yet. Use \"+ Receive Payment\" when a customer pays."));

    screen.receiveButton()->click();
    PaymentDrawer* drawer = screen.paymentDrawer();
    PaymentForm* form = drawer->form();
    QVERIFY(drawer->drawer()->isOpen());
    QCOMPARE(drawer->drawer()->title(), QStringLiteral("Receive Payment"));
    QTest::keyClicks(form->partyPicker()->field(), QStringLiteral("Ravi"));
    pickFirst(form->partyPicker());
    QTRY_COMPARE(form->billRows().size(), 2);
    // Choosing the party only lists its bills. Nothing is ticked and no amount is filled until a
    // sum is typed.
    QCOMPARE(billRows(form), (QStringList{QStringLiteral("INV-1 - "), QStringLiteral("INV-2 - ")}));
    // The comparison that follows does not wait, so the form has to spread the amount while it
    // handles the keys: 1500 - 1180 = 320 is left for INV-2.
    QTest::keyClicks(form->amountField(), QStringLiteral("1500"));
    QCOMPARE(billRows(form), (QStringList{QStringLiteral("INV-1 ticked 1180.00"), QStringLiteral("INV-2 ticked 320.00")}));
    QCOMPARE(form->summaryLabel()->text(), QStringLiteral("Set against bills: ₹1,500.00"));
    form->modeField()->setCurrentText(QStringLiteral("UPI"));
    QTest::keyClicks(form->referenceField(), QStringLiteral("UTR 88120"));
    grabToPng(&screen, QStringLiteral("payments-drawer-open-bills"));

    // A bill amount typed by hand beyond what it owes is caught before sending.
    form->billRows()[1].amount->clear();
    // INV-2 is 500 plus 18%, which is 590, so 600 is 10 too much. problem() is read directly,
    // without pressing save.
    QTest::keyClicks(form->billRows()[1].amount, QStringLiteral("600"));
    QCOMPARE(form->problem(), QStringLiteral("INV-2 owes only ₹590.00."));
    // Back to 320, so that the bill amounts add up to the 1,500 typed above (1180 + 320) when the
    // form is saved.
    form->billRows()[1].amount->clear();
    QTest::keyClicks(form->billRows()[1].amount, QStringLiteral("320"));

    drawer->drawer()->footSaveButton()->click();
    // The save and the reload of the list both finish later, so each is waited for. Once the new
    // row is listed the service has the payment, and the stored() checks need no retry.
    QTRY_VERIFY(!drawer->drawer()->isOpen());
    QTRY_COMPARE(screen.rows().size(), 1);
    const QJsonObject payment = screen.rows().at(0).toObject();
    QCOMPARE(payment["partyName"].toString(), QStringLiteral("Ravi Traders"));
    QCOMPARE(payments::billsText(payment), QStringLiteral("INV-1, INV-2"));
    QCOMPARE(stored(QStringLiteral("INV-1"))["status"].toString(), QStringLiteral("Paid"));
    QCOMPARE(stored(QStringLiteral("INV-2"))["balanceDue"].toDouble(), 270.0);
    // The two bills came to 1,180 + 590 = 1,770; less the 1,500 received, 270 is left to collect.
    // The cards may be filled after the list, hence the waiting comparisons.
    QTRY_COMPARE(screen.duesCards()->collectCard()->value(), QStringLiteral("₹270.00"));
    QTRY_COMPARE(screen.receivedCard()->value(), QStringLiteral("₹1,500.00"));
    grabToPng(&screen, QStringLiteral("payments-list"));
}

// A bill part paid shows what it still owes under its amount; "Record payment" opens the drawer
// with that balance on that bill, and saving it makes the bill "Paid".
void TestPayments::registerShowsTheBalanceAndRecordsOne()
{
    save(document(QStringLiteral("INV-7"), QStringLiteral("Asha Stores"), 1000, QStringLiteral("2026-04-01")));
    save(document(QStringLiteral("INV-8"), QString(), 100, QStringLiteral("2026-04-02"))); // walk-in
    // Posted before the screen is made, so the register's first read already has the part payment:
    // 1,180 - 500 leaves 680 due on INV-7.
    QCOMPARE(m_api->post(QStringLiteral("/api/payments"),
                         {{"direction", "in"}, {"date", "2026-04-05"}, {"amount", 500}, {"allocations", QJsonArray{QJsonObject{{"documentNumber", "INV-7"}, {"amount", 500}}}}},
                         m_account.token)
                 .status,
             201);
    SalesDashboard screen(ViewContext{m_session->auth(), m_store.get()});
    screen.setActiveScreen(QStringLiteral("sales"));
    screen.setDocumentType(QStringLiteral("invoice"));
    QVERIFY(show(&screen));
    QTRY_COMPARE(screen.list().size(), 2);
    // Looks the row up by number every time, so the test does not depend on the order of the
    // register or on rows staying put after a reload.
    const auto rowOf = [&](const QString& number) { return screen.list().indexOf(number); };
    const QModelIndex amount = screen.table()->viewIndex(rowOf(QStringLiteral("INV-7")), SalesDashboard::Amount);
    QCOMPARE(amount.data(Qt::DisplayRole).toString(), QStringLiteral("₹1,180.00"));
    QCOMPARE(amount.data(TwoLineDelegate::SubTextRole).toString(), QStringLiteral("Due ₹680.00"));
    // Nothing has been paid on INV-8, so the balance equals the amount and there is no second line
    // to show.
    QCOMPARE(screen.table()->viewIndex(rowOf(QStringLiteral("INV-8")), SalesDashboard::Amount).data(TwoLineDelegate::SubTextRole).toString(), QString());

    // The same steps must work for a part-paid bill with a named customer and for an unpaid one
    // whose customer name is empty.
    for (const QString& number : {QStringLiteral("INV-7"), QStringLiteral("INV-8")}) {
        screen.toggleMenu(number);
        QPushButton* entry = screen.menuEntry(QStringLiteral("payment"));
        QVERIFY(entry->isVisible());
        QCOMPARE(entry->text(), QStringLiteral("Record payment"));
        entry->click();
        PaymentForm* form = screen.paymentDrawer()->form();
        // Both halves are needed: a form that has not begun to load is not loading either, and
        // rows alone could be seen while a load is still going on.
        QTRY_VERIFY(!form->billsLoading() && !form->billRows().isEmpty());
        // Other open bills may be listed too, but only the one whose menu was used may be ticked.
        // That its status turns to "Paid" below shows the whole balance was filled in, 680 for
        // INV-7.
        QTRY_COMPARE(billRows(form).filter(QStringLiteral("ticked")).size(), 1);
        QVERIFY(billRows(form).filter(QStringLiteral("ticked")).first().startsWith(number));
        screen.paymentDrawer()->drawer()->footSaveButton()->click();
        QTRY_VERIFY(!screen.paymentDrawer()->drawer()->isOpen());
        QCOMPARE(stored(number)["status"].toString(), QStringLiteral("Paid"));
    }
    // The register refreshes after the drawer closes, so this retries, finding the row again each
    // time. The list gives the status in lower case, while the service stores "Paid".
    QTRY_COMPARE(screen.list().status(screen.list().indexOf(QStringLiteral("INV-7"))), QStringLiteral("paid"));
    screen.toggleMenu(QStringLiteral("INV-7"));
    QCOMPARE(screen.menuEntry(QStringLiteral("payment"))->text(), QStringLiteral("Paid in full"));
    QVERIFY(!screen.menuEntry(QStringLiteral("payment"))->isEnabled());
}

// The customers by age of what they owe, with the totals; "Receive" opens the drawer for the party.
void TestPayments::receivablesView()
{
    const qint64 ravi = createParty(QStringLiteral("Ravi Traders"));
    // Due dates are counted back from today, so the ages stay the same whatever day the test runs
    // on.
    const QDate today = QDate::currentDate();
    const auto day = [&](int back) { return today.addDays(-back).toString(Qt::ISODate); };
    // With tax the four bills are 1,180, 590, 2,360 and 354, which add up to the 4,484.00 checked
    // below. This one is over 90 days old by its issue date (100) as well as by its due date (95).
    save(document(QStringLiteral("INV-1"), QStringLiteral("Ravi Traders"), 1000, day(100), day(95)));
    save(document(QStringLiteral("INV-2"), QStringLiteral("Ravi Traders"), 500, day(40), day(35)));
    // No party is created for Meena Stores or Kiran Kirana, so the view also has to list customers
    // known only by the name on a bill.
    save(document(QStringLiteral("INV-3"), QStringLiteral("Meena Stores"), 2000, day(5), day(1)));
    save(document(QStringLiteral("INV-4"), QStringLiteral("Kiran Kirana"), 300, day(70), day(65)));
    PaymentsDashboard screen(ViewContext{m_session->auth(), m_store.get()});
    QVERIFY(show(&screen));
    screen.viewTabs()[1]->click();
    ReceivablesView* view = screen.receivables();
    QTRY_VERIFY(!view->isLoading() && view->rows().size() == 3);
    // Before any sorting the largest debt leads: Meena 2,360, then Ravi 1,770 over two bills, then
    // Kiran 354.
    QCOMPARE(view->rows()[0]["name"].toString(), QStringLiteral("Meena Stores"));
    QCOMPARE(view->rows()[1]["partyId"].toInteger(), ravi);
    QCOMPARE(view->totalsLabel()->text().contains(QStringLiteral("Total ₹4,484.00")), true);
    // Sorted by the column of over 90 days, largest first: Ravi's 1,180.00 leads.
    view->table()->view()->sortByColumn(ReceivablesView::Over90, Qt::DescendingOrder);
    // Read through the view's own model, because its rows follow the sort. Only Ravi has a bill
    // this old, so the order of the others does not matter.
    QCOMPARE(view->table()->view()->model()->index(0, ReceivablesView::Party).data(RecordTableModel::RawValueRole).toString(), QStringLiteral("Ravi Traders"));
    grabToPng(&screen, QStringLiteral("payments-receivables"));

    // Raises the signal itself instead of clicking in the row, which checks the link from the view
    // to the drawer. Just Ravi's two bills may appear, not those of the others.
    emit view->paymentRequested(QStringLiteral("in"), ravi, QStringLiteral("Ravi Traders"));
    QTRY_COMPARE(screen.paymentDrawer()->form()->billRows().size(), 2);
}

// "Remind on WhatsApp" on a customer's row opens the click-to-chat link with the open bills, the
// total and the UPI link for it (bill numbers as the note); "Statement" saves the ledger as a PDF.
void TestPayments::reminderLinkAndStatement()
{
    // The UPI id of this default account is what the reminder's payment link is built from, so it
    // is stored before the reminder is asked for.
    QCOMPARE(m_api->post(QStringLiteral("/api/bank-accounts"),
                         {{"accountHolderName", "Green Leaf"}, {"accountNumber", "001122"}, {"ifscCode", "SBIN0001234"}, {"bankName", "SBI"},
                          {"branchName", "Pune"}, {"upiId", "greenleaf@okaxis"}, {"isDefault", true}},
                         m_account.token)
                 .status,
             201);
    createParty(QStringLiteral("Ravi Traders"));
    save(document(QStringLiteral("INV-1"), QStringLiteral("Ravi Traders"), 1000, QStringLiteral("2026-04-01")));
    // The slash in the number is there to show that the payment note is percent-encoded.
    save(document(QStringLiteral("INV/2"), QStringLiteral("Ravi Traders"), 500, QStringLiteral("2026-04-20")));
    // Brings INV-1 down to 1,180 - 200 = 980. With the 590 of INV/2 the total due is 1,570, in the
    // reminder and in the statement.
    QCOMPARE(m_api->post(QStringLiteral("/api/payments"),
                         {{"direction", "in"}, {"date", "2026-04-25"}, {"amount", 200}, {"reference", "Cash at shop"},
                          {"allocations", QJsonArray{QJsonObject{{"documentNumber", "INV-1"}, {"amount", 200}}}}},
                         m_account.token)
                 .status,
             201);
    CustomerDashboard screen(m_session->auth());
    screen.setActiveScreen(QStringLiteral("customers"));
    QList<QUrl> opened;
    // Links are collected in a list instead of being handed to the desktop; returning true reports
    // them as opened.
    screen.partyDues()->setShareEnvironment({[&opened](const QUrl& url) { opened << url; return true; }, m_dir.filePath(QStringLiteral("Downloads"))});
    const QString statementPath = m_dir.filePath(QStringLiteral("statement.pdf"));
    QString proposed;
    // Stands in for the file dialog, which would wait for a user. It notes the name offered and
    // always answers with the same path.
    screen.partyDues()->setSaveChooser([&](QWidget*, const QString& p) { proposed = p; return statementPath; });
    QVERIFY(show(&screen));
    QTRY_COMPARE(screen.rows().size(), 1);

    screen.toggleMenu(0);
    QVERIFY(screen.menuRemindButton()->isVisible());
    screen.menuRemindButton()->click();
    QTRY_COMPARE(opened.size(), 1);
    QCOMPARE(screen.infoText(), QStringLiteral("WhatsApp opened with the reminder for Ravi Traders."));
    QCOMPARE(opened[0].host(), QStringLiteral("wa.me"));
    // The stored "98450 12345" loses its space and gets the country code 91 in front.
    QCOMPARE(opened[0].path(), QStringLiteral("/919845012345"));
    // Decodes the outer link once. The UPI link inside the text keeps its own encoding, so the
    // comma, space and slash of its note still read %2C, %20 and %2F below.
    const QString text = QUrlQuery(opened[0]).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
    QVERIFY2(text.contains(QStringLiteral("INV-1 dated 1/4/2026: ₹980.00\nINV/2 dated 20/4/2026: ₹590.00\nTotal due: ₹1,570.00")), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("Pay by UPI: upi://pay?pa=greenleaf@okaxis&pn=") ), qPrintable(text));
    QVERIFY2(text.contains(QStringLiteral("&am=1570.00&tn=INV-1%2C%20INV%2F2&cu=INR")), qPrintable(text));

    screen.toggleMenu(0);
    screen.menuStatementButton()->click();
    QVERIFY(screen.partyDues()->periodDialog()->isOpen());
    // The proposed start depends on the day of the run, so it is compared with the computed value.
    // Both ends are then set to fixed dates in April that take in the bills of the 1st and 20th
    // and the payment of the 25th.
    QCOMPARE(screen.partyDues()->fromField()->date(), PartyDues::financialYearStart(QDate::currentDate()));
    screen.partyDues()->fromField()->setDate(QDate(2026, 4, 1));
    screen.partyDues()->toField()->setDate(QDate(2026, 4, 30));
    screen.partyDues()->downloadButton()->click();
    QTRY_VERIFY(QFile::exists(statementPath));
    QVERIFY(proposed.endsWith(QStringLiteral("statement-Ravi Traders-2026-04-01-to-2026-04-30.pdf")));
    QFile file(statementPath);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const PdfReadBack pdf = readPdf(file.readAll(), QStringLiteral("payments-statement"), 100);
    QVERIFY(pdf.hasLine(QStringLiteral("Statement of Account")));
    QVERIFY(pdf.hasLine(QStringLiteral("Ravi Traders")));
    QVERIFY(pdf.hasLine(QStringLiteral("Payment received Cash at shop")));
    // The label is found first and its whole line compared, which proves that the amount stands
    // beside it and not just somewhere on the page.
    const QList<const PdfWord*> closing = pdf.phrase(QStringLiteral("Closing balance"));
    QVERIFY2(!closing.isEmpty(), qPrintable(pdf.pageText(1)));
    QCOMPARE(pdf.lineOf(closing.first()), QStringLiteral("Closing balance ₹1,570.00 to receive"));
}

// With widgets in use this main creates a QApplication, which the cast in initTestCase() relies
// on.
QTEST_MAIN(TestPayments)
#include "tst_payments.moc"
