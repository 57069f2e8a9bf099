// The reports screen against the real service: the period rules, the two messages that send
// nothing, the financial figures and panels, a refused range, the ledger with its customer choice,
// and "Download PDF" through the save dialog. Saves pictures of both kinds at 1280x800 and 1024x640
// and of the downloaded PDF's first page.
#include "common/Branding.h"
#include "common/MetricCard.h"
#include "common/Pill.h"
#include "common/RecordTable.h"
#include "format/Format.h"
#include "pdf/FinancialReportText.h"
#include "reports/ReportPanel.h"
#include "reports/ReportRules.h"
#include "reports/ReportsDashboard.h"
#include "service/ServiceClient.h"
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/Screens.h"
#include "support/SignedInSession.h"
#include "support/TestService.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QScrollArea>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QScrollBar>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace qv;
using namespace qv::test;

namespace {

// Builds the payload that initTestCase stores for each document. It has one line of quantity 2, so
// a document is worth twice its rate: 25000 gives ₹50,000.00, the amount the later checks expect.
// The issue date is today, which puts the document inside every preset period that contains today,
// whatever day the tests run.
QJsonObject document(const QString& number, const QString& customer, const QString& status, double rate, const QString& type = "invoice")
{
    return {{"documentType", type},
            {"client", QJsonObject{{"name", customer}}},
            {"invoice", QJsonObject{{"number", number}, {"issueDate", QDate::currentDate().toString(Qt::ISODate)}, {"status", status}}},
            {"items", QJsonArray{QJsonObject{{"id", "l1"}, {"productName", "Basmati Rice 5kg"}, {"quantity", 2}, {"rate", rate}}}}};
}

// The shown text of a panel's cell (rich text, tags left out).
QString cellText(ReportPanel* panel, int row, int column)
{
    // Reads the model's data instead of the painted cell, so the result doesn't depend on layout
    // or on which rows are in view.
    QString html = panel->table()->model()->data(panel->table()->model()->index(row, column)).toString();
    // The line breaks must be turned into " / " before the tags are stripped, or the two lines of
    // a cell would run together. "INV-001<br>Asha Traders" becomes "INV-001 / Asha Traders", the
    // form the checks compare with.
    html.replace(QLatin1String("<br>"), QLatin1String(" / "));
    static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
    return html.remove(tags);
}

} // namespace

// One service and one set of data serve all the tests: initTestCase fills them, and the tests
// after it only read from the service. Each test of the screen opens its own through openScreen,
// drives it with clicks and signals, and waits for isLoading() or isPreparing() to end before it
// reads results. Figures such as ₹53,000.00 recur in several tests, so a change to the stored data
// has to be followed through all of them.
class TestReports : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void periodRules_data();
    void periodRules();
    void texts();
    void financialFigures();
    void presetsAndMessages();
    void refusedRangeClearsTheReport();
    void ledgerSelection();
    void ledgerWithoutCustomers();
    void downloadPdf();
    void invoicesInPages();
    void serviceDownIsNotZero();
    void pictures_data();
    void pictures();

private:
    // Returns null if sign-in or showing the window fails, so callers check the result before
    // using it.
    std::unique_ptr<ReportsDashboard> openScreen(const Account& account, QSize size = QSize(1280, 800));

    TestService m_svc;
    std::unique_ptr<ApiClient> m_api;
    Account m_shop;
    Account m_empty;
    // The shop's customers in the order the service lists them, vendors left out. ledgerSelection
    // takes its first entry as the one the screen should preselect.
    QJsonArray m_customers;
    // The session behind the open screen. It is held here and not in the test because the screen
    // works on its auth() for as long as it lives.
    std::unique_ptr<SignedInSession> m_session;
    // Holds the PDFs the tests write; the folder is removed when the test object is destroyed.
    QTemporaryDir m_dir;
};

