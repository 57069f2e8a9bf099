// The stock view and item import against the real service: stock figures and rules, stock in and
// out with their refusals, bulk changes (one failing), saving a label's barcode, workbook and CSV
// import.
#include "catalogue/ProductForm.h"
#include "common/RecordDelegates.h"
#include "common/RecordTable.h"
#include "catalogue/ProductText.h"
#include "common/MetricCard.h"
#include "ProductsFixture.h"
#include "TableClicks.h"
#include "support/Screens.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>

using namespace qv;
using namespace qv::test;

// Drives the inventory and products screens as a user would, then reads the stored items back
// through the service to confirm what was really saved. Qt Test calls the slots in turn, with
// init() before and cleanup() after each test function or data row. They share one fixture, which
// holds the service, the signed-in account, the queued prompt answers and the prompts asked.
// Screen work finishes on the event loop, so a test waits with the QTRY macros for the busy,
// working or loading state to end before it reads the result.
class TestProductsStock : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    // A test's local screen is destroyed when its function returns, which is before this runs, so
    // the session outlives the screen that used it.
    void cleanup() { f.session.reset(); }

    void textRules();
    void stockQuantity_data();
    void stockQuantity();
    void stockInOutAndRefusals();
    void bulkStock();
    void servicesHoldNoStock();
    void barcodeSave();
    void changesKeepSalesMeanwhile();
    void importWorkbookAndCsv();
    void importStopsAtARefusedRowMidRun();

private:
    // One fixture serves the whole run: the service and account stay up across tests, while init()
    // resets it for each one.
    ProductsFixture f;
};

void TestProductsStock::initTestCase()
{
    // The service has to be running before an account can be registered on it. If either step
    // fails here, Qt Test runs none of the tests.
    QV_START_SERVICE(f.svc);
    const QString error = f.registerOnce();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

// A failed reset fails the test at this point and its body is not run, so no test starts on
// another's leftovers.
void TestProductsStock::init() { QVERIFY(f.reset()); }

// Presentation and stock-figure rules on records as the service sends them.
void TestProductsStock::textRules()
{
    using namespace catalogue;
    // Six fields give four lines. The one with neither label nor value is dropped, a missing or
    // empty value shows as "-", a missing label leaves ": x", and "Fifth" falls outside the
    // preview although it has a label.
    const Item lens = Item::fromJson({{"productName", "  lens   kit "},
                           {"customFields", QJsonArray{QJsonObject{{"label", "SPH"}, {"value", ""}}, QJsonObject{{"label", ""}, {"value", ""}},
                                                       QJsonObject{{"label", "CYL"}, {"value", "-0.5"}}, QJsonObject{{"value", "x"}},
                                                       QJsonObject{{"label", "Axis"}}, QJsonObject{{"label", "Fifth"}}}}});
    QCOMPARE(customFieldPreview(lens), (QStringList{"SPH: -", "CYL: -0.5", ": x", "Axis: -"}));
    // Initials ignore the extra blanks around and between words. Without a name the first letter
    // of the SKU is used, and a name of nothing but white space ends at the fixed "IN".
    QCOMPARE(itemInitials(lens), QStringLiteral("LK"));
    QCOMPARE(itemInitials(Item::fromJson({{"sku", "ab-1"}})), QStringLiteral("A"));
    QCOMPARE(itemInitials(Item::fromJson({{"productName", " \t "}})), QStringLiteral("IN"));
    QCOMPARE(taxCaption(12, true), QStringLiteral("12% incl. tax"));
    // With just createdAt to go by, the text falls back to it. 10:15 UTC plus 5:30 is 3:45 pm on
    // that Monday, so the check holds only when the test runs in that time zone.
    QCOMPARE(lastUpdatedText(Item::fromJson({{"createdAt", "2026-04-20T10:15:00Z"}})), QStringLiteral("Mon 3:45 pm")); // TZ Asia/Kolkata

    // Numbers come both as JSON numbers and as strings, and some are absent. Low stock takes in
    // -2, 0 and the row with no quantity: three items totalling -2. Just the row with 3 counts as
    // positive.
    const QList<Item> rows = api::readRecords<Item>(QJsonArray{QJsonObject{{"openingQuantity", -2}, {"sellingPrice", 10}, {"purchasePrice", "5"}, {"category", "Glass"}},
                          QJsonObject{{"openingQuantity", "0"}, {"sellingPrice", 99}, {"category", ""}},
                          QJsonObject{{"openingQuantity", 3}, {"sellingPrice", "20"}, {"purchasePrice", 8}, {"category", "Steel"}},
                          QJsonObject{{"sellingPrice", 1}, {"category", "Glass"}}});
    const StockSummary s = stockSummary(rows);
    QCOMPARE(countFigure(s.lowCount, s.lowQuantity), QStringLiteral("3 Items (-2 Qty)"));
    QCOMPARE(countFigure(s.positiveCount, s.positiveQuantity), QStringLiteral("1 Items (3 Qty)"));
    // Negative stock lowers the value instead of being left out: -2 at 10 takes 20 off the 60 that
    // 3 at 20 brings.
    QCOMPARE(s.saleValue, 40.0);     // -20 + 0 + 60 + 0
    // Row one gives -2 times 5 and row three 3 times 8. The rows without a purchase price add
    // nothing.
    QCOMPARE(s.purchaseValue, 14.0); // -10 + 24
    // A blank category offers no choice and a repeated one is listed once. Filtering then matches
    // the exact case, so "glass" finds no rows.
    QCOMPARE(categoryChoices(rows), (QStringList{"Glass", "Steel"}));
    QCOMPARE(rowsInCategory(rows, "Glass").size(), 2);
    QCOMPARE(rowsInCategory(rows, "glass").size(), 0);
}

// Qt Test pairs this with stockQuantity() by name and runs that slot once for each row added here.
void TestProductsStock::stockQuantity_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("quantity"); // 0: refused
    QTest::newRow("2.5") << "2.5" << 2.5;
    QTest::newRow("blanks") << " 4 " << 4.0;
    QTest::newRow("zero") << "0" << 0.0;
    QTest::newRow("negative") << "-1" << 0.0;
    QTest::newRow("text") << "abc" << 0.0;
    QTest::newRow("empty") << "" << 0.0;
    QTest::newRow("infinite") << "inf" << 0.0;
    QTest::newRow("comma") << "1,5" << 0.0;
}

