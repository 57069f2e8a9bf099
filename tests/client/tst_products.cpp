// The products catalogue against the real service: the drawer's create, edit and clone, delete
// behind a confirmation, the master-list dialog, export and import back. Saves pictures at 1280x800
// and 1024x640.
#include "catalogue/MastersModal.h"
#include "catalogue/ProductForm.h"
#include "common/RecordDelegates.h"
#include "common/RecordTable.h"
#include "common/FormLayout.h"
#include "common/ModalDialog.h"
#include "common/SideDrawer.h"
#include "support/Screens.h"
#include "ProductsFixture.h"
#include "TableClicks.h"
#include "service/ServiceClient.h"

#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringListModel>
#include <QTemporaryDir>

using namespace qv;
using namespace qv::test;

// The tests share one service and one account, and init() resets the fixture before each test and
// each data row. They count rows from zero and look items up by position, so they depend on that
// reset and on the list running from newest to oldest.
class TestProducts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    // Each test holds its screen in a local, so the screen is destroyed before the session it was
    // opened on is dropped here.
    void cleanup() { f.session.reset(); }

    void createWithDefaults();
    void tabOrderAndServices();
    void editKeepsPictureAndRate();
    void cloneAndDelete();
    void mastersDialog();
    void mastersDialogFitsAndFails();
    void exportThenImport();
    void pictures_data();
    void pictures();

private:
    ProductsFixture f;
};

void TestProducts::initTestCase()
{
    // Starting comes first, as the registration talks to the service. registerOnce() hands back
    // the error text, empty when it worked, and the account then serves the whole run.
    QV_START_SERVICE(f.svc);
    const QString error = f.registerOnce();
    QVERIFY2(error.isEmpty(), qPrintable(error));
}

void TestProducts::init() { QVERIFY(f.reset()); }