void TestReports::initTestCase()
{
    // The cast gives a QApplication because QTEST_MAIN creates one for a widgets test; the
    // reference is taken without a null check.
    applyInterfaceResources(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    // Has to come before baseUrl() is used for the client below and for each session.
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
    // Two accounts keep the cases apart: one holds all the data, the other stays without customers
    // for ledgerWithoutCustomers.
    m_shop = registerAccount(*m_api, QStringLiteral("reports-shop"));
    m_empty = registerAccount(*m_api, QStringLiteral("reports-empty"));
    QVERIFY2(m_shop.ok() && m_empty.ok(), qPrintable(m_shop.error + m_empty.error));

    // Posts as the shop account and accepts 200 or 201. The check leaves only this lambda when it
    // fails, but the failure is still recorded against initTestCase, with the service's reply in
    // the message.
    const auto post = [this](const QString& path, const QJsonObject& body) {
        const Reply reply = m_api->post(path, body, m_shop.token);
        QVERIFY2(reply.status == 201 || reply.status == 200, qPrintable(reply.describe()));
    };
    // The opening debit of 500 is what ledgerSelection later finds as both the opening and the
    // closing balance.
    post("/api/customers", {{"fullName", "Asha Traders"}, {"partyType", "customer"}, {"openingBalanceType", "debit"}, {"openingBalanceAmount", 500}});
    post("/api/customers", {{"fullName", "Bharat Stores"}, {"partyType", "customer"}});
    // A vendor, there to show that the customer choice leaves vendors out.
    post("/api/customers", {{"fullName", "Mill Supplies"}, {"partyType", "vendor"}});
    const QString today = QDate::currentDate().toString(Qt::ISODate);
    post("/api/expenses", {{"expenseDate", today}, {"category", "Rent"}, {"vendorName", "Mehta Properties"}, {"paymentMode", "bank_transfer"}, {"amount", 12000}});
    // Sent without a vendor name, so the expenses panel has to fall back to "General expense" for
    // this row.
    post("/api/expenses", {{"expenseDate", today}, {"category", "Fuel"}, {"paymentMode", "cash"}, {"amount", 850.5}});
    // The two invoices come to 2 × 25000 + 2 × 1500 = 53000, the draft included. The quotation
    // would add 199998, so if it were counted as a sale the total would be plainly wrong.
    for (const QJsonObject& doc : {document("INV-001", "Asha Traders", "Paid", 25000), document("INV-002", "Bharat Stores", "Draft", 1500),
                                   document("QT-001", "Asha Traders", "Draft", 99999, "quotation")}) {
        const Reply reply = m_api->put(QStringLiteral("/api/invoices/") + doc["invoice"].toObject()["number"].toString(), QJsonObject{{"payload", doc}}, m_shop.token);
        QVERIFY2(reply.status == 200 || reply.status == 201, qPrintable(reply.describe()));
    }
    // Asks for type=customer only, so two of the three parties posted above come back.
    m_customers = m_api->get(QStringLiteral("/api/customers?page=1&pageSize=50&q=&type=customer"), m_shop.token).object().value("customers").toArray();
    QCOMPARE(m_customers.size(), 2);
}

// Runs after every test function. The test's own screen is a local and is already gone by then, so
// the session is never taken away from under it.
void TestReports::cleanup() { m_session.reset(); }

// Signs in with the account's token and shows a reports screen of the given size. Each call
// replaces m_session, so a second screen in the same test would end the session the first one
// still works on. The first report starts loading without a click, which is why callers wait for
// isLoading() to end before anything else.
std::unique_ptr<ReportsDashboard> TestReports::openScreen(const Account& account, QSize size)
{
    m_session = std::make_unique<SignedInSession>(m_svc.baseUrl(), account.token);
    // Waits for the sign-in so that the screen's first requests are made as the account.
    if (!m_session->waitSignedIn())
        return nullptr;
    auto screen = std::make_unique<ReportsDashboard>(m_session->auth());
    screen->setActiveScreen(QStringLiteral("reports"));
    screen->resize(size);
    screen->show();
    if (!QTest::qWaitForWindowExposed(screen.get()))
        return nullptr;
    return screen;
}

void TestReports::periodRules_data()
{
    QTest::addColumn<QString>("period");
    QTest::addColumn<QDate>("today");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    // Quarters and years follow the calendar: 15 April falls in April to June, and its year starts
    // on 1 January, not on 1 April.
    QTest::newRow("month of 15 April") << "monthly" << QDate(2026, 4, 15) << "2026-04-01" << "2026-04-30";
    QTest::newRow("quarter of 15 April") << "quarterly" << QDate(2026, 4, 15) << "2026-04-01" << "2026-06-30";
    QTest::newRow("year of 15 April") << "yearly" << QDate(2026, 4, 15) << "2026-01-01" << "2026-12-31";
    // 2028 is a leap year, so the month has to end on the 29th; a fixed 28 would fail here.
    QTest::newRow("leap February") << "monthly" << QDate(2028, 2, 10) << "2028-02-01" << "2028-02-29";
    // This row and the next stand on the two edges of a quarter, where a mistake of one in the
    // month arithmetic would pick the neighbouring quarter.
    QTest::newRow("last day of a quarter") << "quarterly" << QDate(2026, 12, 31) << "2026-10-01" << "2026-12-31";
    QTest::newRow("first day of a quarter") << "quarterly" << QDate(2026, 1, 1) << "2026-01-01" << "2026-03-31";
}

void TestReports::periodRules()
{
    QFETCH(QString, period);
    QFETCH(QDate, today);
    QFETCH(QString, start);
    QFETCH(QString, end);
    const auto range = reports::presetRange(period, today);
    QVERIFY(range);
    QCOMPARE(range->start, start);
    QCOMPARE(range->end, end);
    // "custom" has no preset, so the result is empty and the caller has to keep the dates it
    // already has.
    QVERIFY(!reports::presetRange("custom", today));
}

// Titles, the entries figure, the ledger heading and amounts, the file name.
void TestReports::texts()
{
    using namespace reports;
    QCOMPARE(reportTitle("monthly"), QStringLiteral("Monthly Report"));
    QCOMPARE(reportTitle("custom"), QStringLiteral("Custom Date Report"));
    // No expense count is given, and a missing count reads as 0.
    QCOMPARE(entriesText(QJsonObject{{"invoiceCount", 3}}), QStringLiteral("3 sales / 0 expenses"));
    const QJsonArray customers{QJsonObject{{"id", 7}, {"fullName", "Asha Traders"}}};
    // The id is the number 7 in the JSON and the text "7" in the selection, so the match must not
    // depend on the JSON type. An unknown or empty id falls back to "Customer account".
    QCOMPARE(ledgerHeading(customers, "7"), QStringLiteral("Asha Traders"));
    QCOMPARE(ledgerHeading(customers, "8"), QStringLiteral("Customer account"));
    QCOMPARE(ledgerHeading(customers, ""), QStringLiteral("Customer account"));
    // A missing amount and a zero both read "-", while an amount that arrives as text is still
    // formatted as money.
    QCOMPARE(ledgerAmount(QJsonValue()), QStringLiteral("-"));
    QCOMPARE(ledgerAmount(0), QStringLiteral("-"));
    QCOMPARE(ledgerAmount("1500.5"), QStringLiteral("₹1,500.50"));
    QCOMPARE(downloadName("2026-04-01", "2026-04-30"), QStringLiteral("financial-report-2026-04-01-to-2026-04-30.pdf"));
}

// The month's figures as the service computes them: the quotation is no sale; the panels list the
// invoices and expenses with their fallbacks.
void TestReports::financialFigures()
{
    auto screen = openScreen(m_shop);
    QVERIFY(screen);
    const auto month = reports::presetRange("monthly", QDate::currentDate());
    QCOMPARE(screen->period(), QStringLiteral("monthly"));
    QCOMPARE(screen->startDate(), month->start);
    QCOMPARE(screen->endDate(), month->end);
    QVERIFY(screen->startField()->isReadOnly());
    // Both conditions are needed: a load that ended in a refusal also stops loading, but leaves
    // the report empty.
    QTRY_VERIFY(!screen->isLoading() && !screen->financialReport().isEmpty());
    QVERIFY2(screen->messageText().isEmpty(), qPrintable(screen->messageText()));

    const QList<MetricCard*> cards = screen->financialCards();
    QCOMPARE(cards[0]->value(), QStringLiteral("₹53,000.00"));
    QCOMPARE(cards[1]->value(), QStringLiteral("₹12,850.50"));
    // Sales less expenses: 53,000.00 − 12,850.50 = 40,149.50.
    QCOMPARE(cards[2]->value(), QStringLiteral("₹40,149.50"));
    QCOMPARE(cards[3]->value(), QStringLiteral("2 sales / 2 expenses"));
    QCOMPARE(screen->invoicesPanel()->countPill()->text(), QStringLiteral("2"));
    QStringList invoices;
    for (int row = 0; row < 2; ++row)
        invoices << cellText(screen->invoicesPanel(), row, 0) + " | " + cellText(screen->invoicesPanel(), row, 1);
    // Sorted because this test does not fix the order of the rows; the documents all carry the
    // same issue date.
    invoices.sort();
    const QString day = formatDateIN(QJsonValue(QDate::currentDate().toString(Qt::ISODate)));
    QCOMPARE(invoices, QStringList({"INV-001 / Asha Traders | ₹50,000.00 / " + day, "INV-002 / Bharat Stores | ₹3,000.00 / " + day}));
    QStringList expenses{cellText(screen->expensesPanel(), 0, 0), cellText(screen->expensesPanel(), 1, 0)};
    expenses.sort();
    QCOMPARE(expenses, QStringList({"Fuel / General expense", "Rent / Mehta Properties"}));
    QCOMPARE(screen->reportTitle(), QStringLiteral("Monthly Report"));
}

// A period change applies its preset and runs the report; "Custom Date" keeps the dates and opens
// them for editing; an empty date is refused on Apply without a request.
void TestReports::presetsAndMessages()
{
    auto screen = openScreen(m_shop);
    QVERIFY(screen);
    QTRY_VERIFY(!screen->isLoading());
    QComboBox* period = screen->periodChoice();
    period->setCurrentIndex(period->findData("yearly"));
    // Setting the index from code does not emit activated(), which QComboBox keeps for a choice
    // made by the user. The tests emit it themselves to stand in for that choice.
    Q_EMIT period->activated(period->currentIndex());
    QCOMPARE(screen->startDate(), QStringLiteral("%1-01-01").arg(QDate::currentDate().year()));
    QCOMPARE(screen->endDate(), QStringLiteral("%1-12-31").arg(QDate::currentDate().year()));
    // Checked before the event loop runs again, so the load must have started within the signal
    // itself. The button's text and disabled state are read in the same moment, before the answer
    // can come in.
    QVERIFY(screen->isLoading());
    QCOMPARE(screen->applyButton()->text(), QStringLiteral("Loading..."));
    QVERIFY(!screen->applyButton()->isEnabled());
    QTRY_VERIFY(!screen->isLoading());
    // The report names the range it was made for, which shows that the answer belongs to the new
    // period and is not the one loaded before.
    QCOMPARE(screen->financialReport().value("range").toObject().value("startDate").toString(), screen->startDate());

    period->setCurrentIndex(period->findData("custom"));
    Q_EMIT period->activated(period->currentIndex());
    // Still the start of the year: "Custom Date" takes over the dates of the period chosen before
    // it.
    QCOMPARE(screen->startDate(), QStringLiteral("%1-01-01").arg(QDate::currentDate().year()));
    QVERIFY(!screen->startField()->isReadOnly());
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(screen->reportTitle(), QStringLiteral("Custom Date Report"));

    // Emptied by the keyboard: the field shows its placeholder and the start date is gone.
    const QJsonObject before = screen->financialReport();
    screen->startField()->setFocus();
    screen->startField()->selectAll();
    QTest::keyClick(screen->startField(), Qt::Key_Backspace);
    // Moving the focus away ends the edit in the start field; the emptied date is then waited for,
    // not expected at once.
    screen->endField()->setFocus();
    QTRY_VERIFY(screen->startDate().isEmpty());
    QTest::mouseClick(screen->applyButton(), Qt::LeftButton);
    QCOMPARE(screen->messageText(), QStringLiteral("Select a start date and end date."));
    QVERIFY(!screen->isLoading());
    // The refused Apply must leave the loaded report untouched, unlike a range the service
    // refuses, which clears it.
    QCOMPARE(screen->financialReport(), before);

    // A date typed back is used by the next Apply, not before.
    screen->startField()->setDate(QDate::currentDate().addDays(-3));
    // Changing a date starts nothing by itself; only the click below sends the request.
    QVERIFY(!screen->isLoading());
    QTest::mouseClick(screen->applyButton(), Qt::LeftButton);
    QVERIFY(screen->messageText().isEmpty());
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(screen->financialReport().value("range").toObject().value("startDate").toString(),
             QDate::currentDate().addDays(-3).toString(Qt::ISODate));
}

// A start after the end is the service's refusal: its message shows, and no figure pretends to be
// the range's: the cards read "–" and the panels hold nothing, not "No invoices found.".
void TestReports::refusedRangeClearsTheReport()
{
    auto screen = openScreen(m_shop);
    QVERIFY(screen);
    QTRY_VERIFY(!screen->isLoading() && !screen->financialReport().isEmpty());
    QComboBox* period = screen->periodChoice();
    period->setCurrentIndex(period->findData("custom"));
    Q_EMIT period->activated(period->currentIndex());
    QTRY_VERIFY(!screen->isLoading());
    // The start is five days after the end. Both dates are filled in, so the screen's own check
    // for an empty date does not stop the request.
    screen->startField()->setDate(QDate::currentDate().addDays(5));
    screen->endField()->setDate(QDate::currentDate());
    QTest::mouseClick(screen->applyButton(), Qt::LeftButton);
    QTRY_VERIFY(!screen->isLoading());
    // Checks for a part of the message only, since the wording is the service's.
    QVERIFY2(screen->messageText().contains("start date"), qPrintable(screen->messageText()));
    QVERIFY(screen->financialReport().isEmpty());
    // The "nothing found" text must go as well, because it would claim that the range was searched
    // and was empty.
    QCOMPARE(screen->invoicesPanel()->table()->placeholderText(), QString());
    QCOMPARE(screen->expensesPanel()->table()->placeholderText(), QString());
    QCOMPARE(screen->financialCards()[0]->value(), QStringLiteral("–"));
    QCOMPARE(screen->financialCards()[3]->value(), QStringLiteral("–"));
    QCOMPARE(screen->invoicesPanel()->countPill()->text(), QStringLiteral("–"));
}

// With the service gone the report says so: the last figures stay, greyed, under the message, and
// "Download PDF" asks for no file name, writes nothing and says why.
void TestReports::serviceDownIsNotZero()
{
    auto screen = openScreen(m_shop);
    QVERIFY(screen);
    QTRY_VERIFY(!screen->isLoading() && !screen->financialReport().isEmpty());
    const QString sales = screen->financialCards()[0]->value();
    // The figure must not be zero to begin with, or the later comparison could not tell a kept
    // figure from a reset one.
    QVERIFY(sales != QStringLiteral("₹0.00"));
    // The screen is never handed this client; what the two have in common is the session's tokens.
    // The Apply that follows is the one expected to end in the message about the last report that
    // loaded.
    ServiceClient dead(QUrl(QStringLiteral("http://127.0.0.1:1")), m_session->tokens());
    QTest::mouseClick(screen->applyButton(), Qt::LeftButton);
    QTRY_VERIFY(!screen->isLoading());
    QVERIFY2(screen->messageText().contains(QLatin1String("last report that loaded")), qPrintable(screen->messageText()));
    QCOMPARE(screen->financialCards()[0]->value(), sales);
    QVERIFY(screen->financialCards()[0]->graphicsEffect()); // greyed
    QVERIFY(screen->invoicesPanel()->graphicsEffect());
    grabToPng(screen.get(), QStringLiteral("reports-service-down-1280x800"));

    int asked = 0;
    // Returns a usable path, so a PDF written by mistake would turn up as a file and fail the
    // check below.
    screen->setSaveChooser([&](QWidget*, const QString&) {
        ++asked;
        return m_dir.filePath("never.pdf");
    });
    QTest::mouseClick(screen->downloadButton(), Qt::LeftButton);
    // The click starts preparing at once, and the chooser is still not called by the time it ends:
    // a report that cannot be fetched again is not offered for saving.
    QVERIFY(screen->isPreparing());
    QTRY_VERIFY(!screen->isPreparing());
    QCOMPARE(asked, 0);
    QVERIFY(!QFile::exists(m_dir.filePath("never.pdf")));
    QVERIFY2(screen->messageText().startsWith(QLatin1String("No PDF was made")), qPrintable(screen->messageText()));

    // Another period without an answer before: nothing to grey, nothing counted.
    QComboBox* period = screen->periodChoice();
    period->setCurrentIndex(period->findData("yearly"));
    Q_EMIT period->activated(period->currentIndex());
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(screen->financialCards()[0]->value(), sales); // still the last figures that loaded, greyed
    screen->resize(1024, 640);
    grabToPng(screen.get(), QStringLiteral("reports-service-down-1024x640"));
}

// The ledger kind selects the first listed customer (vendors are not listed) and asks for its
// ledger; choosing another runs that one at once. A credit entry shows "-" as its debit.
void TestReports::ledgerSelection()
{
    auto screen = openScreen(m_shop);
    QVERIFY(screen);
    // The customers are waited for along with the report, since the checks below need the list to
    // be filled.
    QTRY_VERIFY(!screen->isLoading() && screen->customers().size() == 2);
    QVERIFY(!screen->customerField()->isVisibleTo(screen.get()));
    // The id goes through toText because customerId() is text, whatever type the JSON value has.
    const QString firstId = toText(m_customers[0].toObject().value("id"));
    QCOMPARE(screen->customerId(), firstId);
    // Two customers and the "Select customer" entry in front of them.
    QCOMPARE(screen->customerChoice()->count(), 3);
    QCOMPARE(screen->customerChoice()->itemText(0), QStringLiteral("Select customer"));

    QTest::mouseClick(screen->ledgerTab(), Qt::LeftButton);
    QVERIFY(screen->customerField()->isVisibleTo(screen.get()));
    QVERIFY(!screen->downloadButton()->isVisibleTo(screen.get()));
    // Opening the tab is enough to run the ledger; Apply is not needed.
    QVERIFY(screen->isLoading());
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(screen->customerChoice()->currentText(), m_customers[0].toObject().value("fullName").toString());
    QCOMPARE(screen->ledgerPanel()->headingLabel()->text(), m_customers[0].toObject().value("fullName").toString());

    // Asha Traders: opening 500, the paid invoice as a debit and its payment as a credit.
    const int asha = screen->customerChoice()->findText("Asha Traders");
    screen->customerChoice()->setCurrentIndex(asha);
    // If Asha is already the selected entry, the index does not change, yet the choice must still
    // start a load.
    Q_EMIT screen->customerChoice()->activated(asha);
    QVERIFY(screen->isLoading());
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(screen->ledgerPanel()->headingLabel()->text(), QStringLiteral("Asha Traders"));
    const QList<MetricCard*> cards = screen->ledgerCards();
    // Opening 500, plus 50,000 invoiced, less 50,000 paid, leaves 500 at the end.
    QCOMPARE(cards[0]->value(), QStringLiteral("₹500.00"));
    QCOMPARE(cards[1]->value(), QStringLiteral("₹50,000.00"));
    QCOMPARE(cards[2]->value(), QStringLiteral("₹50,000.00"));
    QCOMPARE(cards[3]->value(), QStringLiteral("₹500.00"));
    ReportPanel* panel = screen->ledgerPanel();
    // The opening balance appears on its card only; the rows are the invoice and its payment.
    QCOMPARE(panel->table()->model()->rowCount(), 2);
    // Column 3 is the debit and column 4 the credit. The invoice comes first and the payment
    // second, so each row has "-" on the side it does not use.
    QCOMPARE(cellText(panel, 1, 3), QStringLiteral("-"));
    QCOMPARE(cellText(panel, 1, 4), QStringLiteral("₹50,000.00"));
    QCOMPARE(cellText(panel, 0, 4), QStringLiteral("-"));
    QVERIFY(screen->messageText().isEmpty());
}

void TestReports::ledgerWithoutCustomers()
{
    auto screen = openScreen(m_empty);
    QVERIFY(screen);
    QTRY_VERIFY(!screen->isLoading());
    QTest::mouseClick(screen->ledgerTab(), Qt::LeftButton);
    QTRY_COMPARE(screen->messageText(), QStringLiteral("Select a customer account."));
    QVERIFY(!screen->isLoading());
    // Only the "Select customer" entry, so there is no customer to select and no ledger to
    // request.
    QCOMPARE(screen->customerChoice()->count(), 1);
    QCOMPARE(screen->ledgerPanel()->headingLabel()->text(), QStringLiteral("Customer account"));
    QCOMPARE(screen->ledgerPanel()->table()->placeholderText(), QStringLiteral("No ledger entries found."));
}

// The save dialog proposes the filter's dates in the Downloads folder; before any report has loaded
// the report is fetched first. The file is the report's PDF.
void TestReports::downloadPdf()
{
    auto screen = openScreen(m_shop);
    QVERIFY(screen);
    QString proposed;
    const QString target = m_dir.filePath("report.pdf");
    // Stands in for the save dialog: it keeps the path the screen proposes and answers with the
    // test's own target.
    screen->setSaveChooser([&](QWidget*, const QString& path) {
        proposed = path;
        return target;
    });
    QTRY_VERIFY(!screen->isLoading());
    // A refused range leaves no report; the dates are put right without Apply.
    QComboBox* period = screen->periodChoice();
    period->setCurrentIndex(period->findData("custom"));
    Q_EMIT period->activated(period->currentIndex());
    QTRY_VERIFY(!screen->isLoading());
    const QDate today = QDate::currentDate();
    // Start tomorrow, end today: refused, so the screen is left without a report. The start is
    // then moved to yesterday without Apply, which forces the download to fetch the report for the
    // dates now in the fields.
    screen->startField()->setDate(today.addDays(1));
    screen->endField()->setDate(today);
    QTest::mouseClick(screen->applyButton(), Qt::LeftButton);
    QTRY_VERIFY(!screen->isLoading() && screen->financialReport().isEmpty());
    screen->startField()->setDate(today.addDays(-1));

    QTest::mouseClick(screen->downloadButton(), Qt::LeftButton);
    QVERIFY(proposed.isEmpty()); // nothing asked before the report is in
    QVERIFY(screen->isPreparing());
    QCOMPARE(screen->downloadButton()->text(), QStringLiteral("Preparing..."));
    QVERIFY(!screen->downloadButton()->isEnabled());
    QTRY_VERIFY(!screen->isPreparing());
    QVERIFY(!screen->financialReport().isEmpty());
    // Only the file name is compared, so the check does not depend on where the machine keeps its
    // Downloads folder. The dates in it are the corrected ones, yesterday to today.
    QCOMPARE(QFileInfo(proposed).fileName(),
             reports::downloadName(today.addDays(-1).toString(Qt::ISODate), screen->endDate()));
    QCOMPARE(screen->downloadButton()->text(), QStringLiteral("Download PDF"));
    QFile file(target);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.read(5) == "%PDF-");
    file.close();
    // Reads the PDF back through the external pdftotext; the final "-" sends the text to standard
    // output. If the tool is not installed the text stays empty and the check below fails.
    const QString text = [&] {
        QProcess p;
        p.start("pdftotext", {"-layout", target, "-"});
        p.waitForFinished(30000);
        return QString::fromUtf8(p.readAllStandardOutput());
    }();
    // The range from yesterday to today still holds everything dated today, so the total is the
    // same as for the month.
    QVERIFY2(text.contains("Custom Date Report") && text.contains("INV-001") && text.contains("Mehta Properties")
                 && text.contains("₹53,000.00"), qPrintable(text));
    // Makes the picture of the first page at 70 dpi. The exit code is not checked, so a missing
    // pdftoppm costs the picture and not the test.
    QProcess::execute("pdftoppm", {"-png", "-r", "70", "-f", "1", "-l", "1", target,
                                   QStringLiteral(QUORVIX_SCREENS_DIR) + "/reports-pdf"});

    // A cancelled dialog changes nothing.
    screen->setSaveChooser([](QWidget*, const QString&) { return QString(); });
    // An empty path is the chooser's way of saying "cancelled". There is no wait after the click,
    // so preparing must already be over when it returns.
    QTest::mouseClick(screen->downloadButton(), Qt::LeftButton);
    QVERIFY(!screen->isPreparing());
}