void TestProductsStock::stockQuantity()
{
    QFETCH(QString, typed);
    QFETCH(double, quantity);
    // A refusal comes back as an empty optional. Reading it as 0, the figure the table uses for
    // refused text, lets one comparison cover both outcomes.
    QCOMPARE(catalogue::readStockQuantity(typed).value_or(0), quantity);
}

// Stock in and out of one row: the prompt, the refusals (nothing sent), the new quantity, and the
// picture kept through the change.
void TestProductsStock::stockInOutAndRefusals()
{
    QJsonObject body = item(QStringLiteral("Glass"), 3);
    body.insert("imageUrl", pngDataUrl());
    body.insert("purchasePriceTaxMode", "without_tax");
    const qint64 id = f.addItem(body);
    auto screen = f.openScreen(QStringLiteral("inventory"));
    QVERIFY(screen);
    QTRY_COMPARE(screen->rows().size(), 1);
    QCOMPARE(screen->titleLabel()->text(), QStringLiteral("Inventory"));
    QVERIFY(!screen->createButton()->isVisible());
    RecordTable* table = screen->table();
    // The tax captions sit in the delegate's own role as a list of lines, so they are read as cell
    // data and not as the cell's text.
    const auto lines = [table](int column) { return table->cellData(0, column, LinesDelegate::LinesRole).toStringList(); };
    QCOMPARE(lines(ProductsDashboard::StockPurchaseColumn), QStringList{"18% incl. tax"});
    QCOMPARE(lines(ProductsDashboard::StockSellingColumn), QStringList{"18% excl. tax"});
    QCOMPARE(table->cellText(0, ProductsDashboard::StatusColumn), QStringLiteral("In Stock"));

    // Answers are used up in order, one for each prompt: 5 and 0 for the two stock outs, then
    // "abc" and 2.5 for the two stock ins. Adding or moving a click below shifts which answer it
    // gets.
    f.answerPrompts(screen.get(), {"5", "0", "abc", "2.5"});
    QVERIFY(clickAction(table, 0, QStringLiteral("stockOut"))); // out 5 of 3
    QCOMPARE(f.asked.value(0), QStringLiteral("Stock Out quantity for \"Glass\" [1]"));
    QCOMPARE(screen->errorText(), catalogue::kNotEnoughStock);
    QVERIFY(clickAction(table, 0, QStringLiteral("stockOut")));
    QCOMPARE(screen->errorText(), catalogue::kInvalidQuantity);
    QVERIFY(clickAction(table, 0, QStringLiteral("stockIn")));
    QCOMPARE(screen->errorText(), catalogue::kInvalidQuantity);
    // Read from the service rather than the screen, to show that the three refused attempts left
    // the stored 3 alone.
    QCOMPARE(f.stored(id).value("openingQuantity").toDouble(), 3.0);
    QVERIFY(clickAction(table, 0, QStringLiteral("stockIn"))); // in 2.5
    // Checked straight after the click, before the event loop runs again: the screen must already
    // be locked, or a second change could start on top of the first.
    QVERIFY(screen->isBusy());
    QVERIFY(!screen->bulkInButton()->isEnabled());
    QVERIFY(!table->isActionEnabled(0, QStringLiteral("stockIn"))); // until the stored rows are back
    QTRY_VERIFY(!screen->isBusy());
    QTRY_COMPARE(table->cellText(0, ProductsDashboard::StockQuantityColumn), QStringLiteral("5.5"));
    QCOMPARE(screen->errorText(), QString());
    // Taking out exactly what is there is allowed: 5.5 of 5.5 leaves 0, and 0 counts as low stock.
    f.answerPrompts(screen.get(), {"5.5"});
    QVERIFY(clickAction(table, 0, QStringLiteral("stockOut")));
    QTRY_COMPARE(table->cellText(0, ProductsDashboard::StatusColumn), QStringLiteral("Low Stock"));
    const QJsonObject after = f.stored(id);
    QCOMPARE(after.value("openingQuantity").toDouble(), 0.0);
    QCOMPARE(after.value("imageUrl").toString(), pngDataUrl()); // the picture survives stock changes
    QCOMPARE(screen->figureCards().at(0)->value(), QStringLiteral("1 Items (0 Qty)"));
    // With no answers queued, the next prompt behaves as if the user had cancelled it.
    f.answerPrompts(screen.get(), {});
    QVERIFY(clickAction(table, 0, QStringLiteral("stockIn"))); // cancelled: nothing happens
    QCOMPARE(screen->errorText(), QString());
    QVERIFY(!screen->isBusy());
}