// A new item: generated SKU, the four default custom labels stored empty and shown with "-", the
// typed category matched to the list ignoring case, a new brand added after the save.
void TestProducts::createWithDefaults()
{
    // Stored before the screen opens, so the first read of the suggestions finds it.
    QCOMPARE(f.api->post("/api/categories", QJsonObject{{"name", "Glassware"}}, f.account.token).status, 201);
    auto screen = f.openScreen(QStringLiteral("products"));
    QVERIFY(screen);
    QCOMPARE(screen->listNote(), QStringLiteral("No items found yet."));
    QTRY_COMPARE(screen->categoryNames(), QStringList{"Glassware"});
    screen->createButton()->click();
    QVERIFY(screen->drawer()->isOpen());
    ProductForm* form = screen->form();
    QCOMPARE(form->heading()->text(), QStringLiteral("Basic Details"));
    QCOMPARE(form->field("openingQuantity")->text(), QStringLiteral("0"));
    // The choice keeps the bare rate as text in its item data, so code reads "5" there while the
    // chip shows "5% GST".
    QCOMPARE(form->choice("taxRate")->currentData().toString(), QStringLiteral("5"));
    QCOMPARE(form->gstChip()->text(), QStringLiteral("5% GST"));
    QCOMPARE(form->customRows().size(), 4);
    QVERIFY(!form->customFieldsOpen());
    QCOMPARE(form->customToggle()->text(), QStringLiteral("Add Custom Fields"));
    QCOMPARE(qobject_cast<QStringListModel*>(form->categoryCompleter()->model())->stringList(), QStringList{"Glassware"});

    QTest::keyClicks(form->field("productName"), QStringLiteral("Steel glass"));
    QTest::keyClicks(form->field("sellingPrice"), QStringLiteral("120.5"));
    // Differs from the stored "Glassware" in case and by a trailing space; the save must still use
    // the existing category. The brand on the next line has a leading space and is expected back
    // as "Acme".
    form->field("category")->setText(QStringLiteral("glassware "));
    form->field("brand")->setText(QStringLiteral(" Acme"));
    // Found by its data, not its position. The data has to be text, like the entries themselves;
    // findData() gives -1 for an unknown rate, which would leave nothing selected.
    form->choice("taxRate")->setCurrentIndex(form->choice("taxRate")->findData(QStringLiteral("18")));
    screen->drawer()->footSaveButton()->click();
    // Checked straight after the click, before the event loop can deliver an answer, so the busy
    // state must be set in the click itself.
    QVERIFY(screen->isBusy());
    QTRY_VERIFY(!screen->drawer()->isOpen());
    QTRY_COMPARE(screen->rows().size(), 1);
    const QJsonObject saved = f.listed().at(0).toObject();
    // "Steel glass" gives STE, its first three letters in capitals, followed by a dash and five
    // digits or capitals. The tail differs between runs, so only its pattern is checked.
    QVERIFY2(QRegularExpression("^STE-[0-9A-Z]{5}$").match(saved.value("sku").toString()).hasMatch(), qPrintable(saved.value("sku").toString()));
    QCOMPARE(saved.value("sellingPrice").toDouble(), 120.5);
    QCOMPARE(saved.value("taxRate").toDouble(), 18.0);
    QCOMPARE(saved.value("openingQuantity").toDouble(), 0.0);
    // The custom fields section was never opened, yet its four labelled rows are saved with empty
    // values.
    QCOMPARE(saved.value("customFields").toArray().size(), 4);
    RecordTable* table = screen->table();
    QCOMPARE(table->cellText(0, ProductsDashboard::ItemColumn), saved.value("sku").toString() + QStringLiteral(" - Steel glass"));
    const QStringList under = table->cellData(0, ProductsDashboard::ItemColumn, LinesDelegate::LinesRole).toStringList();
    QCOMPARE(under.first(), QStringLiteral("Product")); // the item type, then the custom fields
    // Index 0 is the item type, so the custom fields take 1 to 4 and index 4 is the last of them.
    QCOMPARE(under.size() - 1, 4);
    QCOMPARE(under.at(4), QStringLiteral("Lens Type: -"));
    QCOMPARE(table->cellText(0, ProductsDashboard::SellingColumn), QStringLiteral("₹120.50"));
    // The price typed already includes the tax: it stays at 120.50 in the column and the 18% is
    // only named under it.
    QCOMPARE(table->cellData(0, ProductsDashboard::SellingColumn, LinesDelegate::LinesRole).toStringList(), QStringList{"18% incl. tax"});
    QCOMPARE(table->cellData(0, ProductsDashboard::QuantityColumn, LinesDelegate::SuffixRole).toString(), QStringLiteral("PCS"));
    QTRY_COMPARE(screen->brandNames(), QStringList{"Acme"});
    QCOMPARE(screen->categoryNames(), QStringList{"Glassware"}); // not added again in lower case

    // A name without ASCII letters or digits gives the ITM prefix; an item without SKU shows 00000.
    screen->createButton()->click();
    // The form is the same object as before, so opening it for a new item must clear what the last
    // one left in it.
    QCOMPARE(form->field("productName")->text(), QString());
    form->field("productName")->setText(QStringLiteral("चाय"));
    screen->drawer()->footSaveButton()->click();
    QTRY_COMPARE(screen->total(), 2);
    // The list starts with the newest item, so index 0 is the one just saved.
    QVERIFY(f.listed().at(0).toObject().value("sku").toString().startsWith(QStringLiteral("ITM-")));
    // Sent directly to the service, because the form would have generated a SKU for an empty
    // field.
    f.addItem(QJsonObject{{"productName", "Loose"}, {"sku", ""}});
    screen->load();
    QTRY_COMPARE(screen->total(), 3);
    QCOMPARE(screen->table()->cellText(0, ProductsDashboard::ItemColumn), QStringLiteral("00000 - Loose"));
}