// A page at a time: the count and the totals are the period's from the first answer; "Show more"
// appends the next page; the PDF pages through the rest first and lists every invoice.
void TestReports::invoicesInPages()
{
    auto screen = openScreen(m_shop);
    QVERIFY(screen);
    // Opening the screen may already have started a load with the usual page size, so that one is
    // waited out and apply() then loads again with one invoice a page.
    screen->setInvoicePageSize(1);
    const QString target = m_dir.filePath("paged.pdf");
    screen->setSaveChooser([&](QWidget*, const QString&) { return target; });
    QTRY_VERIFY(!screen->isLoading());
    screen->apply();
    QTRY_VERIFY(!screen->isLoading() && !screen->financialReport().isEmpty());
    ReportPanel* panel = screen->invoicesPanel();
    // One row is shown while the pill says 2 and the card holds both invoices: the totals are not
    // added up from the rows on screen.
    QCOMPARE(panel->table()->model()->rowCount(), 1);
    QCOMPARE(panel->countPill()->text(), QStringLiteral("2"));
    QCOMPARE(screen->financialCards()[0]->value(), QStringLiteral("₹53,000.00"));
    QVERIFY(!screen->moreInvoicesButton()->isHidden());
    // Remembered and not spelled out, because either invoice may come first.
    const QString first = cellText(panel, 0, 0);

    QTest::mouseClick(screen->moreInvoicesButton(), Qt::LeftButton);
    QTRY_VERIFY(!screen->isLoading() && panel->table()->model()->rowCount() == 2);
    // The first row must stay as it was and the second must differ, so the new page is appended
    // and is not the first page again.
    QCOMPARE(cellText(panel, 0, 0), first);
    QVERIFY(cellText(panel, 1, 0) != first);
    QVERIFY(screen->moreInvoicesButton()->isHidden());
    QCOMPARE(panel->countPill()->text(), QStringLiteral("2"));

    // A new Apply goes back to the first page, so the download starts with one invoice still
    // unloaded.
    screen->apply();
    QTRY_VERIFY(!screen->isLoading() && panel->table()->model()->rowCount() == 1);
    QTest::mouseClick(screen->downloadButton(), Qt::LeftButton);
    QTRY_VERIFY(!screen->isPreparing());
    QVERIFY2(screen->messageText().startsWith("Saved"), qPrintable(screen->messageText()));
    // Both invoices are now in the screen's report, so the download has fetched the remaining page
    // into it.
    QCOMPARE(screen->financialReport().value("invoices").toArray().size(), 2);
    QProcess p;
    p.start("pdftotext", {"-layout", target, "-"});
    p.waitForFinished(30000);
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(text.contains("INV-001") && text.contains("INV-002"), qPrintable(text));
}