// Bulk changes cover the visible rows (the category filter narrows them); a stock out lacking stock
// anywhere changes nothing; a change where one update fails says which and shows fresh quantities.
void TestProductsStock::bulkStock()
{
    const qint64 a = f.addItem(item(QStringLiteral("Alpha"), 1, QStringLiteral("Steel")));
    const qint64 b = f.addItem(item(QStringLiteral("Beta"), 5, QStringLiteral("Glass")));
    const qint64 c = f.addItem(item(QStringLiteral("Gamma"), 5, QStringLiteral("Steel")));
    auto screen = f.openScreen(QStringLiteral("inventory"));
    QVERIFY(screen);
    QTRY_COMPARE(screen->rows().size(), 3);
    QCOMPARE(screen->figureCards().at(1)->value(), QStringLiteral("3 Items (11 Qty)"));
    QCOMPARE(screen->figureCards().at(2)->value(), QStringLiteral("₹1,100.00"));
    QCOMPARE(screen->categoryBox()->count(), 3); // Select Category, Steel, Glass
    // Three bulk changes follow: out 2, in 3 and in 4. The refused stock out still uses up its
    // answer.
    f.answerPrompts(screen.get(), {"2", "3", "4"});
    // Alpha has 1 and 2 are asked for, so the whole change is refused, although Beta and Gamma
    // could each spare 2.
    screen->bulkOutButton()->click();
    QCOMPARE(f.asked.value(0), QStringLiteral("Enter stock out quantity for 3 visible item(s) [1]"));
    QCOMPARE(screen->errorText(), catalogue::kBulkNotEnough);
    QCOMPARE(f.stored(b).value("openingQuantity").toDouble(), 5.0);

    screen->categoryBox()->setCurrentIndex(screen->categoryBox()->findData("Steel"));
    // A combo box emits activated() when a user picks an entry, not when code sets the index, so
    // the test emits it to apply the filter.
    Q_EMIT screen->categoryBox()->activated(screen->categoryBox()->currentIndex());
    QCOMPARE(screen->visibleRows().size(), 2);
    QCOMPARE(screen->table()->model()->rowCount(), 2);
    QCOMPARE(screen->figureCards().at(1)->value(), QStringLiteral("3 Items (11 Qty)")); // figures count the page
    screen->bulkInButton()->click(); // +3 to Alpha and Gamma
    QTRY_VERIFY(!screen->isBusy());
    // Alpha goes from 1 to 4 and Gamma from 5 to 8. Beta, hidden by the Steel filter, stays at 5.
    QTRY_COMPARE(f.stored(a).value("openingQuantity").toDouble(), 4.0);
    QCOMPARE(f.stored(c).value("openingQuantity").toDouble(), 8.0);
    QCOMPARE(f.stored(b).value("openingQuantity").toDouble(), 5.0);

    // The screen still lists Gamma, so the next bulk change sends an update for an item that no
    // longer exists.
    QCOMPARE(f.removeItem(c), 200); // gone behind the screen's back
    screen->bulkInButton()->click(); // +4
    QTRY_VERIFY(!screen->isBusy());
    QTRY_VERIFY(!screen->isLoading());
    // rows() holds the whole page whatever the filter, so after the reload it counts Alpha and
    // Beta.
    QTRY_COMPARE(screen->rows().size(), 2);
    QVERIFY2(screen->errorText().startsWith(QStringLiteral("Stock changed for 1 of 2 items. Not changed: \"Gamma\" (")),
             qPrintable(screen->errorText()));
    // One failure does not undo the others: Alpha still gets its 4 and reaches 8. The Steel filter
    // is still on, which makes Alpha the first row of the table.
    QCOMPARE(f.stored(a).value("openingQuantity").toDouble(), 8.0);
    QCOMPARE(screen->table()->cellText(0, ProductsDashboard::StockQuantityColumn), QStringLiteral("8"));

    screen->categoryBox()->setCurrentIndex(screen->categoryBox()->findData("Glass"));
    Q_EMIT screen->categoryBox()->activated(screen->categoryBox()->currentIndex());
    // With Beta gone, the page still holds Alpha but the Glass filter shows nothing. Both the
    // empty note and the bulk refusal go by the visible rows, not by the page.
    f.removeItem(b);
    screen->load();
    QTRY_COMPARE(screen->rows().size(), 1);
    QCOMPARE(screen->listNote(), QStringLiteral("No inventory items found yet."));
    screen->bulkInButton()->click();
    QCOMPARE(screen->errorText(), catalogue::kNoBulkItems);
}