// Tab walks the form as it reads (each value before its mode choice; the type chips before the name);
// a service has no opening stock to fill.
void TestProducts::tabOrderAndServices()
{
    auto screen = f.openScreen(QStringLiteral("products"));
    QVERIFY(screen);
    screen->createButton()->click();
    ProductForm* form = screen->form();
    form->field("productName")->setFocus();
    // Focus is given only once the window is active, so the first check waits; after that the keys
    // move it at once.
    QTRY_COMPARE(QApplication::focusWidget(), form->field("productName"));
    // Two steps back from the name reach the product chip, where the walk forward begins.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), form->serviceChip());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    QCOMPARE(QApplication::focusWidget(), form->productChip());
    QList<QWidget*> order;
    // Records the widget reached after each Tab, so the product chip it starts from is not the
    // first entry; the service chip is.
    for (int i = 0; i < 20; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        order << QApplication::focusWidget();
    }
    // False when either widget was not reached, so a control that drops out of the tab chain
    // within these 20 steps fails the check instead of passing with an index of -1.
    const auto before = [&](QWidget* a, QWidget* b) {
        return order.contains(a) && order.contains(b) && order.indexOf(a) < order.indexOf(b);
    };
    QVERIFY(before(form->serviceChip(), form->field("productName")));
    QVERIFY(before(form->field("sellingPrice"), form->choice("sellingPriceTaxMode")));
    QVERIFY(before(form->field("discount"), form->choice("discountType")));
    QVERIFY(before(form->field("purchasePrice"), form->choice("purchasePriceTaxMode")));
    QVERIFY(before(form->field("barcode"), form->autoBarcodeButton()));

    // isVisibleTo() asks whether the field would show if the form did, so the answer does not
    // depend on the state of the drawer around it.
    QVERIFY(form->field("openingQuantity")->isVisibleTo(form));
    form->serviceChip()->click();
    QVERIFY(!form->field("openingQuantity")->isVisibleTo(form));
    QVERIFY(form->field("cess")->isVisibleTo(form)); // the other details stay
    form->productChip()->click();
    QVERIFY(form->field("openingQuantity")->isVisibleTo(form));
}

// Edit reads the whole item: its picture and a rate outside the slabs come back unchanged, and a
// refused save keeps the drawer open with what was typed.
void TestProducts::editKeepsPictureAndRate()
{
    QJsonObject body = item(QStringLiteral("Lens"), 2);
    body.insert("taxRate", 12);
    body.insert("imageUrl", pngDataUrl());
    // A stored discount of 0 must come back as an empty field, not as "0"; the edit form is
    // checked for that below.
    body.insert("discount", 0);
    body.insert("customFields", QJsonArray{QJsonObject{{"label", "SPH"}, {"value", "-1.25"}}});
    const qint64 id = f.addItem(body);
    // Its barcode is the one the edit will collide with. Added second, it takes row 0 and pushes
    // the lens to row 1.
    f.addItem(QJsonObject{{"productName", "Other"}, {"barcode", "8901234567890"}});
    auto screen = f.openScreen(QStringLiteral("products"));
    QVERIFY(screen);
    QTRY_COMPARE(screen->rows().size(), 2);
    QVERIFY(!screen->rows().at(1).asRead.contains("imageUrl")); // lists carry no picture
    QVERIFY(clickAction(screen->table(), 1, QStringLiteral("edit")));
    // The row has no picture, so the whole item has to be read before the drawer can show it;
    // hence the wait.
    QTRY_VERIFY(screen->drawer()->isOpen());
    ProductForm* form = screen->form();
    QCOMPARE(screen->editingId(), id);
    QCOMPARE(form->heading()->text(), QStringLiteral("Edit Item"));
    QCOMPARE(screen->drawer()->footSaveButton()->text(), QStringLiteral("Save Changes"));
    QCOMPARE(form->image()->dataUrl(), pngDataUrl());
    QCOMPARE(form->choice("taxRate")->currentData().toString(), QStringLiteral("12"));
    QCOMPARE(form->field("discount")->text(), QString());
    // A new item starts with this section closed; one that has custom fields opens with it
    // unfolded and shows just its own rows, here a single one.
    QVERIFY(form->customFieldsOpen());
    QCOMPARE(form->customRows().size(), 1);

    form->field("barcode")->setText(QStringLiteral("8901234567890")); // the other item's
    screen->drawer()->footSaveButton()->click();
    // Waits for the end of the request, not for the drawer. The drawer is open before the answer
    // as well, so testing it alone would pass without any refusal.
    QTRY_VERIFY(!screen->isBusy());
    QVERIFY(screen->drawer()->isOpen());
    QVERIFY2(screen->drawer()->errorText().contains(QStringLiteral("8901234567890")), qPrintable(screen->drawer()->errorText()));
    form->field("barcode")->clear();
    form->field("hsnSac")->setText(QStringLiteral("7013"));
    // Removing the only row leaves one for typing in, but what it held is gone: the item is stored
    // with no custom fields at all, as checked at the end.
    form->customRows().at(0).remove->click();
    QCOMPARE(form->customRows().size(), 1); // never fewer than one row
    screen->drawer()->footSaveButton()->click();
    QTRY_VERIFY(!screen->drawer()->isOpen());
    const QJsonObject after = f.stored(id);
    QCOMPARE(after.value("taxRate").toDouble(), 12.0);
    QCOMPARE(after.value("hsnSac").toString(), QStringLiteral("7013"));
    // The picture was not touched during the edit, so the save must not lose it even though the
    // lists never carry it.
    QCOMPARE(after.value("imageUrl").toString(), pngDataUrl());
    QCOMPARE(after.value("customFields").toArray().size(), 0);
}

