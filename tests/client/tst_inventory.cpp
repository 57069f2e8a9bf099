// The four inventory screens against the real service, over one small shop: five items (one low,
// one out of stock, one unsold), a purchase, four bills at set hours of today and a movement whose
// product name is gone. Dashboard cards and lists, the ledger's reason buttons and search, report
// switching and periods, peak-hours order, a failed reload. Saves pictures at 1280x800 and 1024x640.
#include "common/Branding.h"
#include "common/Card.h"
#include "common/MetricCard.h"
#include "common/RecordTable.h"
#include "db/Database.h"
#include "format/Format.h"
#include "inventory/BarcodeAnalytics.h"
#include "inventory/InventoryDashboard.h"
#include "inventory/InventoryReports.h"
#include "inventory/InventoryWidgets.h"
#include "inventory/StockLedger.h"
#include "rules/MenuKeys.h"
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/Screens.h"
#include "common/Pager.h"
#include "support/SignedInSession.h"
#include "support/TestService.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimeZone>

#include <memory>

using namespace qv;
using namespace qv::test;
using inventory::FigureGrid;

namespace {

// The shop's business time zone. The seeded bill times and the expected "today" are worked out in
// it, so the hours and the busiest day don't depend on the zone of the machine that runs the test.
const QTimeZone kZone("Asia/Kolkata");

// Builds the body of a POST to /api/items. The stock given here is the opening quantity, so the
// figures expected later are this amount plus purchases less sales: the rice opens at 40, gains 10
// and loses 3, leaving 47.
QJsonObject item(const QString& name, const QString& barcode, double stock, double cost, double price, const QJsonValue& reorder = {})
{
    QJsonObject i{{"productName", name}, {"barcode", barcode}, {"openingQuantity", stock}, {"purchasePrice", cost}, {"sellingPrice", price}};
    if (!reorder.isUndefined())
        i.insert("reorderLevel", reorder);
    return i;
}

// Wraps lines from line() as a paid invoice without tax, so a bill's total is simply the sum of
// quantity × rate. The day goes in as an ISO date only; seed() sets the hour afterwards in the
// database.
QJsonObject bill(const QString& number, const QDate& day, const QJsonArray& lines)
{
    return {{"payload", QJsonObject{{"documentType", "invoice"},
                                    {"invoice", QJsonObject{{"number", number}, {"status", "Paid"}, {"issueDate", day.toString(Qt::ISODate)}}},
                                    {"payment", QJsonObject{{"taxRate", 0}}},
                                    {"items", lines}}}};
}

// One sold line. Name and barcode must match those given to item() for the expected figures to
// hold, since the line carries no product id.
QJsonObject line(const QString& name, const QString& barcode, double quantity, double rate)
{
    return {{"productName", name}, {"barcode", barcode}, {"quantity", quantity}, {"rate", rate}};
}

// The texts of a table's column, top to bottom.
QStringList column(RecordTable* table, int c)
{
    // Reads through the proxy, not the source model, so the result has the rows left by the
    // current filter, in the order shown.
    QStringList out;
    for (int r = 0; r < table->proxy()->rowCount(); ++r)
        out << table->proxy()->index(r, c).data().toString();
    return out;
}

// The cards' texts in grid order, already formatted. Comparing the whole list checks number, order
// and rupee format in one go.
QStringList values(FigureGrid* grid)
{
    QStringList out;
    for (MetricCard* card : grid->cards())
        out << card->value();
    return out;
}

// Button captions in the order the screen returns them. The ledger tests click reason buttons by
// index, so this order is checked before the indexes are used.
QStringList texts(const QList<QPushButton*>& buttons)
{
    QStringList out;
    for (QPushButton* b : buttons)
        out << b->text();
    return out;
}

} // namespace

// Qt Test runs the private slots in the order they are declared, with init() and cleanup() around
// each test and around each data row. The seeded account is shared by the whole run, so a test
// that adds rows to it has to take them out again.
class TestInventory : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void dashboard();
    void ledgerReasonsAndSearch();
    void ledgerPages();
    void reports();
    void analytics();
    // Supplies the rows for pictures(). Qt Test pairs the two by the _data suffix and doesn't run
    // this one as a test of its own.
    void pictures_data();
    void pictures();
    void emptyShop();
    void failedReload(); // last: stops the service