// A service shows no quantity and no stock status, cannot be stocked in or out (alone or in bulk),
// and stands in none of the four figures; stock changes name what made them in the ledger.
void TestProductsStock::servicesHoldNoStock()
{
    QJsonObject repair = item(QStringLiteral("Repair"), 0);
    repair.insert("itemType", "Service");
    f.addItem(repair);
    // Added after the service, yet expected above it: the list puts the newest item first, so
    // Glass is row 0 and Repair is row 1.
    const qint64 glass = f.addItem(item(QStringLiteral("Glass"), 2));
    auto screen = f.openScreen(QStringLiteral("inventory"));
    QVERIFY(screen);
    QTRY_COMPARE(screen->rows().size(), 2);
    RecordTable* table = screen->table();
    QCOMPARE(table->cellText(1, ProductsDashboard::StockItemColumn), QStringLiteral("Repair"));
    QCOMPARE(table->cellText(1, ProductsDashboard::StatusColumn), QStringLiteral("Service"));
    QCOMPARE(table->cellText(1, ProductsDashboard::StockQuantityColumn), QStringLiteral("—"));
    QVERIFY(!table->isActionEnabled(1, QStringLiteral("stockIn")) && !table->isActionEnabled(1, QStringLiteral("stockOut")));
    QCOMPARE(screen->figureCards().at(0)->value(), QStringLiteral("0 Items (0 Qty)")); // not "Low Stock"
    QCOMPARE(screen->figureCards().at(1)->value(), QStringLiteral("1 Items (2 Qty)"));

    // The 3 goes to the bulk stock in, taking Glass from 2 to 5, and the 1 to the single stock
    // out.
    f.answerPrompts(screen.get(), {"3", "1"});
    screen->bulkInButton()->click();
    // Two rows are visible but the prompt counts one, because the service is left out before the
    // user is asked.
    QCOMPARE(f.asked.value(0), QStringLiteral("Enter stock in quantity for 1 visible item(s) [1]"));
    QTRY_VERIFY(!screen->isBusy());
    QCOMPARE(f.stored(glass).value("openingQuantity").toDouble(), 5.0);
    QVERIFY(clickAction(table, 0, QStringLiteral("stockOut")));
    QTRY_VERIFY(!screen->isBusy());
    // The ledger outlasts the reset between tests, so the entries are checked by position from the
    // newest: the single stock out, then the bulk stock in before it.
    const QJsonArray book = f.api->get(QStringLiteral("/api/stock/movements?reason=adjustment"), f.account.token).object().value("movements").toArray();
    QVERIFY(book.size() >= 2); // newest first; earlier tests' movements follow
    QCOMPARE(book.at(0)[QStringLiteral("reference")].toString(), QStringLiteral("Stock out"));
    QCOMPARE(book.at(1)[QStringLiteral("reference")].toString(), QStringLiteral("Bulk stock in"));
    QCOMPARE(table->cellText(1, ProductsDashboard::StockQuantityColumn), QStringLiteral("—"));
    grabToPng(screen.get(), QStringLiteral("inventory-service-1280x800"));
    screen->resize(1024, 640);
    // Resizing only queues the new layout. Running the event loop for a moment lets it settle
    // before the second picture is taken.
    QTest::qWait(100); // laid out again at the new size
    grabToPng(screen.get(), QStringLiteral("inventory-service-1024x640"));
}