// Clone copies SKU and barcode (the service refuses the barcode), " Copy" names it; deleting the
// only item of page 2 shows page 1.
void TestProducts::cloneAndDelete()
{
    // Four of these and the bottle make five items on two pages. One is left for page 2, so a page
    // holds four.
    for (int i = 0; i < 4; ++i)
        f.addItem(item(QStringLiteral("Item %1").arg(i), 1));
    QJsonObject first = item(QStringLiteral("Bottle"), 5);
    first.insert("barcode", "QVR1");
    const qint64 bottle = f.addItem(first);
    QVERIFY(bottle);
    auto screen = f.openScreen(QStringLiteral("products"));
    QVERIFY(screen);
    QTRY_COMPARE(screen->totalPages(), 2);
    screen->nextButton()->click();
    QTRY_COMPARE(screen->rows().size(), 1); // the oldest: the first Item
    screen->previousButton()->click();
    QTRY_COMPARE(screen->page(), 1);
    // The bottle was added last and so heads page 1. Waiting for its id makes sure that the click
    // below does not land on the row of the page just left.
    QTRY_COMPARE(screen->rows().at(0).id, bottle);
    QVERIFY(clickAction(screen->table(), 0, QStringLiteral("clone")));
    QTRY_VERIFY(screen->drawer()->isOpen());
    // No id is being edited, so saving the drawer creates an item instead of changing the bottle.
    QVERIFY(!screen->editingId());
    ProductForm* form = screen->form();
    QCOMPARE(form->field("productName")->text(), QStringLiteral("Bottle Copy"));
    QCOMPARE(form->field("sku")->text(), QStringLiteral("BOT"));
    QCOMPARE(form->field("barcode")->text(), QStringLiteral("QVR1"));
    QCOMPARE(screen->drawer()->footSaveButton()->text(), QStringLiteral("Add Item"));
    screen->drawer()->footSaveButton()->click();
    // The refused copy keeps the drawer open, so the end of the request is what can be waited for.
    // A new barcode is then enough for the save to go through.
    QTRY_VERIFY(!screen->isBusy());
    QVERIFY(screen->drawer()->isOpen());
    QVERIFY(!screen->errorText().isEmpty());
    form->field("barcode")->setText(QStringLiteral("QVR2"));
    screen->drawer()->footSaveButton()->click();
    QTRY_VERIFY(!screen->drawer()->isOpen());
    QTRY_COMPARE(screen->total(), 6);
    // The copy has the same SKU as the original: only a barcode has to be unique. The search finds
    // "Bottle Copy" although it is typed in lower case.
    QCOMPARE(f.listed("bottle copy").at(0).toObject().value("sku").toString(), QStringLiteral("BOT"));

    screen->goToPage(2);
    QTRY_COMPARE(screen->page(), 2);
    QTRY_COMPARE(screen->rows().size(), 2);
    // With six items, newest first, page 2 holds Item 1 and Item 0. Item 1 is removed behind the
    // screen's back, which leaves Item 0 as the only row there.
    const qint64 last = screen->rows().at(1).id;
    QCOMPARE(f.removeItem(screen->rows().at(0).id), 200);
    // The screen does not learn of a removal made through the API, so it is told to read the page
    // again.
    screen->load();
    QTRY_COMPARE(screen->rows().size(), 1);
    QVERIFY(clickAction(screen->table(), 0, QStringLiteral("menu")));
    QVERIFY(screen->rowMenu()->isVisible());
    QVERIFY(!screen->menuEditButton()->isVisible()); // the catalogue menu: Barcode and Delete
    screen->menuDeleteButton()->click();
    // A QPointer turns null when the dialog is destroyed, so it never dangles if the dialog goes
    // away on its own after an answer.
    QPointer<ConfirmDialog> dialog = screen->findChild<ConfirmDialog*>();
    QVERIFY(dialog);
    QCOMPARE(dialog->question(), QStringLiteral("Delete \"Item 0\"?"));
    dialog->yesButton()->click();
    // Read before the event loop runs again, so the label has to change at the moment of the
    // answer and not when the service replies.
    QCOMPARE(screen->menuDeleteButton()->text(), QStringLiteral("Deleting..."));
    // Four items are left, which fill one page. Page 2 no longer exists, so the screen must move
    // to page 1 instead of showing an empty list.
    QTRY_COMPARE(screen->page(), 1);
    QTRY_COMPARE(screen->rows().size(), 4);
    QVERIFY(f.stored(last).isEmpty());
}

