// The customers and vendors screen against the real service: paging, the drawer's create and
// edit, delete behind the confirmation, the CSV file it writes and reads back. Saves pictures at
// 1280x800 and 1024x640.
#include "common/Branding.h"
#include "common/RecordDelegates.h"
#include "common/FormLayout.h"
#include "common/ModalDialog.h"
#include "common/SideDrawer.h"
#include "common/TextArea.h"
#include "parties/CustomerDashboard.h"
#include "parties/PartyForm.h"
#include "parties/PartyText.h"
#include "service/ServiceClient.h"
#include "service/TokenStore.h"
#include "session/AuthStore.h"
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/Screens.h"
#include "support/SignedInSession.h"
#include "support/TestService.h"
#include "TableClicks.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace qv;
using namespace qv::test;

namespace {

// Works the customers and vendors screen against a running service and checks the result twice, in
// the widgets and in what the service has stored. One account serves the whole case, so init()
// deletes its parties before each test and then signs in a new session, and a test adds the
// parties it needs before it opens the screen. Screen actions finish later, so the tests wait for
// the drawer, the busy flag or the row count before they read from the service. This helper gives
// the parties that most of the tests start from, with a phone and a debit balance of 1500.50.
QJsonObject party(const QString& name, const QString& type = QStringLiteral("customer"))
{
    return {{"fullName", name}, {"partyType", type}, {"phoneCountryCode", "+91"}, {"phone", "98450 12345"},
            {"openingBalanceType", "debit"}, {"openingBalanceAmount", 1500.5}};
}

// A file that can't be opened reads as empty, so a missing export fails the comparisons on its
// bytes instead of needing a check of its own.
QByteArray readFile(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// The service and the account last for the whole case, the session for one test. A new test can
// count on an empty list of both types, but not on ids starting over.
class TestParties : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void presentationRules();
    void importPlan_data();
    void importPlan();
    void listAndPager();
    void createAndEdit();
    void deleteWithConfirmation();
    void exportThenImportIntoVendors();
    void importFailureSaysHowMany();
    void failedLoadIsNotEmpty();
    void pictures_data();
    void pictures();

private:
    // Returns null if the window never shows, so callers check the pointer before they use it.
    std::unique_ptr<CustomerDashboard> openScreen(const QString& key, QSize size = QSize(1280, 800));
    void addParties(const QList<QJsonObject>& parties);
    QJsonArray listed(const QString& type);

    // Members are destroyed in the reverse of this order, so the session and the API client go
    // before the service they talk to.
    TestService m_svc;
    std::unique_ptr<ApiClient> m_api;
    Account m_account;
    std::unique_ptr<qv::test::SignedInSession> m_session;
};

void TestParties::initTestCase()
{
    // Applied before a widget is made, so that the screens and their pictures have the program's
    // own look from the start.
    applyInterfaceResources(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QV_START_SERVICE(m_svc);
    // The base URL is known once the service is running, so the client can't be made any earlier.
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
    // New accounts are rate-limited per address: one for the whole case, emptied before each test.
    m_account = registerAccount(*m_api, QStringLiteral("parties"));
    QVERIFY2(m_account.ok(), qPrintable(m_account.error));
}

// Leaves the account without parties, then signs in. Emptying comes first so that no screen or
// session exists while rows are disappearing.
void TestParties::init()
{
    for (const char* type : {"customer", "vendor"}) {
        // listed() returns at most 50 parties, so the list is asked for again until it comes back
        // empty: after a test that left 53, the rounds see 50, then 3, then none. A refused delete
        // fails the QCOMPARE, which returns from init(), so the loop can't go round forever on a
        // party that won't go.
        for (QJsonArray left = listed(QLatin1String(type)); !left.isEmpty(); left = listed(QLatin1String(type)))
            for (const QJsonValue& p : std::as_const(left))
                QCOMPARE(m_api->del(QStringLiteral("/api/customers/%1").arg(p.toObject().value("id").toInteger()), m_account.token).status, 200);
    }
    m_session = std::make_unique<qv::test::SignedInSession>(m_svc.baseUrl(), m_account.token);
    QVERIFY(m_session->waitSignedIn());
}

// The screens are locals of the tests and are gone by now, so the session can be dropped without a
// screen still using its auth store.
void TestParties::cleanup()
{
    m_session.reset();
}

// Sets the key before the window is shown, so the screen comes up as customers or vendors right
// away. The list may still be loading on return; callers wait for the rows or for isLoading()
// themselves.
std::unique_ptr<CustomerDashboard> TestParties::openScreen(const QString& key, QSize size)
{
    auto screen = std::make_unique<CustomerDashboard>(m_session->auth());
    screen->setActiveScreen(key);
    screen->resize(size);
    screen->show();
    if (!QTest::qWaitForWindowExposed(screen.get()))
        return nullptr;
    return screen;
}

// Adds the parties one after another, and that order matters: the list shows the newest first, so
// the last one given here becomes row 0. A failed check returns from this helper and marks the
// test as failed.
void TestParties::addParties(const QList<QJsonObject>& parties)
{
    for (const QJsonObject& p : parties) {
        const Reply reply = m_api->post(QStringLiteral("/api/customers"), p, m_account.token);
        QVERIFY2(reply.status == 201 || reply.status == 200, qPrintable(reply.describe()));
    }
}

// Asks for the first page of 50, so a size of 50 from here means "50 or more". A failed request
// gives an empty array, the same as having no parties.
QJsonArray TestParties::listed(const QString& type)
{
    return m_api->get(QStringLiteral("/api/customers?page=1&pageSize=50&type=") + type, m_account.token)
        .object().value(QStringLiteral("customers")).toArray();
}

// Initials, avatar colours by position, the exported bytes of awkward values, the file name.
void TestParties::presentationRules()
{
    using namespace parties;
    // Up to two words give a letter each, in capitals, and extra spaces don't count as words. A
    // name of nothing but spaces falls back to the letters passed in.
    QCOMPARE(initials(QStringLiteral("Green Leaf Traders"), "CU"), QStringLiteral("GL"));
    QCOMPARE(initials(QStringLiteral("ganesh"), "CU"), QStringLiteral("G"));
    QCOMPARE(initials(QStringLiteral("  a   b "), "CU"), QStringLiteral("AB"));
    QCOMPARE(initials(QStringLiteral("   "), "VE"), QStringLiteral("VE"));
    QCOMPARE(avatarColor(0), QColor("#f7d278"));
    QCOMPARE(avatarColor(3), QColor("#b7ddd3"));
    // Index 5 is back at the colour of index 0: the colours repeat after five.
    QCOMPARE(avatarColor(5), QColor("#f7d278"));
    // Without a country code the number stands alone, with no stray space or plus sign before it.
    QCOMPARE(phoneText(customers::Party::fromJson({{"phone", "98450"}})), QStringLiteral("98450"));
    // The amount may arrive as text. Digits are grouped the Indian way, the last three and then in
    // twos, with two decimals; an empty amount shows as zero.
    QCOMPARE(balanceText(customers::Party::fromJson({{"openingBalanceAmount", "123456.5"}})), QStringLiteral("₹1,23,456.50"));
    QCOMPARE(balanceText(customers::Party::fromJson({{"openingBalanceAmount", ""}})), QStringLiteral("₹0.00"));

    // One row holding the values that can break a CSV file: a comma and quotes in the name, a line
    // break in the address, and fields that are absent.
    const QJsonArray rows{QJsonObject{{"id", 7}, {"partyType", "customer"}, {"fullName", "Rao, \"Sons\""},
                                      {"billingAddress", "1 MG Rd\nPune"}, {"tdsEnabled", true}, {"openingBalanceAmount", 12.5}}};
    const QByteArray bytes = exportFile(api::readRecords<customers::Party>(rows));
    QVERIFY(bytes.startsWith("fullName,email,phoneCountryCode,phone,gstin,billingAddress,shippingAddress,"
                             "openingBalanceType,openingBalanceAmount,tdsEnabled,notes,tags,discount,ccEmails,pricelist,creditLimit\r\n"));
    // Quotes are doubled inside a quoted field and the line break in the address stays as it is.
    // Absent fields still get their comma, so the row keeps the header's sixteen columns: the six
    // commas at the end stand for notes to creditLimit. No line end follows the last row, and the
    // id and type are left out.
    QVERIFY(bytes.endsWith("\"Rao, \"\"Sons\"\"\",,,,,\"1 MG Rd\nPune\",,,12.5,true,,,,,,"));
    QCOMPARE(exportFileName(labelsFor("vendors"), QDate(2024, 4, 1)), QStringLiteral("vendors-2024-04-01.csv"));
}

// Each row gives a file's bytes, the error expected, and the names and TDS flags of the bodies
// that should come out, in file order.
void TestParties::importPlan_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("error");
    QTest::addColumn<QStringList>("names");
    QTest::addColumn<QList<bool>>("tds");
    // Spreadsheets often put a byte order mark in front; left in place, it would become part of
    // the first header and fullName would not be found. "TRUE" and "True" both count as true.
    QTest::newRow("header trimmed, BOM, CR LF") << QByteArray("\xEF\xBB\xBF fullName ,tdsEnabled\r\nAsha,TRUE\r\nRavi,True\r\n")
                                                << QString() << QStringList{"Asha", "Ravi"} << QList<bool>{true, true};
    // Headers are trimmed but values are not, so " true" with its leading space is false, as are
    // "yes" and "1".
    QTest::newRow("tds not trimmed, yes, 1") << QByteArray("fullName,tdsEnabled\nA, true\nB,yes\nC,1\n") << QString()
                                             << QStringList{"A", "B", "C"} << QList<bool>{false, false, false};
    // The header's case matters. Refusing the whole file gives one clear message in place of a
    // list of nameless rows.
    QTest::newRow("FullName refused") << QByteArray("FullName\nAsha\n") << "CSV must include a fullName header."
                                      << QStringList{} << QList<bool>{};
    // A header with nothing under it is no error: the plan has no message and no bodies.
    QTest::newRow("only header") << QByteArray("fullName,email") << QString() << QStringList{} << QList<bool>{};
    // A bare CR also ends a line here. The first row's name is just spaces and is dropped, Kiran's
    // row is kept without an email, and the empty line at the end makes no party.
    QTest::newRow("blank names skipped, short rows") << QByteArray("email,fullName\rx@y.in,  \r,Kiran\r\r") << QString()
                                                     << QStringList{"Kiran"} << QList<bool>{false};
    // With the same header twice, the later column overwrites the earlier one.
    QTest::newRow("rightmost column wins") << QByteArray("fullName,fullName\nLeft,Right\n") << QString()
                                           << QStringList{"Right"} << QList<bool>{false};
}

// The create bodies a file gives: names untrimmed, the defaults, no fields the file lacks.
void TestParties::importPlan()
{
    QFETCH(QByteArray, file);
    QFETCH(QString, error);
    QFETCH(QStringList, names);
    QFETCH(QList<bool>, tds);
    const parties::ImportPlan plan = parties::planImport(file, QStringLiteral("vendor"));
    QCOMPARE(plan.error, error);
    // Also covers the refused file, which must give no bodies; the loop below then has nothing to
    // check.
    QCOMPARE(plan.bodies.size(), names.size());
    for (int i = 0; i < names.size(); ++i) {
        const QJsonObject& body = plan.bodies.at(i);
        QCOMPARE(body.value("fullName").toString(), names.at(i));
        QCOMPARE(body.value("tdsEnabled").toBool(), tds.at(i));
        QCOMPARE(body.value("partyType").toString(), QStringLiteral("vendor"));
        QCOMPARE(body.value("phoneCountryCode").toString(), QStringLiteral("+91"));
        QCOMPARE(body.value("openingBalanceType").toString(), QStringLiteral("debit"));
        // Compared as a JSON value, so a text "0" would not pass for the number.
        QCOMPARE(body.value("openingBalanceAmount"), QJsonValue(0));
        QVERIFY(!body.contains("gstin"));
    }
}

// Five customers and a vendor: four rows a page, counts, pager limits, search, and the other key.
void TestParties::listAndPager()
{
    // Created in this order and listed newest first, so page 1 runs Esha, Deepak, Chetan, Bharat,
    // and Asha is alone on page 2. Vikram is a vendor and must not be counted with the five.
    addParties({party("Asha Traders"), party("Bharat Stores"), party("Chetan Agencies"), party("Deepak Mills"),
                party("Esha Foods"), party("Vikram Supplies", "vendor")});
    auto screen = openScreen(QStringLiteral("customers"));
    QVERIFY(screen);
    QTRY_COMPARE(screen->rows().size(), 4);
    QCOMPARE(screen->total(), 5);
    QCOMPARE(screen->tabs().at(0)->text(), QStringLiteral("All Customers 5"));
    QCOMPARE(screen->summaryLabel()->text(), QStringLiteral("Customers 5"));
    QCOMPARE(screen->pagerLabel()->text(), QStringLiteral("1 / 2"));
    QVERIFY(!screen->previousButton()->isEnabled());
    QVERIFY(screen->nextButton()->isEnabled());
    RecordTable* table = screen->table();
    // The avatar is painted by the cell's delegate and is no widget of its own, so its letters and
    // colour are read from the model data.
    const auto avatar = [table](int row) { return table->cellData(row, CustomerDashboard::NameColumn, LinesDelegate::BadgeRole).value<CellBadge>(); };
    QCOMPARE(avatar(0).text, QStringLiteral("EF")); // newest first
    QCOMPARE(table->cellText(0, CustomerDashboard::ContactColumn), QStringLiteral("+91 98450 12345"));
    QCOMPARE(table->cellText(0, CustomerDashboard::BalanceColumn), QStringLiteral("₹1,500.50"));

    screen->nextButton()->click();
    QTRY_COMPARE(screen->rows().size(), 1);
    QCOMPARE(screen->pagerLabel()->text(), QStringLiteral("2 / 2"));
    QVERIFY(!screen->nextButton()->isEnabled());
    // Asha is fifth in the whole list but first on this page, and she has the first colour: the
    // position is counted within the page.
    QCOMPARE(avatar(0).ground, QColor("#f7d278"));

    QTest::keyClicks(screen->searchField(), QStringLiteral("deep"));
    QTRY_COMPARE(screen->total(), 1);
    // The search began on page 2. With one match there is no second page, so the screen has to go
    // back to the first.
    QCOMPARE(screen->page(), 1);
    QCOMPARE(screen->rows().at(0).fullName, QStringLiteral("Deepak Mills"));
    // The search is emptied before the switch below, so the vendors are counted without a filter.
    screen->searchField()->clear();
    QTRY_COMPARE(screen->total(), 5);

    screen->setActiveScreen(QStringLiteral("vendors"));
    QTRY_COMPARE(screen->total(), 1);
    QCOMPARE(screen->createButton()->text(), QStringLiteral("+ New Vendor"));
    QCOMPARE(screen->tabs().at(0)->text(), QStringLiteral("All Vendors 1"));
    QCOMPARE(screen->errorText(), QString());
}

// The drawer creates with the screen's type (samples only as placeholders), shows a refusal inside
// itself, and edits with the untouched amount sent back as it was.
void TestParties::createAndEdit()
{
    auto screen = openScreen(QStringLiteral("vendors"));
    QVERIFY(screen);
    QTRY_VERIFY(!screen->isLoading());
    screen->createButton()->click();
    QVERIFY(screen->drawer()->isOpen());
    PartyForm* form = screen->form();
    // The sample is a placeholder and the text is empty; a sample put in as text would be saved as
    // this vendor's own GSTIN.
    QCOMPARE(form->field("gstin")->text(), QString());
    QCOMPARE(form->field("gstin")->placeholderText(), QStringLiteral("29AABCT1332L000"));
    QCOMPARE(form->field("email")->text(), QString());
    QCOMPARE(form->field("fullName")->placeholderText(), QStringLiteral("Vendor name"));
    // Debit is the choice a new party starts with. The hint says what the side means for a vendor
    // and turns round when credit is chosen.
    QCOMPARE(form->balanceHint()->text(), QStringLiteral("You pay vendor"));
    form->creditChoice()->click();
    QCOMPARE(form->balanceHint()->text(), QStringLiteral("Vendor owes you"));
    QCOMPARE(form->field("openingBalanceAmount")->placeholderText(), QStringLiteral("Enter Credit Amount"));

    // Saving without a name gets the refusal. The drawer must stay open with the message in it,
    // because the form is then filled in and saved from the same place.
    screen->drawer()->footSaveButton()->click(); // no name
    QTRY_VERIFY(!screen->isSaving());
    QVERIFY(screen->drawer()->isOpen());
    QCOMPARE(screen->drawer()->errorText(), QStringLiteral("Vendor name is required.")); // the vendor's own word
    grabToPng(screen.get(), QStringLiteral("vendors-drawer-refused-1280x800"));
    screen->resize(1024, 640);
    grabToPng(screen.get(), QStringLiteral("vendors-drawer-refused-1024x640"));

    // The trailing space is deliberate: the stored name is compared with it further down.
    QTest::keyClicks(form->field("fullName"), QStringLiteral("Mehta Paper Co "));
    QTest::keyClicks(form->field("openingBalanceAmount"), QStringLiteral("250.75"));
    form->tdsSwitch()->click();
    QCOMPARE(form->tdsSwitch()->text(), QStringLiteral("Yes"));
    form->billingAddress()->setPlainText(QStringLiteral("4 Ring Rd\nSurat"));
    screen->drawer()->footSaveButton()->click();
    // Closing follows a successful save, so the service can be read from here on.
    QTRY_VERIFY(!screen->drawer()->isOpen());
    QTRY_COMPARE(screen->rows().size(), 1);
    QJsonObject stored = listed("vendor").at(0).toObject();
    QCOMPARE(stored.value("fullName").toString(), QStringLiteral("Mehta Paper Co ")); // untrimmed
    QCOMPARE(stored.value("gstin").toString(), QString());
    QCOMPARE(stored.value("email").toString(), QString());
    QCOMPARE(stored.value("openingBalanceType").toString(), QStringLiteral("credit"));
    QCOMPARE(stored.value("openingBalanceAmount").toDouble(), 250.75);
    QCOMPARE(stored.value("tdsEnabled").toBool(), true);
    QCOMPARE(stored.value("billingAddress").toString(), QStringLiteral("4 Ring Rd\nSurat"));

    // Opens the row's menu through the action painted in the table, as a user would.
    QVERIFY(clickAction(screen->table(), 0, QStringLiteral("menu")));
    QVERIFY(screen->rowMenu()->isVisible());
    screen->menuEditButton()->click();
    QVERIFY(!screen->rowMenu()->isVisible());
    // The screen remembers which party is being edited; that id is what separates this save from a
    // create. It is cleared again once the drawer has closed.
    QCOMPARE(screen->editingId(), stored.value("id").toInteger());
    // The form is the same object that made the vendor, so these checks also show that it was
    // filled from the row that was picked.
    QCOMPARE(form->field("openingBalanceAmount")->text(), QStringLiteral("250.75"));
    QVERIFY(form->creditChoice()->isChecked());
    form->field("phone")->setText(QStringLiteral("99000 11111"));
    // A typed GSTIN names the party's State, which is stored for the place of supply.
    QCOMPARE(form->stateBox()->currentData().toString(), QString());
    // The first two characters, 24, pick Gujarat in a box that was empty until then.
    QTest::keyClicks(form->field("gstin"), QStringLiteral("24AAACA1234B1ZO"));
    QCOMPARE(form->stateBox()->currentText(), QStringLiteral("24-Gujarat"));
    screen->drawer()->footSaveButton()->click();
    QTRY_VERIFY(!screen->drawer()->isOpen());
    QVERIFY(!screen->editingId());
    // While the list reloads the table can be without rows, and cell 0 must not be read then. The
    // row count is tested on each try, and an empty text keeps the wait going.
    QTRY_COMPARE(screen->table()->model()->rowCount() > 0 ? screen->table()->cellText(0, CustomerDashboard::ContactColumn) : QString(),
                 QStringLiteral("+91 99000 11111"));
    stored = listed("vendor").at(0).toObject();
    QCOMPARE(stored.value("openingBalanceAmount").toDouble(), 250.75);
    QCOMPARE(stored.value("stateCode").toString(), QStringLiteral("24"));
    // Still one vendor: the edit changed the party and did not add a second.
    QCOMPARE(listed("vendor").size(), 1);
}

// "No" leaves the party; "Yes" deletes it, and the only row of page 2 brings back page 1.
void TestParties::deleteWithConfirmation()
{
    // Asha is created first and so listed last, which puts her alone on page 2 with four to a
    // page.
    addParties({party("Asha"), party("Bharat"), party("Chetan"), party("Deepak"), party("Esha")});
    auto screen = openScreen(QStringLiteral("customers"));
    QVERIFY(screen);
    QTRY_COMPARE(screen->totalPages(), 2);
    screen->nextButton()->click();
    QTRY_COMPARE(screen->rows().size(), 1);
    QVERIFY(clickAction(screen->table(), 0, QStringLiteral("menu")));
    screen->menuDeleteButton()->click();
    // The pointer turns null when the dialog is deleted, so the test can wait for it to be gone
    // after either answer without touching a dead object.
    QPointer<ConfirmDialog> dialog = screen->findChild<ConfirmDialog*>();
    QVERIFY(dialog);
    QCOMPARE(dialog->question(), QStringLiteral("Delete \"Asha\"?"));
    dialog->noButton()->click();
    QTRY_VERIFY(!dialog);
    QCOMPARE(listed("customer").size(), 5);

    // "No" leaves the row's menu open, so its delete button can be pressed again without another
    // click in the table.
    screen->menuDeleteButton()->click();
    dialog = screen->findChild<ConfirmDialog*>();
    QVERIFY(dialog);
    dialog->yesButton()->click();
    // Read straight after the click, before the event loop runs and an answer can arrive. The
    // disabled button keeps a second delete from being sent meanwhile.
    QCOMPARE(screen->menuDeleteButton()->text(), QStringLiteral("Deleting..."));
    QVERIFY(!screen->menuDeleteButton()->isEnabled());
    // With its one row deleted, page 2 no longer exists; staying there would show an empty list
    // while four customers remain.
    QTRY_COMPARE(screen->page(), 1);
    QTRY_COMPARE(screen->rows().size(), 4);
    QCOMPARE(screen->total(), 4);
    QVERIFY(!screen->rowMenu()->isVisible());
    QCOMPARE(listed("customer").size(), 4);
}

// The export's bytes, then the same file imported on the vendors screen makes the same parties
// as vendors.
void TestParties::exportThenImportIntoVendors()
{
    // 52 plain parties and one awkward one make 53, more than the 50 that fit in one request of
    // listed(). The numbers are padded to two digits, from 00 to 51.
    QList<QJsonObject> many;
    for (int i = 0; i < 52; ++i)
        many << party(QStringLiteral("Party %1").arg(i, 2, 10, QLatin1Char('0')));
    QJsonObject odd = party(QStringLiteral("Rao, \"Sons\""));
    // A CR LF inside the address, the same pair that ends the file's rows, so the import must tell
    // the two apart by the quotes.
    odd.insert("billingAddress", "1 MG Rd\r\nPune");
    odd.insert("tdsEnabled", true);
    many << odd;
    addParties(many);
    auto screen = openScreen(QStringLiteral("customers"));
    QVERIFY(screen);
    QTRY_COMPARE(screen->total(), 53);
    QTemporaryDir dir;
    QString proposed;
    QString file = dir.filePath(QStringLiteral("out.csv"));
    // Stand in for the file dialogs, which would block the test. They capture by reference, so the
    // name the screen proposes can be checked later and both directions use the same path.
    screen->setFileChoosers([&](QWidget*, const QString& p) { proposed = p; return file; }, [&](QWidget*) { return file; });
    screen->exportButton()->click();
    QVERIFY(screen->isWorking());
    QCOMPARE(screen->importButton()->text(), QStringLiteral("Working..."));
    screen->setActiveScreen(QStringLiteral("vendors")); // the export keeps the type it started with
    // The file is complete once the screen is no longer working; reading it sooner could give a
    // part of it.
    QTRY_VERIFY(!screen->isWorking());
    QCOMPARE(screen->errorText(), QString());
    QCOMPARE(screen->infoText(), QStringLiteral("Exported 53 customers."));
    // The date in the name is the UTC day, so the expected name is built from UTC as well; local
    // time would differ for some hours of the day.
    QVERIFY(proposed.endsWith(QStringLiteral("customers-") + QDateTime::currentDateTimeUtc().date().toString("yyyy-MM-dd") + ".csv"));
    const QByteArray bytes = readFile(file);
    QVERIFY(bytes.startsWith("fullName,email,"));
    QVERIFY(!bytes.endsWith("\n"));
    // A header and 53 rows make 54 lines with 53 breaks between them, as the last line has none.
    QCOMPARE(bytes.count("\r\n"), 53 + 1); // 53 line ends, one more inside the quoted address
    QVERIFY(bytes.contains("\r\n\"Rao, \"\"Sons\"\"\",,+91,98450 12345,,\"1 MG Rd\r\nPune\",,debit,1500.5,true,"));

    screen->setActiveScreen(QStringLiteral("vendors"));
    // Nothing may have been created as a vendor by the export, so the count after the import is
    // the import's alone.
    QTRY_COMPARE(screen->total(), 0);
    screen->importButton()->click();
    QTRY_VERIFY(!screen->isWorking());
    QCOMPARE(screen->errorText(), QString());
    QCOMPARE(screen->infoText(), QStringLiteral("Imported 53 vendors."));
    QTRY_COMPARE(screen->total(), 53);
    const QJsonArray vendors = listed("vendor");
    // 50 is the most that listed() returns; the full 53 is checked on the screen's own total
    // above.
    QCOMPARE(vendors.size(), 50);
    QCOMPARE(listed("customer").size(), 50);
    // Found by search, so the check doesn't depend on the party being among the first 50.
    const QJsonObject rao = m_api->get(QStringLiteral("/api/customers?q=Sons&type=vendor"), m_account.token)
                                .object().value("customers").toArray().at(0).toObject();
    QCOMPARE(rao.value("fullName").toString(), QStringLiteral("Rao, \"Sons\""));
    QCOMPARE(rao.value("billingAddress").toString(), QStringLiteral("1 MG Rd\r\nPune"));
    QCOMPARE(rao.value("tdsEnabled").toBool(), true);
    QCOMPARE(rao.value("openingBalanceAmount").toDouble(), 1500.5);
}

// A refused row stops the import, keeps the rows before it, says which row and how many were
// created, shows them, and offers the same file again without the rows already stored.
void TestParties::importFailureSaysHowMany()
{
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("in.csv"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // Four rows, the third with a name of 300 letters where 200 are allowed. Deepak after it must
    // not be created, since the import stops at the refusal.
    out.write("fullName\r\nAsha\r\nBharat\r\n" + QByteArray(300, 'x') + "\r\nDeepak\r\n");
    out.close();
    auto screen = openScreen(QStringLiteral("customers"));
    QVERIFY(screen);
    QTRY_VERIFY(!screen->isLoading());
    screen->setFileChoosers({}, [&](QWidget*) { return file; });
    screen->importButton()->click();
    // Read before the event loop runs, so no row has been answered yet. The 4 is the number of
    // rows with a name, without the header.
    QVERIFY(screen->infoText().startsWith(QStringLiteral("Importing 0 / 4")));
    QTRY_VERIFY(!screen->isWorking());
    QTRY_VERIFY(!screen->isLoading());
    // Rows are counted from the first one below the header: Asha is 1, Bharat 2, the long name 3.
    QCOMPARE(screen->errorText(), QStringLiteral("Row 3: Name must be at most 200 characters. 2 customers were created."));
    QCOMPARE(screen->infoText(), QString());
    QVERIFY(screen->importButton()->isEnabled());
    QCOMPARE(listed("customer").size(), 2);
    QCOMPARE(screen->total(), 2); // the list shows what was created
    QVERIFY(screen->skipImportedButton()->isVisible());

    // Again, unchanged: the stored rows are skipped and the same row stops it.
    screen->skipImportedButton()->click();
    QTRY_VERIFY(!screen->isWorking());
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(screen->errorText(),
             QStringLiteral("Row 3: Name must be at most 200 characters. 0 customers were created. 2 rows already imported were skipped."));
    // The file corrected (and a second "Asha" of another phone, who is someone else): the rest goes in.
    QVERIFY(out.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // Asha and Bharat are stored and skipped. Chitra and Deepak are new, and "asha " has a phone
    // the stored Asha lacks, so three are created: 2 + 3 = 5 customers.
    out.write("fullName,phone\r\nAsha\r\nBharat\r\nChitra\r\nDeepak\r\nasha ,98450 12345\r\n");
    out.close();
    screen->skipImportedButton()->click();
    QTRY_VERIFY(!screen->isWorking());
    QCOMPARE(screen->errorText(), QString());
    QCOMPARE(screen->infoText(), QStringLiteral("Imported 3 customers. 2 rows already imported were skipped."));
    // With the file all the way in there is nothing left to resume, so the offer is withdrawn.
    QVERIFY(!screen->skipImportedButton()->isVisible());
    QCOMPARE(listed("customer").size(), 5);
}

// A list that could not be fetched says why, counts nothing and leaves nothing busy.
void TestParties::failedLoadIsNotEmpty()
{
    ServiceClient dead(QUrl(QStringLiteral("http://127.0.0.1:1")), m_session->tokens());
    auto screen = openScreen(QStringLiteral("customers"), QSize(1024, 640));
    QVERIFY(screen);
    QTRY_VERIFY(!screen->isLoading());
    QVERIFY(!screen->errorText().isEmpty());
    QCOMPARE(screen->rows().size(), 0);
    // The pager never goes below one page, even without rows, so it doesn't read "1 / 0".
    QCOMPARE(screen->pagerLabel()->text(), QStringLiteral("1 / 1"));
    QCOMPARE(screen->summaryLabel()->text(), QStringLiteral("Customers –")); // unknown, not 0
    QTemporaryDir dir;
    screen->setFileChoosers([&](QWidget*, const QString&) { return dir.filePath("x.csv"); }, {});
    screen->exportButton()->click();
    QTRY_VERIFY(!screen->isWorking());
    QVERIFY(!screen->errorText().isEmpty());
    // A failed export must leave no file at the chosen path: an empty or partial one could be
    // taken for a real list later.
    QVERIFY(!QFile::exists(dir.filePath("x.csv")));
}

// The row's name goes into the test's output; the pictures' file names are built from the size
// itself.
void TestParties::pictures_data()
{
    QTest::addColumn<QSize>("window");
    QTest::newRow("1280x800") << QSize(1280, 800);
    QTest::newRow("1024x640") << QSize(1024, 640);
}

void TestParties::pictures()
{
    QFETCH(QSize, window);
    QJsonObject first = party("Green Leaf Traders");
    first.insert("phone", "98450 12345");
    const QString longName = QStringLiteral("Sri Lakshmi Venkateshwara Textiles and Handloom Weavers Co-operative Society Limited");
    // Listed newest first, so the row numbers below are Ganesh 0, Kiran 1, the long name 2 and
    // Green Leaf 3.
    addParties({first, party(longName), party("Kiran Mehra"), party("Ganesh")});
    auto screen = openScreen(QStringLiteral("customers"), window);
    QVERIFY(screen);
    QTRY_COMPARE(screen->rows().size(), 4);
    QTest::qWait(100);
    // A name longer than its room ends in "…" and shows whole in its tooltip; a short one is whole.
    RecordTable* table = screen->table();
    QCOMPARE(table->cellText(2, CustomerDashboard::NameColumn), longName);
    // cellText() is the whole value and shownText() what fits in the column at this width;
    // comparing them shows where the name was cut.
    const QString cut = table->shownText(2, CustomerDashboard::NameColumn);
    QVERIFY2(cut != longName && cut.endsWith(QChar(0x2026)), qPrintable(cut));
    QCOMPARE(table->cellData(2, CustomerDashboard::NameColumn, Qt::ToolTipRole).toString(), longName);
    QCOMPARE(table->shownText(0, CustomerDashboard::NameColumn), table->cellText(0, CustomerDashboard::NameColumn));
    const QString size = QStringLiteral("%1x%2").arg(window.width()).arg(window.height());
    // An empty result means no picture was saved, and that fails the test.
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("parties-list-") + size).isEmpty());
    QVERIFY(clickAction(table, 1, QStringLiteral("menu")));
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("parties-menu-") + size).isEmpty());
    QTest::mouseClick(screen->summaryLabel(), Qt::LeftButton); // outside the list card: stays open
    QVERIFY(screen->rowMenu()->isVisible());
    // A click on another cell of the table closes the menu, unlike the click on the summary label.
    clickCell(table, 3, CustomerDashboard::NameColumn);
    QVERIFY(!screen->rowMenu()->isVisible());
    QVERIFY(clickAction(table, 3, QStringLiteral("menu"))); // the last row's menu opens upwards, inside the card
    QVERIFY(screen->rowMenu()->isVisible());
    // Both rectangles are in the coordinates of the menu's parent, so a menu hanging out over the
    // bottom edge, where it would be cut off, fails here.
    QVERIFY(QRect(QPoint(), screen->rowMenu()->parentWidget()->size()).contains(screen->rowMenu()->geometry()));
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("parties-menu-last-") + size).isEmpty());
    // The second click on the same row's action closes its menu.
    QVERIFY(clickAction(table, 3, QStringLiteral("menu")));
    QVERIFY(!screen->rowMenu()->isVisible());
    screen->createButton()->click();
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("parties-drawer-") + size).isEmpty());
    // The credit limit lies further down the form, so it has to be scrolled into view for the
    // second picture of the drawer.
    revealWidgetNow(screen->form()->field("creditLimit"));
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("parties-drawer-lower-") + size).isEmpty());
}

// Runs the slots in the order they are declared, with init() and cleanup() around each data row as
// well, so both picture sizes start from an empty account.
QTEST_MAIN(TestParties)
#include "tst_parties.moc"