// "Barcode" opens the label dialog with the row; a saved code updates the item and keeps its picture;
// a refused code keeps the dialog open.
void TestProductsStock::barcodeSave()
{
    QJsonObject body = item(QStringLiteral("Mug"), 2);
    body.insert("imageUrl", pngDataUrl());
    const qint64 id = f.addItem(body);
    // Holds the code that the first save will ask for. Being newer, it also pushes Mug down to row
    // 1.
    f.addItem(QJsonObject{{"productName", "Cup"}, {"barcode", "TAKEN"}});
    auto screen = f.openScreen(QStringLiteral("inventory"));
    QVERIFY(screen);
    QTRY_COMPARE(screen->rows().size(), 2);
    QVERIFY(clickAction(screen->table(), 1, QStringLiteral("menu")));
    QVERIFY(screen->menuEditButton()->isVisible());
    screen->menuBarcodeButton()->click();
    QVERIFY(!screen->rowMenu()->isVisible());
    // A QPointer turns null when its dialog is destroyed, so the test can see the dialog close
    // without touching a dead object.
    QPointer<BarcodeLabel> dialog = screen->labelDialog();
    QVERIFY(dialog);
    // Emitting the signal stands in for the user saving in the dialog. The code belongs to Cup, so
    // the service refuses it, and the same dialog must still be there for the second try.
    Q_EMIT dialog->saveBarcode(QStringLiteral("TAKEN"));
    QTRY_VERIFY(!screen->errorText().isEmpty());
    QVERIFY(dialog);
    Q_EMIT dialog->saveBarcode(QStringLiteral("MUG-001"));
    QTRY_VERIFY(!dialog);
    QTRY_VERIFY(!screen->isLoading());
    const QJsonObject after = f.stored(id);
    QCOMPARE(after.value("barcode").toString(), QStringLiteral("MUG-001"));
    QCOMPARE(after.value("imageUrl").toString(), pngDataUrl());
    QCOMPARE(after.value("openingQuantity").toDouble(), 2.0);
}