// The dialog is as tall as its rows (a few rows, a small dialog); a list that could not be read
// shows only the error, not the empty list's invitation.
void TestProducts::mastersDialogFitsAndFails()
{
    for (const char* name : {"Tools"})
        QCOMPARE(f.api->post("/api/categories", QJsonObject{{"name", name}}, f.account.token).status, 201);
    auto screen = f.openScreen(QStringLiteral("products"));
    QVERIFY(screen);
    screen->tabs().at(1)->click();
    QPointer<MastersModal> dialog = screen->mastersDialog();
    QTRY_COMPARE(dialog->entries().size(), 1);
    // The entries are known before the panel has been laid out again, so its height is measured a
    // little later.
    QTest::qWait(50);
    const int one = dialog->panel()->height();
    for (const char* name : {"Paints", "Pipes", "Wires", "Bulbs"})
        QCOMPARE(f.api->post("/api/categories", QJsonObject{{"name", name}}, f.account.token).status, 201);
    // The four new names were posted past the dialog, so it has to read its list again.
    dialog->reload();
    QTRY_COMPARE(dialog->entries().size(), 5);
    QTest::qWait(50);
    const int five = dialog->panel()->height();
    // Four more rows must add over 100 pixels, and a dialog with one row must stay under 300. A
    // panel of fixed height fails this; the message gives both heights.
    QVERIFY2(five > one + 100 && one < 300, qPrintable(QStringLiteral("%1 then %2").arg(one).arg(five)));
    grabToPng(screen.get(), QStringLiteral("masters-dialog-1280x800"));
    dialog->closeTextButton()->click();
    // The pointer becomes null only when the dialog is destroyed, so this asks for more than a
    // hidden window.
    QTRY_VERIFY(!dialog);

    ServiceClient dead(QUrl(QStringLiteral("http://127.0.0.1:1")), f.session->tokens());
    screen->tabs().at(2)->click();
    dialog = screen->mastersDialog();
    QTRY_VERIFY(!dialog->errorText().isEmpty());
    QCOMPARE(dialog->noteText(), QString());
    screen->resize(1024, 640);
    grabToPng(screen.get(), QStringLiteral("masters-dialog-failed-1024x640"));
}

