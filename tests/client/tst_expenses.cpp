// The expenses screen against the real service: the row texts and today's figure, paging and the
// totals, add and edit through the drawer (a refused save keeps the drawer and what was typed),
// delete behind the question (back a page when the last row goes), a failed load. Saves pictures at
// 1280x800 and 1024x640.
#include "common/Branding.h"
#include "common/FormLayout.h"
#include "common/MetricCard.h"
#include "common/ModalDialog.h"
#include "common/RecordTable.h"
#include "common/SideDrawer.h"
#include "common/TextArea.h"
#include "expenses/ExpenseForm.h"
#include "expenses/ExpenseText.h"
#include "expenses/ExpensesDashboard.h"
#include "format/Format.h"
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/Screens.h"
#include "support/SignedInSession.h"
#include "support/TestService.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QCalendarWidget>
#include <QHeaderView>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace qv;
using namespace qv::test;

namespace {

// The payment mode is always "cash" here; a caller that wants another one inserts the key again,
// since QJsonObject::insert replaces the value already there.
QJsonObject expense(const QString& date, const QString& category, double amount)
{
    return {{"expenseDate", date}, {"category", category}, {"paymentMode", "cash"}, {"amount", amount}};
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() before and cleanup()
// after each test and each data row. One service and one account serve the whole run, so init()
// deletes the entries left by the test before, and every test may count on an empty list. It also
// signs in again through the service, which is why a test that stops the service has to be
// declared last.
class TestExpenses : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void rowRules();
    void pagesAndTotals();
    void addAndEdit();
    void calendarPopup();
    void refusedSaveKeepsTheDrawer();
    void deleteLastRowOfAPage();
    void pictures_data();
    void pictures();
    void failedLoadIsNotEmpty(); // last: stops the service

private:
    std::unique_ptr<ExpensesDashboard> openScreen(QSize size = QSize(1280, 800));
    void add(const QList<QJsonObject>& entries);
    QJsonArray stored();

    TestService m_svc;
    std::unique_ptr<ApiClient> m_api;
    Account m_account;
    // Built by init() and dropped by cleanup(). Screens use its auth(), and because each test
    // holds its screen in a local variable, the screen is gone before the session is.
    std::unique_ptr<SignedInSession> m_session;
};

void TestExpenses::initTestCase()
{
    // The cast relies on QTEST_MAIN below having created a QApplication, as it does for a program
    // that uses widgets.
    applyInterfaceResources(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QV_START_SERVICE(m_svc);
    // The order matters: the client takes its address from the started service, and the account is
    // registered through that client.
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
    m_account = registerAccount(*m_api, QStringLiteral("expenses-screen"));
    QVERIFY2(m_account.ok(), qPrintable(m_account.error));
}

void TestExpenses::init()
{
    // One fetch brings at most 100 entries, so the list is read again after each round until it
    // comes back empty. A delete that is not answered with 200 leaves init() at once, so the loop
    // cannot spin on an entry that will not go.
    for (QJsonArray left = stored(); !left.isEmpty(); left = stored())
        for (const QJsonValue& e : std::as_const(left))
            QCOMPARE(m_api->del(QStringLiteral("/api/expenses/%1").arg(e.toObject().value("id").toInteger()), m_account.token).status, 200);
    m_session = std::make_unique<SignedInSession>(m_svc.baseUrl(), m_account.token);
    QVERIFY(m_session->waitSignedIn());
}

void TestExpenses::cleanup() { m_session.reset(); }

std::unique_ptr<ExpensesDashboard> TestExpenses::openScreen(QSize size)
{
    auto screen = std::make_unique<ExpensesDashboard>(m_session->auth());
    screen->setActiveScreen(QStringLiteral("expenses"));
    screen->resize(size);
    screen->show();
    // QVERIFY returns without a value and so cannot be used in a function that returns a pointer.
    // A null result stands for a window that never appeared, and callers check it before touching
    // the screen.
    if (!QTest::qWaitForWindowExposed(screen.get()))
        return nullptr;
    return screen;
}

void TestExpenses::add(const QList<QJsonObject>& entries)
{
    for (const QJsonObject& e : entries) {
        const Reply reply = m_api->post(QStringLiteral("/api/expenses"), e, m_account.token);
        // The check returns from this helper only: the test is marked as failed, but its caller
        // still runs on to its next line.
        QVERIFY2(reply.status == 201, qPrintable(reply.describe()));
    }
}

// Asks the service directly, past the screen, so tests can compare what was really saved with what
// is shown. A reply without an "expenses" array reads as an empty list. The largest test stores 11
// entries, well within the single page of 100.
QJsonArray TestExpenses::stored()
{
    return m_api->get(QStringLiteral("/api/expenses?page=1&pageSize=100&q="), m_account.token).object().value(QStringLiteral("expenses")).toArray();
}

// Mode labels, the fallbacks of empty texts, the tax line, today's sum, the delete question.
void TestExpenses::rowRules()
{
    using namespace expenses;
    QCOMPARE(modeLabel("bank_transfer"), QStringLiteral("Bank Transfer"));
    QCOMPARE(modeLabel(""), QStringLiteral("Cash"));
    // A mode without a label of its own is shown as it is stored.
    QCOMPARE(modeLabel("wallet"), QStringLiteral("wallet"));
    // Reference, notes and vendor are left out so that each cell has to use its fallback, and the
    // zero tax must leave out the tax line.
    const Expense bare = Expense::fromJson({{"expenseDate", "2025-01-05"}, {"category", "Fuel"}, {"amount", 1234.5}, {"taxAmount", 0}});
    QVERIFY(dateCell(bare).contains("No reference"));
    QVERIFY(categoryCell(bare).contains("No notes"));
    QVERIFY(vendorCell(bare).contains("General expense"));
    QVERIFY(!amountCell(bare).contains("Tax"));
    // The tax comes as the text "18" and must still be read as a number.
    QVERIFY(amountCell(Expense::fromJson({{"amount", 100}, {"taxAmount", "18"}})).contains(QStringLiteral("Tax ₹18.00")));
    // The cell text is markup, so a vendor's own & and < have to be escaped; otherwise "<Co>"
    // would be taken for a tag and vanish.
    QVERIFY(vendorCell(Expense::fromJson({{"vendorName", "A & B <Co>"}})).contains("A &amp; B &lt;Co&gt;"));
    // Only the first two rows count: 10.5 + 4.5 = 15. The first matches by the date part of its
    // timestamp, the second has its amount as text, the third is a day early, and the last has no
    // amount and adds nothing.
    const QJsonArray rows{QJsonObject{{"expenseDate", "2025-01-05T10:00:00Z"}, {"amount", 10.5}},
                          QJsonObject{{"expenseDate", "2025-01-05"}, {"amount", "4.5"}},
                          QJsonObject{{"expenseDate", "2025-01-04"}, {"amount", 99}}, QJsonObject{{"expenseDate", "2025-01-05"}}};
    QCOMPARE(todayAmount(api::readRecords<Expense>(rows), "2025-01-05"), 15.0);
    QCOMPARE(deleteQuestion(bare), QStringLiteral("Delete expense \"Fuel\" for ₹1,234.50?"));
}

// Eight to a page, newest day first; the total card sums every entry, "Today" only the page's.
void TestExpenses::pagesAndTotals()
{
    const QString today = todayIso();
    QList<QJsonObject> entries;
    // Counting from 1 keeps all nine Fuel entries before today. They make 900, and today's 40.50
    // brings the total to 940.50. Today's entry is added last but belongs at the top of page 1, so
    // the ten entries split into 8 and 2.
    for (int i = 1; i <= 9; ++i)
        entries << expense(QDate::fromString(today, Qt::ISODate).addDays(-i).toString(Qt::ISODate), QStringLiteral("Fuel"), 100);
    entries << expense(today, QStringLiteral("Meals"), 40.5);
    add(entries);
    auto screen = openScreen();
    QVERIFY(screen);
    QTRY_COMPARE(screen->rows().size(), 8);
    QCOMPARE(screen->total(), 10);
    QCOMPARE(screen->entriesTab()->text(), QStringLiteral("Entries 10"));
    QCOMPARE(screen->totalCard()->value(), QStringLiteral("₹940.50"));
    QCOMPARE(screen->todayCard()->value(), QStringLiteral("₹40.50"));
    QCOMPARE(screen->pagerLabel()->text(), QStringLiteral("1 / 2"));
    QVERIFY(!screen->previousButton()->isEnabled());
    screen->nextButton()->click();
    QTRY_COMPARE(screen->rows().size(), 2);
    QCOMPARE(screen->todayCard()->value(), QStringLiteral("₹0.00")); // today's entry is on page 1
    QVERIFY(!screen->nextButton()->isEnabled());

    // Typed while page 2 is showing: the single match fits on one page, so the screen has to go
    // back to page 1 by itself. The lower-case "meal" must also find "Meals".
    QTest::keyClicks(screen->searchField(), QStringLiteral("meal"));
    QTRY_COMPARE(screen->total(), 1);
    QCOMPARE(screen->page(), 1);
    QCOMPARE(screen->totalCard()->value(), QStringLiteral("₹40.50"));
    QCOMPARE(screen->footerLabel()->text(), QStringLiteral("Expenses 1"));

    // The mode as the list shows it finds the entries paid that way.
    QJsonObject transfer = expense(today, QStringLiteral("Rent"), 12000);
    transfer.insert(QStringLiteral("paymentMode"), QStringLiteral("bank_transfer"));
    add({transfer});
    screen->searchField()->setText(QStringLiteral("Bank Transfer"));
    // The total was already 1 for the search before, so only the category tells that the new
    // result has arrived. The empty check protects at(0), because the expression is evaluated
    // again and again while the list may be changing.
    QTRY_COMPARE(screen->rows().isEmpty() ? QString() : screen->rows().at(0).category, QStringLiteral("Rent"));
    QCOMPARE(screen->total(), 1);
}

// The date field's calendar opens from its arrow, whole: every day of the month in view.
void TestExpenses::calendarPopup()
{
    auto screen = openScreen(QSize(1024, 640));
    QVERIFY(screen);
    screen->addButton()->click();
    QDateEdit* date = screen->form()->dateField();
    QTRY_VERIFY(date->isVisible());
    // Aims 12 pixels in from the right edge at half height, where the field draws its arrow.
    QTest::mouseClick(date, Qt::LeftButton, {}, QPoint(date->width() - 12, date->height() / 2));
    QCalendarWidget* calendar = date->calendarWidget();
    QTRY_VERIFY(calendar->isVisible());
    // The calendar sits inside a popup window of its own; taking that window puts the whole popup
    // in the picture.
    QWidget* popup = calendar->window();
    QTest::qWait(100);
    const QImage picture = popup->grab().toImage();
    picture.save(QStringLiteral(QUORVIX_SCREENS_DIR) + QStringLiteral("/expense-calendar-1024x640.png"));
    // The days' table gets the height its six weeks ask for.
    auto* days = calendar->findChild<QTableView*>();
    QVERIFY(days);
    const int rows = days->model()->rowCount();
    int needed = days->horizontalHeader()->isVisible() ? days->horizontalHeader()->height() : 0;
    for (int r = 0; r < rows; ++r)
        needed += days->rowHeight(r);
    // The header lies outside the viewport, so its height is taken off again and counts only in
    // the failure text. Two pixels of slack are allowed: if the rows add up to 168, a viewport of
    // 166 passes and one of 165 fails.
    QVERIFY2(days->viewport()->height() + 2 >= needed - (days->horizontalHeader()->isVisible() ? days->horizontalHeader()->height() : 0),
             qPrintable(QStringLiteral("%1 of %2").arg(days->viewport()->height()).arg(needed)));
    QTest::keyClick(calendar, Qt::Key_Escape);
}

void TestExpenses::addAndEdit()
{
    auto screen = openScreen();
    QVERIFY(screen);
    // The empty text is only meaningful once the first load has ended.
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(screen->table()->placeholderText(), QStringLiteral("No daily expenses recorded yet."));
    screen->addButton()->click();
    ExpenseForm* form = screen->form();
    QVERIFY(screen->drawer()->isVisible());
    QCOMPARE(screen->drawer()->title(), QStringLiteral("Daily Expense Entry"));
    QCOMPARE(form->dateField()->date().toString(Qt::ISODate), todayIso());
    QCOMPARE(form->modeField()->currentText(), QStringLiteral("Cash"));
    form->categoryField()->setCurrentText(QStringLiteral("Travel"));
    QTest::keyClicks(form->vendorField(), QStringLiteral("Ola Cabs"));
    QTest::keyClicks(form->amountField(), QStringLiteral("250.75"));
    QTest::keyClick(form->vendorField(), Qt::Key_Return); // Enter saves
    // Saving and reloading the list both run through the event loop, so the closing of the drawer
    // and the new total are each waited for before the service is asked.
    QTRY_VERIFY(!screen->drawer()->isVisible());
    QTRY_COMPARE(screen->total(), 1);
    const QJsonObject saved = stored().at(0).toObject();
    QCOMPARE(saved.value("category").toString(), QStringLiteral("Travel"));
    QCOMPARE(saved.value("amount").toDouble(), 250.75);
    QCOMPARE(saved.value("taxAmount").toDouble(), 0.0);
    QCOMPARE(saved.value("expenseDate").toString(), todayIso());

    // Edit: the untouched amount goes back as it was; a category outside the list is kept.
    QCOMPARE(m_api->put(QStringLiteral("/api/expenses/%1").arg(saved.value("id").toInteger()),
                        expense(todayIso(), QStringLiteral("Diesel generator"), 250.75), m_account.token).status, 200);
    screen->load();
    QTRY_COMPARE(screen->rows().at(0).category, QStringLiteral("Diesel generator"));
    screen->openEdit(0);
    QCOMPARE(screen->drawer()->title(), QStringLiteral("Edit Daily Expense"));
    // Index -1 means that no item of the list matches. The save below must still send the stored
    // category and not an empty or first one.
    QCOMPARE(form->categoryField()->currentIndex(), -1);
    QCOMPARE(form->amountField()->text(), QStringLiteral("250.75"));
    // Only the mode is changed, to the item stored as "bank_transfer". The checks after the save
    // then show that the other values survived and that the entry was updated, not added a second
    // time.
    form->modeField()->setCurrentIndex(3);
    screen->drawer()->footSaveButton()->click();
    QTRY_VERIFY(!screen->drawer()->isVisible());
    const QJsonObject edited = stored().at(0).toObject();
    QCOMPARE(edited.value("category").toString(), QStringLiteral("Diesel generator"));
    QCOMPARE(edited.value("paymentMode").toString(), QStringLiteral("bank_transfer"));
    QCOMPARE(edited.value("amount").toDouble(), 250.75);
    QCOMPARE(stored().size(), 1);
}

// The service's message shows inside the drawer, which stays open with what was typed.
void TestExpenses::refusedSaveKeepsTheDrawer()
{
    auto screen = openScreen();
    QVERIFY(screen);
    screen->addButton()->click();
    screen->form()->notesField()->setPlainText(QString(4001, QLatin1Char('n'))); // past the service's cap
    QTest::keyClicks(screen->form()->vendorField(), QStringLiteral("Kept"));
    screen->drawer()->footSaveButton()->click();
    QTRY_VERIFY(!screen->drawer()->errorText().isEmpty());
    QVERIFY(screen->drawer()->isVisible());
    QCOMPARE(screen->form()->vendorField()->text(), QStringLiteral("Kept"));
    // The drawer has to leave its saving state after a refusal, so that the user can correct the
    // text and save again.
    QVERIFY(!screen->drawer()->isSaving());
    QCOMPARE(stored().size(), 0);
}

void TestExpenses::deleteLastRowOfAPage()
{
    QList<QJsonObject> entries;
    // The number is padded to two digits, giving 2025-01-01 to 2025-01-09, and the amount equals
    // the day. With the newest first, days 9 to 2 fill page 1, and the entry of ₹1.00 is alone on
    // page 2.
    for (int i = 1; i <= 9; ++i)
        entries << expense(QStringLiteral("2025-01-%1").arg(i, 2, 10, QLatin1Char('0')), QStringLiteral("Rent"), i);
    add(entries);
    auto screen = openScreen();
    QVERIFY(screen);
    QTRY_COMPARE(screen->totalPages(), 2);
    screen->nextButton()->click();
    QTRY_COMPARE(screen->rows().size(), 1);
    screen->askDelete(0);
    // The guarded pointer turns null when the dialog is deleted. The wait after "No" uses this,
    // and it also makes sure that the next findChild() cannot return the old dialog.
    QPointer<ConfirmDialog> dialog = screen->findChild<ConfirmDialog*>();
    QVERIFY(dialog);
    QCOMPARE(dialog->question(), QStringLiteral("Delete expense \"Rent\" for ₹1.00?"));
    dialog->noButton()->click();
    QTRY_VERIFY(!dialog);
    QCOMPARE(stored().size(), 9);
    screen->askDelete(0);
    dialog = screen->findChild<ConfirmDialog*>();
    dialog->yesButton()->click();
    // Checked straight after the click, before the event loop can deliver the reply: the row must
    // already be marked as being deleted.
    QVERIFY(screen->deletingId().has_value());
    // Eight entries fill exactly one page, so page 2 no longer exists and the screen must step
    // back and load page 1.
    QTRY_COMPARE(screen->page(), 1);
    QTRY_COMPARE(screen->rows().size(), 8);
    QVERIFY(!screen->deletingId());
    QCOMPARE(stored().size(), 8);
}

// A failed load shows the service's message and unknown figures, not "no expenses".
void TestExpenses::failedLoadIsNotEmpty()
{
    auto screen = openScreen();
    QVERIFY(screen);
    QTRY_VERIFY(!screen->isLoading());
    // Stopped only after the first load has ended well, so the error below can come only from the
    // second load.
    m_svc.stop();
    screen->load();
    QTRY_VERIFY(!screen->errorText().isEmpty());
    QCOMPARE(screen->table()->placeholderText(), QString());
    // A dash stands for a figure that is not known; a zero would claim that there are no entries.
    QCOMPARE(screen->entriesCard()->value(), QStringLiteral("–"));
    QVERIFY(!screen->isLoading());
}

void TestExpenses::pictures_data()
{
    // The column name must be the same as the variable in QFETCH. Each row runs pictures() once,
    // with init() clearing the entries in between, so the three rows expected there hold for both
    // sizes.
    QTest::addColumn<QSize>("window");
    QTest::newRow("1280x800") << QSize(1280, 800);
    QTest::newRow("1024x640") << QSize(1024, 640);
}

void TestExpenses::pictures()
{
    QFETCH(QSize, window);
    QJsonObject fuel = expense(todayIso(), QStringLiteral("Fuel"), 2450);
    fuel.insert("vendorName", "Indian Oil, MG Road");
    fuel.insert("referenceNo", "UPI/402188331");
    fuel.insert("paymentMode", "upi");
    fuel.insert("taxAmount", 441);
    QJsonObject rent = expense(QStringLiteral("2025-12-01"), QStringLiteral("Rent"), 35000);
    rent.insert("paymentMode", "bank_transfer");
    rent.insert("notes", "December shop rent");
    // Posted last, the fuel entry is still row 0 because it carries today's date. It is the one
    // opened in the drawer below, with vendor, reference, mode and tax filled in.
    add({rent, expense(QStringLiteral("2025-12-03"), QStringLiteral("Meals"), 380), fuel});
    auto screen = openScreen(window);
    QVERIFY(screen);
    QTRY_COMPARE(screen->rows().size(), 3);
    QTest::qWait(100);
    // The size becomes part of the file names, so the second run does not overwrite the pictures
    // of the first.
    const QString size = QStringLiteral("%1x%2").arg(window.width()).arg(window.height());
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("expenses-list-") + size).isEmpty());
    screen->openEdit(0);
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("expenses-drawer-") + size).isEmpty());
}

// The class with Q_OBJECT is defined in this source file, so its generated moc code has to be
// included here, after the class.
QTEST_MAIN(TestExpenses)
#include "tst_expenses.moc"