// Sales saved after the screen read its rows survive stock in, bulk stock, a barcode and an edit
// that leaves the quantity alone: each sends only what it changes.
void TestProductsStock::changesKeepSalesMeanwhile()
{
    const qint64 id = f.addItem(item(QStringLiteral("Rice"), 10));
    auto screen = f.openScreen(QStringLiteral("inventory"));
    QVERIFY(screen);
    QTRY_COMPARE(screen->rows().size(), 1);
    int sales = 0;
    // Saves an invoice directly on the service, so the screen does not learn of the sale. Each
    // call counts up to a new invoice number, because a PUT to a number already used would address
    // the same invoice instead of adding a sale.
    const auto sell = [&](double quantity) {
        const QJsonObject line{{"productName", "Rice"}, {"quantity", quantity}, {"rate", 100}};
        const QJsonObject doc{{"payload", QJsonObject{{"documentType", "invoice"}, {"items", QJsonArray{line}}}}};
        return f.api->put(QStringLiteral("/api/invoices/S-%1").arg(++sales), doc, f.account.token).status;
    };
    QCOMPARE(sell(4), 200); // 6 stored, 10 on screen
    f.answerPrompts(screen.get(), {"2", "1"});
    QVERIFY(clickAction(screen->table(), 0, QStringLiteral("stockIn")));
    QTRY_VERIFY(!screen->isBusy());
    // 6 stored plus 2 is 8. Had the screen sent its own total, 10 plus 2, the sale of 4 would have
    // been lost.
    QCOMPARE(f.stored(id).value("openingQuantity").toDouble(), 8.0);
    QCOMPARE(sell(1), 200);
    screen->bulkInButton()->click();
    QTRY_VERIFY(!screen->isBusy());
    // The sale of 1 left 7 and the bulk change adds 1. A total worked out from the 8 on screen
    // would have given 9.
    QCOMPARE(f.stored(id).value("openingQuantity").toDouble(), 8.0);

    QCOMPARE(sell(3), 200);
    screen->openBarcode(id);
    QVERIFY(screen->labelDialog());
    Q_EMIT screen->labelDialog()->saveBarcode(QStringLiteral("RICE-1"));
    QTRY_VERIFY(!screen->labelDialog());
    QTRY_VERIFY(!screen->isLoading());
    // 8 less the sale of 3. Saving the barcode must not send the older 8 back with it.
    QCOMPARE(f.stored(id).value("openingQuantity").toDouble(), 5.0);

    screen->openEdit(id);
    // The sale has to come after the form is open, so that the form holds 5 while the service goes
    // down to 3. The save then changes the name and must leave that 3 in place.
    QTRY_VERIFY(screen->editingId());
    QCOMPARE(sell(2), 200);
    screen->form()->field(QStringLiteral("productName"))->setText(QStringLiteral("Rice 5kg"));
    screen->save();
    QTRY_VERIFY(!screen->editingId());
    const QJsonObject after = f.stored(id);
    QCOMPARE(after.value("productName").toString(), QStringLiteral("Rice 5kg"));
    QCOMPARE(after.value("openingQuantity").toDouble(), 3.0);
}