// The dialog lists, adds (blank and repeated Enter send nothing more), refuses a duplicate with the
// service's message, renames, deletes behind a confirmation; the screen's suggestions follow.
void TestProducts::mastersDialog()
{
    auto screen = f.openScreen(QStringLiteral("products"));
    QVERIFY(screen);
    screen->tabs().at(1)->click();
    QPointer<MastersModal> dialog = screen->mastersDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isOpen());
    QCOMPARE(screen->tabs().at(0)->property("active").toBool(), true); // the tab stays
    QTRY_COMPARE(dialog->noteText(), QStringLiteral("Nothing yet. Add your first one above."));
    QCOMPARE(dialog->newNameField()->placeholderText(), QStringLiteral("Add categories"));
    dialog->newNameField()->setText(QStringLiteral("   "));
    dialog->addButton()->click();
    // Adding sets the working state at once, so finding it unset directly after the click shows
    // that the blank name was not sent.
    QVERIFY(!dialog->isWorking());
    dialog->newNameField()->setText(QStringLiteral(" Tools "));
    // The two Returns follow each other without a wait. A single entry afterwards shows that the
    // second one added nothing, and its name has lost the spaces around it.
    QTest::keyClick(dialog->newNameField(), Qt::Key_Return);
    QTest::keyClick(dialog->newNameField(), Qt::Key_Return);
    QTRY_COMPARE(dialog->entries().size(), 1);
    QCOMPARE(dialog->newNameField()->text(), QString());
    QTRY_COMPARE(screen->categoryNames(), QStringList{"Tools"});
    // Differs from the stored "Tools" only in case, which the service counts as a duplicate. A
    // refused name stays in the field for correction, while an accepted one is cleared.
    dialog->newNameField()->setText(QStringLiteral("tools"));
    dialog->addButton()->click();
    QTRY_VERIFY(!dialog->errorText().isEmpty());
    QCOMPARE(dialog->newNameField()->text(), QStringLiteral("tools"));

    const qint64 id = dialog->entries().at(0).toObject().value("id").toInteger();
    // Row buttons are found by entry id and label. During a rename the row offers "Save", so the
    // label to ask for changes with the state of the row.
    dialog->rowButton(id, "Edit")->click();
    QVERIFY(dialog->renameField());
    dialog->renameField()->setText(QStringLiteral("  "));
    dialog->rowButton(id, "Save")->click();
    QCOMPARE(dialog->editingId(), id); // blanks: nothing sent, still renaming
    dialog->renameField()->setText(QStringLiteral("Hand Tools"));
    QTest::keyClick(dialog->renameField(), Qt::Key_Return);
    // editingId() goes back to 0 once the service has taken the new name. Return in the field does
    // the same as the "Save" button.
    QTRY_VERIFY(!dialog->editingId());
    QTRY_COMPARE(screen->categoryNames(), QStringList{"Hand Tools"});
    dialog->rowButton(id, "Delete")->click();
    QPointer<ConfirmDialog> confirm = screen->findChild<ConfirmDialog*>();
    QVERIFY(confirm);
    QCOMPARE(confirm->question(), QStringLiteral("Delete \"Hand Tools\"?"));
    confirm->yesButton()->click();
    // The list of the screen itself is checked, which proves that the deletion reaches the
    // suggestions and not only the open dialog.
    QTRY_VERIFY(screen->categoryNames().isEmpty());
    dialog->closeTextButton()->click();
    QTRY_VERIFY(!dialog);
    screen->tabs().at(2)->click();
    QVERIFY(screen->mastersDialog());
    // The third tab opens the same kind of dialog on another list; the resource tells which one it
    // works on.
    QCOMPARE(screen->mastersDialog()->resource(), QStringLiteral("brands"));
}

// Every page matching the search goes to the proposed file; that file imports again.
void TestProducts::exportThenImport()
{
    // Six items are more than the four that fit on a page, so an export of the visible rows alone
    // would give too few.
    for (int i = 0; i < 6; ++i) {
        QJsonObject body = item(QStringLiteral("Plate %1").arg(i), i);
        // The quotes inside the value have to survive two layers of escaping, first JSON and then
        // CSV, on the way out and back.
        body.insert("customFields", QJsonArray{QJsonObject{{"label", "Size"}, {"value", "\"L\""}}});
        body.insert("barcode", QStringLiteral("PL%1").arg(i));
        f.addItem(body);
    }
    // Does not match the search, so it must be missing from the file: six items are exported, not
    // seven.
    f.addItem(item(QStringLiteral("Spoon"), 1));
    auto screen = f.openScreen(QStringLiteral("products"));
    QVERIFY(screen);
    QTest::keyClicks(screen->searchField(), QStringLiteral("plate"));
    QTRY_COMPARE(screen->total(), 6);
    QTemporaryDir dir;
    QString proposed;
    const QString file = dir.filePath(QStringLiteral("out.csv"));
    // The first function answers for the save dialog and notes the proposed name, the second for
    // the open dialog. Both give the same path, so the import reads what the export wrote.
    screen->setFileChoosers([&](QWidget*, const QString& p) { proposed = p; return file; }, [&](QWidget*) { return file; });
    screen->exportButton()->click();
    QCOMPARE(screen->importButton()->text(), QStringLiteral("Working..."));
    QTRY_VERIFY(!screen->isWorking());
    QCOMPARE(screen->infoText(), QStringLiteral("Exported 6 items."));
    // The date in the name is the UTC one. Comparing with the local date would fail in the hours
    // when the two differ.
    QVERIFY(proposed.endsWith(QStringLiteral("products-") + QDateTime::currentDateTimeUtc().date().toString("yyyy-MM-dd") + ".csv"));
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    QVERIFY(bytes.startsWith("itemType,productName,sku,"));
    // JSON writes the value "L" with a backslash before each quote; CSV then doubles every quote
    // and puts the whole cell in quotes.
    QVERIFY(bytes.contains("\"[{\"\"label\"\":\"\"Size\"\",\"\"value\"\":\"\"\\\"\"L\\\"\"\"\"}]\""));

    // The exported items are removed first, as their barcodes are still taken and would make the
    // service refuse the imported ones.
    for (const QJsonValue& i : f.listed("plate"))
        f.removeItem(i.toObject().value("id").toInteger());
    screen->importButton()->click();
    QTRY_VERIFY(!screen->isWorking());
    QCOMPARE(screen->infoText(), QStringLiteral("Imported 6 items."));
    // Imported items get new ids, so this one is found by its barcode. Plate 3 was made with a
    // quantity of 3, which has to come back.
    const QJsonObject back = f.api->get(QStringLiteral("/api/items/barcode/PL3"), f.account.token).object().value("item").toObject();
    QCOMPARE(back.value("openingQuantity").toDouble(), 3.0);
    QCOMPARE(back.value("customFields").toArray().at(0).toObject().value("value").toString(), QStringLiteral("\"L\""));
}