private:
    // Not a slot, like seed(), so Qt Test doesn't take it for a test.
    template <typename Screen>
    std::unique_ptr<Screen> open(const QString& key, QSize size = QSize(1280, 800));
    void seed();

    TestService m_svc;
    std::unique_ptr<ApiClient> m_api;
    // The seeded shop. Its token signs in each test's session, and its id limits the direct SQL to
    // this shop's rows.
    Account m_account;
    // Made anew for each test. Screens are built on its auth object, so they are kept as locals of
    // the test and are gone before cleanup() drops the session.
    std::unique_ptr<SignedInSession> m_session;
};

// Runs once before the tests. The order counts: the service must be up before the account can be
// registered, and seed() needs the account's token and id.
void TestInventory::initTestCase()
{
    applyInterfaceResources(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
    m_account = registerAccount(*m_api, QStringLiteral("inventory-screens"));
    QVERIFY2(m_account.ok(), qPrintable(m_account.error));
    saveMenus(m_svc, m_account, menus::allKeys()); // analytics is granted by name only
    seed();
}

// Sends the items, the purchase and the bills through the API, so that the service writes the
// stock movements itself, and then changes by SQL only what the tests need set by hand: the bills'
// hours and one missing name.
void TestInventory::seed()
{
    const QList<QJsonObject> items{item("Basmati Rice 5kg", "8901001", 40, 300, 350, 10), item("Toor Dal 1kg", "8901002", 6, 110, 140, 8),
                                   item("Sugar 1kg", "8901003", 0, 40, 48), item("Desi Ghee 500ml", "8901004", 12, 280, 330),
                                   item("Assam Tea 250g", "8904567", 30, 90, 120)};
    // The ids given by the service, in the order of items. The purchase needs that of the rice,
    // ids[0].
    QList<qint64> ids;
    for (const QJsonObject& i : items) {
        const Reply r = m_api->post(QStringLiteral("/api/items"), i, m_account.token);
        QVERIFY2(r.status == 201, qPrintable(r.describe()));
        ids << r.object().value("item").toObject().value("id").toInteger();
    }
    // Ten bags at 300 make the ₹3,000 of purchases expected later. It is sent after the openings
    // and before the bills, which gives the ledger its order of reasons.
    const Reply bought = m_api->post(
        QStringLiteral("/api/purchases"),
        {{"supplierName", "Sharma Traders"}, {"status", "received"}, {"amountPaid", 0},
         {"items", QJsonArray{QJsonObject{{"productId", ids[0]}, {"productName", "Basmati Rice 5kg"}, {"quantity", 10}, {"purchasePrice", 300}}}}},
        m_account.token);
    QVERIFY2(bought.status == 201, qPrintable(bought.describe()));

    // Bills of today, created at 9:10, 13:00, 18:05 and 18:40 business time.
    const QList<std::tuple<QString, QJsonArray, QTime>> bills{
        {"INV-1", {line("Basmati Rice 5kg", "8901001", 2, 350)}, QTime(9, 10)},
        {"INV-2", {line("Basmati Rice 5kg", "8901001", 1, 350), line("Assam Tea 250g", "8904567", 3, 120)}, QTime(13, 0)},
        {"INV-3", {line("Assam Tea 250g", "8904567", 2, 120)}, QTime(18, 5)},
        {"INV-4", {line("Toor Dal 1kg", "8901002", 1, 140)}, QTime(18, 40)},
    };
    // Taken in the business zone, as the UTC date can still be yesterday there: 20:00 UTC is 01:30
    // of the next day in Kolkata.
    const QDate today = QDateTime::currentDateTimeUtc().toTimeZone(kZone).date();
    const auto db = m_svc.openDatabase();
    server::db::Sql sql(*db);
    // The bills are sent in the order of the list, so the sale of INV-4 is the newest movement,
    // which ledgerReasonsAndSearch() relies on for its first row.
    for (const auto& [number, lines, at] : bills) {
        const Reply r = m_api->put(QStringLiteral("/api/invoices/") + number, bill(number, today, lines), m_account.token);
        QVERIFY2(r.status == 200 || r.status == 201, qPrintable(r.describe()));
        // The column holds milliseconds since the epoch, so the business hour is turned into an
        // instant first: 9:10 in Kolkata is stored as 3:40 UTC.
        const qint64 ms = QDateTime(today, at, kZone).toMSecsSinceEpoch();
        // Without this the bills would all carry the moment of seeding and fall into one peak hour
        // or two. Only the invoices change; the stock movements keep the times and the order in
        // which the service wrote them.
        sql.exec(QStringLiteral("UPDATE invoices SET created_at = ? WHERE account_id = ? AND invoice_number = ?"), {ms, m_account.id, number});
    }
    // A movement of a product whose name is no longer known: only its barcode is left.
    sql.exec(QStringLiteral("UPDATE stock_movements SET product_name = '' WHERE account_id = ? AND reference = 'INV-3'"), {m_account.id});
}

// A fresh sign-in for each test, so no session state passes from one to the next. If it fails
// here, Qt Test skips the test itself.
void TestInventory::init()
{
    m_session = std::make_unique<SignedInSession>(m_svc.baseUrl(), m_account.token);
    QVERIFY(m_session->waitSignedIn());
}

void TestInventory::cleanup() { m_session.reset(); }

// Shows a screen of the current session under its menu key and waits until the window is exposed,
// since the visibility checks and pictures need a window that is really shown. Returns null if
// that doesn't happen; the caller owns the screen.
template <typename Screen>
std::unique_ptr<Screen> TestInventory::open(const QString& key, QSize size)
{
    auto screen = std::make_unique<Screen>(m_session->auth());
    screen->setActiveScreen(key);
    screen->resize(size);
    screen->show();
    if (!QTest::qWaitForWindowExposed(screen.get()))
        return nullptr;
    return screen;
}

// Seven figures by hand: stock at cost 47×300 + 5×110 + 12×280 + 25×90; today's four bills and their
// cost; the purchase. Top sellers most sold first, the unsold ghee as dead stock.
void TestInventory::dashboard()
{
    auto screen = open<InventoryDashboard>(QStringLiteral("inventory-dashboard"));
    QVERIFY(screen);
    QVERIFY(!screen->refreshButton()->isEnabled());
    QVERIFY(screen->loadingLabel()->isVisible());
    QTRY_VERIFY(screen->answer().has_value());
    QVERIFY(screen->refreshButton()->isEnabled());
    QVERIFY(!screen->loadingLabel()->isVisible());
    QVERIFY(screen->content()->isVisible());
    // The two 1s are different products: the dal, down to 5 against a reorder level of 8, and the
    // sugar at 0. The ₹330 is sales of 1,790 less the cost of the goods sold, 3×300 + 5×90 + 1×110
    // = 1,460.
    QCOMPARE(values(screen->figures()),
             (QStringList{"5", QStringLiteral("₹20,260"), "1", "1", QStringLiteral("₹1,790"), QStringLiteral("₹330"), QStringLiteral("₹3,000")}));
    QCOMPARE(screen->figures()->cards().at(2)->tone(), MetricCard::Tone::Amber);
    // Ranked by quantity, not by money: tea sold 3+2 = 5, rice 2+1 = 3, dal 1, although the rice
    // brought in more than the tea.
    QCOMPARE(column(screen->topTable(), 0), (QStringList{"Assam Tea 250g", "Basmati Rice 5kg", "Toor Dal 1kg"}));
    QCOMPARE(column(screen->topTable(), 1), (QStringList{"5", "3", "1"}));
    QVERIFY(!screen->topEmptyLabel()->isVisible());
    // The sugar had no sales either, but it opened with a stock of 0 and isn't expected in this
    // list.
    QCOMPARE(column(screen->deadTable(), 0), QStringList{"Desi Ghee 500ml"});
    QVERIFY(screen->deadCard()->findChild<QLabel*>()->text().contains("(no sales in 30 days)"));

    // A refresh hides the figures until its answer is in.
    QTest::mouseClick(screen->refreshButton(), Qt::LeftButton);
    // Checked straight after the click, before the event loop runs again and can deliver the
    // answer.
    QVERIFY(!screen->refreshButton()->isEnabled());
    QVERIFY(!screen->content()->isVisible());
    QTRY_VERIFY(screen->content()->isVisible());
}

// Reasons by latest use (sales, then the purchase, then openings); a reason and a search narrow the
// rows held at once and then over all movements on the service; part of a barcode finds the movement
// whose name is gone.
void TestInventory::ledgerReasonsAndSearch()
{
    auto screen = open<StockLedger>(QStringLiteral("stock-ledger"));
    QVERIFY(screen);
    QCOMPARE(screen->placeholderLabel()->text(), QStringLiteral("Loading..."));
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(texts(screen->reasonButtons()), (QStringList{"All", "Sale", "Purchase", "Opening"}));
    QCOMPARE(screen->reasonButtons().first()->property("active").toBool(), true);
    RecordTable* table = screen->table();
    // With no reason and no search set, the proxy must let through each movement held.
    QCOMPARE(table->proxy()->rowCount(), screen->movements().size());
    // Newest first: the dal of INV-4 left last.
    QCOMPARE(table->proxy()->index(0, StockLedger::ProductColumn).data().toString(), QStringLiteral("Toor Dal 1kg"));
    QCOMPARE(table->proxy()->index(0, StockLedger::ReasonColumn).data().toString(), QStringLiteral("Sale"));
    QCOMPARE(table->proxy()->index(0, StockLedger::ReferenceColumn).data().toString(), QStringLiteral("INV-4"));
    QCOMPARE(table->proxy()->index(0, StockLedger::ChangeColumn).data().toString(), QStringLiteral("-1"));
    QCOMPARE(table->proxy()->index(0, StockLedger::ChangeColumn).data(Qt::ForegroundRole).value<QColor>().name(), QStringLiteral("#dc2626"));
    QVERIFY(table->proxy()->index(0, StockLedger::DateColumn).data().toString().contains(QDate::currentDate().toString("d/M/yyyy")));

    // Index 2 is Purchase, as checked above. The button shows a label, while reason() gives the
    // lower-case key.
    QTest::mouseClick(screen->reasonButtons().at(2), Qt::LeftButton);
    QCOMPARE(screen->reason(), std::optional<QString>("purchase"));
    QVERIFY(screen->reasonButtons().at(2)->property("active").toBool());
    QVERIFY(!screen->reasonButtons().first()->property("active").toBool());
    // The first pass sees the held rows, narrowed at once. The wait at its end lets the service's
    // answer in, and the second pass checks that the answer shows the same row.
    for (int answered = 0; answered < 2; ++answered) { // the rows held, then the service's answer
        QCOMPARE(column(table, StockLedger::ReferenceColumn).size(), 1);
        QCOMPARE(column(table, StockLedger::ChangeColumn), QStringList{"+10"});
        QCOMPARE(table->proxy()->index(0, StockLedger::ChangeColumn).data(Qt::ForegroundRole).value<QColor>().name(), QStringLiteral("#16a34a"));
        QTRY_VERIFY(!screen->isLoading());
    }

    // Back to all reasons, so the search starts from the full list. The wait matters: the check
    // after typing expects no request under way, and this one would still be running.
    QTest::mouseClick(screen->reasonButtons().first(), Qt::LeftButton);
    QTRY_VERIFY(!screen->isLoading());
    // The leading space is typed on purpose: no barcode contains it, so the tea's 8904567 is found
    // only if the space is ignored.
    QTest::keyClicks(screen->searchField(), QStringLiteral(" 4567"));
    QVERIFY(!screen->isLoading()); // typing waits for a rest before asking
    for (int answered = 0; answered < 2; ++answered) {
        QCOMPARE(column(table, StockLedger::ReferenceColumn).first(), QStringLiteral("INV-3"));
        // seed() blanked the name on the movement of INV-3, so the product column falls back to
        // the barcode.
        QCOMPARE(column(table, StockLedger::ProductColumn).first(), QStringLiteral("8904567"));
        QCOMPARE(column(table, StockLedger::ProductColumn).size(), 3); // INV-3, INV-2 and the opening
        // Waiting for isLoading() to turn false would prove nothing here, as it is already false
        // while the typing rests. The total changes only when the answer is in.
        if (answered == 0)
            QTRY_COMPARE(screen->total(), 3); // the total comes from the service's answer
    }

    // Index 1 is Sale. The search text stays, so both conditions hold together and the tea's
    // opening drops out, leaving two of the three rows.
    QTest::mouseClick(screen->reasonButtons().at(1), Qt::LeftButton);
    QCOMPARE(column(table, StockLedger::ReferenceColumn), (QStringList{"INV-3", "INV-2"}));
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(column(table, StockLedger::ReferenceColumn), (QStringList{"INV-3", "INV-2"}));
    screen->searchField()->setText(QStringLiteral("no such thing"));
    QVERIFY(!table->isVisible());
    QCOMPARE(screen->placeholderLabel()->text(), QStringLiteral("No stock movements yet."));
    QVERIFY(screen->placeholderLabel()->isVisible());
    // The held rows are already hidden, so it is the total, going from 2 to 0, that shows the
    // service has answered; the placeholder has to stay after that too.
    QTRY_COMPARE(screen->total(), 0);
    QVERIFY(screen->placeholderLabel()->isVisible());
}

// Past 300 movements the ledger pages: 300 on the first page, the older ones on the next, and a
// reason reaches movements that the first page does not hold.
void TestInventory::ledgerPages()
{
    {
        // The block closes this database connection before the screen is opened.
        const auto db = m_svc.openDatabase();
        server::db::Sql sql(*db);
        // Far older than anything seeded, so these rows sort to the end of the ledger and the
        // seeded movements stay on the first page. One millisecond between rows gives them a
        // definite order.
        const qint64 old = QDateTime(QDate(2020, 1, 1), QTime(10, 0), kZone).toMSecsSinceEpoch();
        for (int i = 0; i < 320; ++i)
            sql.exec(QStringLiteral("INSERT INTO stock_movements (account_id, item_id, product_name, barcode, reason, reference, quantity_change, created_at) "
                                    "VALUES (?, 0, 'Old stock', '', 'adjustment', 'Bulk stock in', 1, ?)"),
                     {m_account.id, old + i});
    }
    auto screen = open<StockLedger>(QStringLiteral("stock-ledger"));
    QVERIFY(screen);
    QTRY_VERIFY(!screen->isLoading());
    // Taken from the screen rather than written as a number, since it includes the movements made
    // by seed(). The checks below are worked out from it.
    const int all = screen->total();
    QVERIFY(all > 320);
    QCOMPARE(screen->movements().size(), StockLedger::kLimit);
    QCOMPARE(screen->totalPages(), 2);
    QCOMPARE(screen->countLabel()->text(), QStringLiteral("Movements 1–300 of %1").arg(all));
    // Adjustment comes last because its latest use is in 2020, before that of the other reasons.
    QCOMPARE(texts(screen->reasonButtons()), (QStringList{"All", "Sale", "Purchase", "Opening", "Adjustment"}));
    QVERIFY(screen->pager()->nextButton()->isEnabled());
    QTest::mouseClick(screen->pager()->nextButton(), Qt::LeftButton);
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(screen->page(), 2);
    // The last page holds the remainder: with a total of 330, for example, it would have 30 rows.
    QCOMPARE(screen->movements().size(), all - StockLedger::kLimit);
    QVERIFY(!screen->pager()->nextButton()->isEnabled());
    QCOMPARE(screen->movements().last().toObject().value("productName").toString(), QStringLiteral("Old stock"));

    // The last button is Adjustment. It is clicked while page 2 is showing, and the ledger must go
    // back to page 1, because the new reason has pages of its own: 320 rows, again more than one
    // page.
    QTest::mouseClick(screen->reasonButtons().last(), Qt::LeftButton);
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(screen->page(), 1);
    QCOMPARE(screen->total(), 320);
    QCOMPARE(column(screen->table(), StockLedger::ReferenceColumn).first(), QStringLiteral("Bulk stock in"));
    grabToPng(screen.get(), QStringLiteral("stock-ledger-pages-1280x800"));
    screen->resize(1024, 640);
    grabToPng(screen.get(), QStringLiteral("stock-ledger-pages-1024x640"));

    // Takes the bulk rows out again, matched by their product name, so that the later tests and
    // pictures see the seeded ledger.
    const auto db = m_svc.openDatabase();
    server::db::Sql(*db).exec(QStringLiteral("DELETE FROM stock_movements WHERE account_id = ? AND product_name = 'Old stock'"), {m_account.id});
}

// Stock Summary on opening; switching reports sends nothing; a period changes the note and the
// figures, and the chosen report stays; "Open Stock Ledger" asks for the ledger.
void TestInventory::reports()
{
    auto screen = open<InventoryReports>(QStringLiteral("inventory-reports"));
    QVERIFY(screen);
    QVERIFY(screen->loadingLabel()->isVisible());
    // There is no body until the first answer is in, so the tests wait on body() before they
    // search it for tables or cards.
    QVERIFY(!screen->body());
    QTRY_VERIFY(screen->body());
    QCOMPARE(screen->headingLabel()->text(), QStringLiteral("Stock Summary"));
    QVERIFY(screen->periodButtons()->button(30)->property("active").toBool());
    auto* grid = screen->body()->findChild<FigureGrid*>();
    QVERIFY(grid);
    // The second amount is the same stock at selling price: 47×350 + 5×140 + 12×330 + 25×120 =
    // 24,110.
    QCOMPARE(values(grid), (QStringList{"5", QStringLiteral("₹20,260"), QStringLiteral("₹24,110"), "1", "1", "1"}));

    QTest::mouseClick(screen->reportButton("valuation"), Qt::LeftButton);
    // No request is under way after the click: the reports are drawn from the one answer already
    // held.
    QVERIFY(!screen->isLoading());
    // Looked up again after each switch, as every report fills the body with its own widgets.
    auto* valuation = screen->body()->findChild<RecordTable*>();
    QCOMPARE(column(valuation, 0).last(), QStringLiteral("Total"));
    QCOMPARE(valuation->proxy()->index(valuation->proxy()->rowCount() - 1, 1).data().toString(), QString());
    QCOMPARE(column(valuation, 3).last(), QStringLiteral("₹20,260"));
    QCOMPARE(column(valuation, 4).last(), QStringLiteral("₹24,110"));
    QCOMPARE(column(valuation, 0).first(), QStringLiteral("Assam Tea 250g")); // the service's order
    QCOMPARE(column(valuation, 2).first(), QStringLiteral("₹90.00")); // a unit price keeps its paise

    // Only the dal, 5 left with a reorder level of 8, is listed; the sugar at 0 isn't expected
    // here.
    QTest::mouseClick(screen->reportButton("lowStock"), Qt::LeftButton);
    auto* low = screen->body()->findChild<RecordTable*>();
    QCOMPARE(column(low, 0), QStringList{"Toor Dal 1kg"});
    QCOMPARE(column(low, 2), QStringList{"8"});

    QTest::mouseClick(screen->reportButton("purchases"), Qt::LeftButton);
    QVERIFY(screen->headingLabel()->text().contains(QStringLiteral("· last 30 days")));
    QCOMPARE(values(screen->body()->findChild<FigureGrid*>()), (QStringList{"1", QStringLiteral("₹3,000")}));
    QCOMPARE(column(screen->body()->findChild<RecordTable*>(), 0), QStringList{"Sharma Traders"});

    QTest::mouseClick(screen->periodButtons()->button(7), Qt::LeftButton);
    // Unlike a switch of report, a new period does ask the service. The body is gone until the
    // answer arrives, while the heading already names the new period.
    QVERIFY(screen->isLoading());
    QVERIFY(screen->headingLabel()->text().contains(QStringLiteral("· last 7 days")));
    QTRY_VERIFY(screen->body());
    QCOMPARE(screen->report(), QStringLiteral("purchases"));
    QCOMPARE(screen->answer()->value("days").toInt(), 7);
    QVERIFY(screen->periodButtons()->button(7)->property("active").toBool());
    QVERIFY(!screen->periodButtons()->button(30)->property("active").toBool());

    QTest::mouseClick(screen->reportButton("profit"), Qt::LeftButton);
    // Sales, cost and profit: 1,790 − 1,460 = 330. The 7-day period is still chosen, and it
    // changes nothing here because the bills are all of today.
    QCOMPARE(values(screen->body()->findChild<FigureGrid*>()), (QStringList{QStringLiteral("₹1,790"), QStringLiteral("₹1,460"), QStringLiteral("₹330")}));

    QTest::mouseClick(screen->reportButton("expiry"), Qt::LeftButton);
    QCOMPARE(screen->body()->findChildren<QLabel*>().size(), 2);
    QVERIFY(screen->body()->findChildren<QLabel*>().first()->text().startsWith("Expiry reporting needs batch"));

    QTest::mouseClick(screen->reportButton("ledger"), Qt::LeftButton);
    // The spy has to exist before the click, since it records only signals sent after it is made.
    QSignalSpy navigate(screen.get(), &ScreenView::navigate);
    auto* openLedger = screen->body()->findChild<QPushButton*>();
    QCOMPARE(openLedger->text(), QStringLiteral("Open Stock Ledger"));
    QTest::mouseClick(openLedger, Qt::LeftButton);
    QCOMPARE(navigate.size(), 1);
    QCOMPARE(navigate.first().first().toString(), QStringLiteral("stock-ledger"));
}

// Summary figures, the lists in the service's order, and peak hours busiest first with shares of the
// busiest; quick period changes leave the last one's answer.
void TestInventory::analytics()
{
    auto screen = open<BarcodeAnalytics>(QStringLiteral("analytics"));
    QVERIFY(screen);
    QVERIFY(screen->loadingLabel()->isVisible());
    QTRY_VERIFY(screen->content()->isVisible());
    const QString today = QDateTime::currentDateTimeUtc().toTimeZone(kZone).date().toString(Qt::ISODate);
    // Four bills, their total, the units sold (2+1+3+2+1 = 9), the average bill, 1,790 / 4 = 447.5
    // shown as ₹448, and the busiest day, which is today as there are no bills on other days.
    QCOMPARE(values(screen->figures()), (QStringList{"4", QStringLiteral("₹1,790"), "9", QStringLiteral("₹448"), today}));
    QStringList hours;
    for (const auto& [label, bar] : screen->peakRows())
        hours << QStringLiteral("%1 %2").arg(label).arg(qRound(bar->share() * 100));
    // Hours are counted in bills: 18:05 and 18:40 fall together into 6 PM, which makes 2 and the
    // full bar. The other two hours have 1 each, so half a bar, and the tie goes to the earlier
    // hour.
    QCOMPARE(hours, (QStringList{"6 PM 100", "9 AM 50", "1 PM 50"}));
    QVERIFY(!screen->peakEmptyLabel()->isVisible());
    QCOMPARE(column(screen->mostSoldTable(), 0), (QStringList{"Assam Tea 250g", "Basmati Rice 5kg", "Toor Dal 1kg"}));
    // The amounts follow the rows, which are sorted by quantity, so the tea's ₹600 stands above
    // the rice's ₹1,050.
    QCOMPARE(column(screen->mostSoldTable(), 2), (QStringList{QStringLiteral("₹600"), QStringLiteral("₹1,050"), QStringLiteral("₹140")}));
    // Bills containing the product, not units: tea is in INV-2 and INV-3, rice in INV-1 and INV-2,
    // dal in INV-4.
    QCOMPARE(column(screen->topByOrdersTable(), 1), (QStringList{"2", "2", "1"}));
    QCOMPARE(column(screen->slowMovingTable(), 0).first(), QStringLiteral("Desi Ghee 500ml"));

    // The second click follows with no wait, so the 7-day request has not been answered when 90
    // days is chosen.
    QTest::mouseClick(screen->periodButtons()->button(7), Qt::LeftButton);
    QTest::mouseClick(screen->periodButtons()->button(90), Qt::LeftButton);
    QVERIFY(!screen->content()->isVisible());
    QTRY_VERIFY(screen->content()->isVisible());
    // Gives a late 7-day answer time to arrive. The period and the answer must both still be those
    // of 90 days afterwards.
    QTest::qWait(200);
    QCOMPARE(screen->period(), 90);
    QCOMPARE(screen->answer()->value("days").toInt(), 90);
}

void TestInventory::pictures_data()
{
    QTest::addColumn<QSize>("window");
    QTest::newRow("1280x800") << QSize(1280, 800);
    QTest::newRow("1024x640") << QSize(1024, 640);
}

// Runs once per window size. Each block closes its screen before the next one opens, and the size
// is part of the picture's name, so the two runs don't overwrite each other.
void TestInventory::pictures()
{
    QFETCH(QSize, window);
    const QString size = QStringLiteral("-%1x%2").arg(window.width()).arg(window.height());
    {
        auto screen = open<InventoryDashboard>(QStringLiteral("inventory-dashboard"), window);
        QTRY_VERIFY(screen->content()->isVisible());
        // Lets the event loop run a little, so that layout and painting still pending are done
        // before the picture is taken.
        QTest::qWait(100);
        QVERIFY(!grabToPng(screen.get(), QStringLiteral("inventory-dashboard") + size).isEmpty());
    }
    {
        auto screen = open<StockLedger>(QStringLiteral("stock-ledger"), window);
        QTRY_VERIFY(screen->table()->isVisible());
        QTest::qWait(100);
        QVERIFY(!grabToPng(screen.get(), QStringLiteral("stock-ledger") + size).isEmpty());
    }
    {
        auto screen = open<InventoryReports>(QStringLiteral("inventory-reports"), window);
        QTRY_VERIFY(screen->body());
        // One screen serves the three pictures, since changing the report needs no new answer.
        for (const char* report : {"summary", "valuation", "profit"}) {
            screen->chooseReport(QString::fromLatin1(report));
            QTest::qWait(100);
            QVERIFY(!grabToPng(screen.get(), QStringLiteral("inventory-reports-%1").arg(QLatin1String(report)) + size).isEmpty());
        }
    }
    {
        auto screen = open<BarcodeAnalytics>(QStringLiteral("analytics"), window);
        QTRY_VERIFY(screen->content()->isVisible());
        QTest::qWait(100);
        QVERIFY(!grabToPng(screen.get(), QStringLiteral("barcode-analytics") + size).isEmpty());
    }
}

// A shop without products or bills: the lists' empty lines, a dash for the busiest day.
void TestInventory::emptyShop()
{
    // A second account, so the seeded shop stays as it is for failedReload().
    const Account empty = registerAccount(*m_api, QStringLiteral("inventory-empty"));
    QVERIFY2(empty.ok(), qPrintable(empty.error));
    saveMenus(m_svc, empty, menus::allKeys());
    // Replaces the session that init() made for the seeded shop. This must come before the first
    // open(), which builds its screens on the current session.
    m_session = std::make_unique<SignedInSession>(m_svc.baseUrl(), empty.token);
    QVERIFY(m_session->waitSignedIn());

    auto dashboard = open<InventoryDashboard>(QStringLiteral("inventory-dashboard"));
    QTRY_VERIFY(dashboard->content()->isVisible());
    // The last three figures are the money ones for sales, profit and purchases; they read ₹0
    // rather than being left blank.
    QCOMPARE(values(dashboard->figures()).mid(4), (QStringList{QStringLiteral("₹0"), QStringLiteral("₹0"), QStringLiteral("₹0")}));
    QVERIFY(!dashboard->topTable()->isVisible());
    QCOMPARE(dashboard->topEmptyLabel()->text(), QStringLiteral("No sales in the last 30 days."));
    QVERIFY(dashboard->topEmptyLabel()->isVisible());
    QCOMPARE(dashboard->deadEmptyLabel()->text(), QStringLiteral("No dead stock. Everything is moving."));
    QVERIFY(dashboard->deadEmptyLabel()->isVisible());

    auto reports = open<InventoryReports>(QStringLiteral("inventory-reports"));
    QTRY_VERIFY(reports->body());
    const QList<std::pair<const char*, QString>> emptyLines{{"lowStock", "No low-stock items."},    {"outOfStock", "Nothing out of stock."},
                                                            {"purchases", "No purchases in this period."}, {"profit", "No sales in this period."},
                                                            {"fastMoving", "No sales in this period."}, {"deadStock", "No dead stock in this period."},
                                                            {"valuation", QString()},                    {"slowMoving", QString()}};
    for (const auto& [key, line] : emptyLines) {
        reports->chooseReport(QString::fromLatin1(key));
        // The body and its table are looked up anew at each try, so the check follows the report
        // just chosen.
        QTRY_COMPARE(reports->body()->findChild<RecordTable*>()->placeholderText(), line);
    }

    auto analytics = open<BarcodeAnalytics>(QStringLiteral("analytics"));
    QTRY_VERIFY(analytics->content()->isVisible());
    // The last card is the busiest day, which analytics() expects to be a date.
    QCOMPARE(analytics->figures()->cards().last()->value(), QStringLiteral("—"));
    QVERIFY(analytics->peakRows().isEmpty());
    QVERIFY(analytics->peakEmptyLabel()->isVisible());
    QVERIFY(!analytics->mostSoldTable()->isVisible());
}

// With the service gone: the ledger keeps its rows under the message, the dashboard and the
// analytics show the message alone.
void TestInventory::failedReload()
{
    auto ledger = open<StockLedger>(QStringLiteral("stock-ledger"));
    auto dashboard = open<InventoryDashboard>(QStringLiteral("inventory-dashboard"));
    auto analytics = open<BarcodeAnalytics>(QStringLiteral("analytics"));
    // All three screens must hold an answer before the service stops; otherwise the failures below
    // would be those of a first load and not of a reload.
    QTRY_VERIFY(!ledger->isLoading() && dashboard->answer() && analytics->answer());
    // Narrows the held rows at once, so they can be counted without waiting for the service. The
    // five sale lines of the four bills remain.
    ledger->chooseReason(QStringLiteral("sale"));
    const int rows = ledger->table()->proxy()->rowCount();
    QVERIFY(rows > 0);
    // Nothing starts the service again, which is why this test has to be declared last.
    m_svc.stop();
    ledger->load();
    dashboard->load();
    analytics->setPeriod(7);
    QTRY_VERIFY(!ledger->errorText().isEmpty());
    QTRY_VERIFY(!dashboard->errorText().isEmpty());
    QTRY_VERIFY(!analytics->errorText().isEmpty());
    // The count is compared with that from before the stop, so the failed load has neither emptied
    // the table nor undone the chosen reason.
    QCOMPARE(ledger->table()->proxy()->rowCount(), rows);
    QVERIFY(ledger->table()->isVisible());
    // Enabled again after the failure, so the user can retry.
    QVERIFY(ledger->refreshButton()->isEnabled());
    // The old answer is dropped, not just hidden, so no stale figures can be read from the
    // dashboard.
    QVERIFY(!dashboard->answer());
    QVERIFY(!dashboard->content()->isVisible());
    QVERIFY(!dashboard->loadingLabel()->isVisible());
    QVERIFY(!analytics->content()->isVisible());
}

// Creates the QApplication that widgets need and runs the class. The moc output is included below
// because a class with Q_OBJECT is declared in this source file and not in a header.
QTEST_MAIN(TestInventory)
#include "tst_inventory.moc"