// A workbook keeps its 13-digit barcodes and booleans; a CSV with a blank-named row skips it, and
// an empty barcode gets a generated one.
void TestProductsStock::importWorkbookAndCsv()
{
    auto screen = f.openScreen(QStringLiteral("inventory"));
    QVERIFY(screen);
    QString file = QStringLiteral(QUORVIX_FIXTURES_DIR "/import/items.xlsx");
    // The chooser captures the path by reference, so giving the variable a new value below is
    // enough to make the next import pick another file.
    screen->setFileChoosers({}, [&](QWidget*) { return file; });
    screen->importButton()->click();
    QTRY_VERIFY(!screen->isWorking());
    QCOMPARE(screen->errorText(), QString());
    QCOMPARE(screen->infoText(), QStringLiteral("Imported 3 items (1 barcodes generated)."));
    QTRY_COMPARE(screen->total(), 3);
    // Looking the items up by their full code shows that the long numbers came through digit for
    // digit, not rounded or in exponent form.
    for (const char* code : {"8901234567890", "4006381333931"})
        QCOMPARE(f.api->get(QStringLiteral("/api/items/barcode/") + QLatin1String(code), f.account.token).status, 200);
    const QJsonObject glass = f.listed("steel glass").at(0).toObject();
    QCOMPARE(glass.value("inventoryTracking").toBool(), true);
    QCOMPARE(glass.value("lowStockAlert").toBool(), true);
    QCOMPARE(glass.value("brand").toString(), QString()); // never imported

    // The CSV's first row has a barcode the workbook already brought: the import stops there, and
    // goes again skipping it.
    file = QStringLiteral(QUORVIX_FIXTURES_DIR "/import/items.csv");
    screen->importButton()->click();
    QTRY_VERIFY(!screen->isWorking());
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(screen->errorText(), QStringLiteral("Row 1: Another item already has the barcode 8901234567890. Each barcode can belong to one item only. "
                                                 "0 items were created."));
    QCOMPARE(screen->infoText(), QString());
    QVERIFY(screen->skipImportedButton()->isVisible());
    // The second run passes over the row already stored and creates one item, which takes the
    // total from 3 to 4. The blank-named row is in neither the imported nor the skipped count.
    screen->skipImportedButton()->click();
    QTRY_VERIFY(!screen->isWorking());
    QCOMPARE(screen->errorText(), QString());
    QCOMPARE(screen->infoText(), QStringLiteral("Imported 1 items (1 barcodes generated). 1 row already imported was skipped."));
    QTRY_COMPARE(screen->total(), 4);
    // Imported stock names where it came from in the stock ledger.
    const QJsonArray book = f.api->get(QStringLiteral("/api/stock/movements?q=copper"), f.account.token).object().value("movements").toArray();
    QVERIFY(!book.isEmpty());
    QCOMPARE(book.first()[QStringLiteral("reference")].toString(), QStringLiteral("Import")); // the newest: this run's

    QTemporaryDir dir;
    file = dir.filePath(QStringLiteral("bad.csv"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // "Title" is not accepted as the name column, so the file is refused as a whole and the four
    // items stay as they were.
    out.write("Title,Price\nSteel,5\n");
    out.close();
    screen->importButton()->click();
    QTRY_VERIFY(!screen->isWorking());
    QCOMPARE(screen->errorText(), QStringLiteral("File must include a \"Product Name\" column."));
    QCOMPARE(f.listed().size(), 4);
}

// Rows after a refused one were already on their way: the import still stops at the refused row,
// the rows after it that the service created are removed, and the run again skipping stored rows
// creates the rest, in row order.
void TestProductsStock::importStopsAtARefusedRowMidRun()
{
    auto screen = f.openScreen(QStringLiteral("products"));
    QVERIFY(screen);
    QTemporaryDir dir;
    const QString file = dir.filePath(QStringLiteral("items.csv"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    // Row three repeats the barcode of row one, so the clash arises within the file itself. Row
    // seven has no barcode and needs a generated one.
    out.write("Item Name,Barcode\nRow one,8900000000011\nRow two,8900000000028\nRow three,8900000000011\n"
              "Row four,8900000000035\nRow five,8900000000042\nRow six,8900000000059\nRow seven,\n");
    // Closing flushes the text to disk. The import opens the file by its path and could otherwise
    // read it incomplete.
    out.close();
    screen->setFileChoosers({}, [&](QWidget*) { return file; });
    screen->importButton()->click();
    QTRY_VERIFY(!screen->isWorking());
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(screen->errorText(), QStringLiteral("Row 3: Another item already has the barcode 8900000000011. Each barcode can belong to one item "
                                                 "only. 2 items were created."));
    // Only the rows before the refused one remain. Row four has a free barcode and could have been
    // created, so its absence shows that later rows were taken back.
    QCOMPARE(screen->total(), 2);
    QCOMPARE(f.listed().size(), 2);
    QVERIFY(f.listed(QStringLiteral("four")).isEmpty());

    screen->skipImportedButton()->click();
    QTRY_VERIFY(!screen->isWorking());
    QCOMPARE(screen->errorText(), QString());
    // Rows one and two are stored already, and row three counts as stored because its barcode is.
    // The other four are created, making six in all.
    QCOMPARE(screen->infoText(), QStringLiteral("Imported 4 items (1 barcodes generated). 3 rows already imported were skipped."));
    QTRY_COMPARE(screen->total(), 6);
    // A QMap keeps its keys sorted, so its values come out by rising id, which is the order of
    // creation, whatever order the service lists them in.
    QMap<qint64, QString> byId;
    for (const QJsonValue& item : f.listed())
        byId.insert(item[QStringLiteral("id")].toInteger(), item[QStringLiteral("productName")].toString());
    QCOMPARE(byId.values(), (QStringList{"Row one", "Row two", "Row four", "Row five", "Row six", "Row seven"}));
}

// Supplies main() with the application object that widgets need. The moc file included after it is
// required because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(TestProductsStock)
#include "tst_products_stock.moc"