void TestProducts::pictures_data()
{
    QTest::addColumn<QSize>("window");
    QTest::newRow("1280x800") << QSize(1280, 800);
    QTest::newRow("1024x640") << QSize(1024, 640);
}

void TestProducts::pictures()
{
    QFETCH(QSize, window);
    // The items differ on purpose: a long name with custom fields, one with no stock, one with
    // plenty, and a service.
    QJsonObject lens = item(QStringLiteral("Progressive Lens Blue Cut 1.56"), 12, QStringLiteral("Lenses"));
    lens.insert("customFields", QJsonArray{QJsonObject{{"label", "SPH"}, {"value", "-1.25"}}, QJsonObject{{"label", "CYL"}, {"value", "-0.50"}}});
    f.addItem(lens);
    f.addItem(item(QStringLiteral("Steel Glass 300 ml"), 0, QStringLiteral("Kitchen")));
    f.addItem(item(QStringLiteral("Copper Bottle"), 48, QStringLiteral("Kitchen")));
    QJsonObject service = item(QStringLiteral("Eye Test"), 0);
    service.insert("itemType", "Service");
    service.insert("primaryUnit", "NOS");
    f.addItem(service);
    auto screen = f.openScreen(QStringLiteral("products"), window);
    QVERIFY(screen);
    QTRY_COMPARE(screen->rows().size(), 4);
    QTest::qWait(100);
    // The size is part of each file name, so the second data row does not overwrite the pictures
    // of the first.
    const QString size = QStringLiteral("%1x%2").arg(window.width()).arg(window.height());
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("products-list-") + size).isEmpty());
    // The lens was added first, so it is row 3, the last one; its menu is pictured at the bottom
    // of the list.
    QVERIFY(clickAction(screen->table(), 3, QStringLiteral("menu")));
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("products-menu-") + size).isEmpty());
    screen->closeMenu();
    screen->createButton()->click();
    screen->form()->setCustomFieldsOpen(true);
    QTest::qWait(50);
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("products-drawer-") + size).isEmpty());
    // Puts the picture straight into the widget, without a file dialog, then scrolls the form
    // until it can be seen.
    screen->form()->image()->setDataUrl(pngDataUrl());
    revealWidgetNow(screen->form()->image());
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("products-drawer-middle-") + size).isEmpty());
    revealWidgetNow(screen->form()->field("maximumStock"));
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("products-drawer-lower-") + size).isEmpty());
    screen->drawer()->requestClose();
    // The same screen object also serves the stock view, so it is switched over and not opened
    // again.
    screen->setActiveScreen(QStringLiteral("inventory"));
    QTest::qWait(50);
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("products-stock-") + size).isEmpty());
    f.api->post("/api/categories", QJsonObject{{"name", "Kitchen"}}, f.account.token);
    f.api->post("/api/categories", QJsonObject{{"name", "Lenses"}}, f.account.token);
    screen->openMasters(QStringLiteral("categories"), QStringLiteral("Categories"));
    QTRY_COMPARE(screen->mastersDialog()->entries().size(), 2);
    // With one of the two entries being renamed, a single picture shows a plain row and a row in
    // editing.
    screen->mastersDialog()->startRename(screen->mastersDialog()->entries().at(0).toObject().value("id").toInteger());
    QTest::qWait(100);
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("products-masters-") + size).isEmpty());
}

QTEST_MAIN(TestProducts)
#include "tst_products.moc"