void TestReports::pictures_data()
{
    QTest::addColumn<QSize>("size");
    QTest::newRow("1280x800") << QSize(1280, 800);
    QTest::newRow("1024x640") << QSize(1024, 640);
}

void TestReports::pictures()
{
    QFETCH(QSize, size);
    auto screen = openScreen(m_shop, size);
    QVERIFY(screen);
    QTRY_VERIFY(!screen->isLoading() && !screen->financialReport().isEmpty());
    // Becomes part of each picture's name, as in "reports-financial-1280x800", so the two sizes do
    // not overwrite each other.
    const QString tag = QStringLiteral("%1x%2").arg(size.width()).arg(size.height());
    // Rows take the height of their two lines once laid out.
    QTRY_VERIFY(screen->invoicesPanel()->table()->view()->rowHeight(0) > 40);
    QVERIFY(!grabToPng(screen.get(), "reports-financial-" + tag).isEmpty());
    QTest::mouseClick(screen->ledgerTab(), Qt::LeftButton);
    // The ledger must have arrived as well, or the row height below would be asked of an empty
    // table.
    QTRY_VERIFY(!screen->isLoading() && !screen->ledgerReport().isEmpty());
    QTRY_VERIFY(screen->ledgerPanel()->table()->view()->rowHeight(0) > 40);
    const auto* content = screen->findChild<QScrollArea*>(QStringLiteral("workspaceContent"));
    QVERIFY(content);
    QCOMPARE(content->horizontalScrollBar()->maximum(), 0); // nothing runs off to the side
    QVERIFY(!grabToPng(screen.get(), "reports-ledger-" + tag).isEmpty());
    // Beside the customer, the longest period still shows whole.
    QComboBox* period = screen->periodChoice();
    period->setCurrentIndex(period->findData("custom"));
    Q_EMIT period->activated(period->currentIndex());
    QTRY_VERIFY(!screen->isLoading());
    // Asks the style how much room is left for the text once the frame and the arrow are taken
    // off. initFrom fills in only what any widget has, so the current text is set by hand.
    QStyleOptionComboBox option;
    option.initFrom(period);
    option.currentText = period->currentText();
    const QRect text = period->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, period);
    // Compares that room with the width of "Custom Date" in the box's own font, so the check holds
    // whatever font the machine uses.
    QVERIFY2(text.width() >= period->fontMetrics().horizontalAdvance(QStringLiteral("Custom Date")),
             qPrintable(QStringLiteral("%1 px for the text").arg(text.width())));
    QVERIFY(!grabToPng(screen.get(), "reports-ledger-custom-" + tag).isEmpty());
}

// Supplies main() and the QApplication that initTestCase relies on. The moc include after it is
// needed because the Q_OBJECT class is declared in this .cpp and not in a header.
QTEST_MAIN(TestReports)
#include "tst_reports.moc"
