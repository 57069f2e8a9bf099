// The document editor against the real service: product lines, the profile gate, pickers, Enter
// inside the register's drawer, saves refused for a taken number or by the service. Saves pictures
// of an invoice and a kacha bill in a drawer-sized host (1280x800 and 1024x640 windows).
#include "InvoiceEditorFixture.h"
#include "billing/EditorTaxSummary.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>

using namespace qv;
using namespace qv::test;

// Drives the document editor through its widgets and checks the result in three places: the
// widgets, the local InvoiceStore and what the service has stored. The usual path is to prepare a
// document in the store, call open() to build the editor over it, act by keys, clicks or direct
// store edits, then wait for a signal or message. Store edits and editor are two views of one
// document, so a test may change either side. The document must be prepared or loaded before the
// editor opens on it. Two table-driven tests need no editor window and call the pricing helpers
// directly.
class TestInvoiceEditor : public QObject, public EditorFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startAndSeed(QStringLiteral("tst_invoice_editor")); }
    // Qt Test runs init() and cleanup() around each data row, not just around each test function,
    // so the three openingIsNoEdit rows sign in three times.
    void init() { signIn(); }
    void cleanup() { signOut(); }

    // Qt Test finds the table by name: productLines_data() feeds productLines(), which then runs
    // once per row. Renaming one of the pair without the other leaves the test without its rows.
    void productLines_data();
    void productLines();
    void discountedRate_data();
    void discountedRate();
    void profileRequired();
    void newInvoiceFromPickers();
    void tabOrder();
    void enterStaysInEditor();
    void takenNumberRefused();
    void failedSaveShowsMessage();
    void openingIsNoEdit_data();
    void openingIsNoEdit();
    void pictures_data();
    void pictures();
};

void TestInvoiceEditor::productLines_data()
{
    // Values are streamed into a row in the order of these columns and must match their types
    // exactly; a plain string literal is stored as a QString.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QJsonObject>("product");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("lineTax");
    QTest::addColumn<double>("documentTax");
    QTest::addColumn<QString>("hsn");
    // 250 less 10 percent is 250 - 25 = 225, the rate expected in the rows built on this product.
    const QJsonObject glasses{{"productName", "Glasses"}, {"sellingPrice", 250}, {"discount", 10}, {"discountType", "percent"},
                              {"taxRate", 40}, {"hsnSac", "9004"}};
    // 300 off a price of 250 would give -50; the row below expects the rate to stop at 0.
    QJsonObject overDiscount = glasses;
    overDiscount.insert("discount", 300);
    overDiscount.insert("discountType", "amount");
    QJsonObject untaxedProduct = glasses;
    untaxedProduct.insert("taxRate", 0);
    // The key is removed rather than set to 0, because the two cases differ: a rate of 0 is a real
    // rate for the line, while a missing one falls back to the document's 12.
    QJsonObject noRate = glasses;
    noRate.remove("taxRate");
    QTest::newRow("percent discount, 40% on an invoice") << "invoice" << glasses << 225.0 << 40.0 << 40.0 << "9004";
    QTest::newRow("amount above the price") << "quotation" << overDiscount << 0.0 << 40.0 << 40.0 << "9004";
    // The line gets 0 but the document stays at 12, so a product's rate moves the document's rate
    // when it is above zero, as with 40 in the first row.
    QTest::newRow("0% product gives a 0% line") << "invoice" << untaxedProduct << 225.0 << 0.0 << 12.0 << "9004";
    QTest::newRow("product without rate takes the document's") << "invoice" << noRate << 225.0 << 12.0 << 12.0 << "9004";
    QTest::newRow("receipt: no tax, no HSN") << "receipt" << glasses << 225.0 << 0.0 << 0.0 << "";
}

// A picked product becomes a line at its discounted rate; the document's rate follows it.
void TestInvoiceEditor::productLines()
{
    QFETCH(QString, kind);
    QFETCH(QJsonObject, product);
    QFETCH(double, rate);
    QFETCH(double, lineTax);
    QFETCH(double, documentTax);
    QFETCH(QString, hsn);
    // A store of its own and no editor: addProductLine() works on the store alone, so the rules
    // are checked without widgets or a profile.
    InvoiceStore store;
    store.prepareNewInvoice(QString(), kind);
    // The starting rate of 12 differs from the products' 40 and 0, so the expected document rate
    // shows whether it was replaced or kept. A receipt starts at 0 and has to stay there although
    // the product carries 40.
    store.edit([&](invoices::Document& d) { d.payment.taxRate = kind == "receipt" ? 0 : 12; });
    editor::addProductLine(&store, product, kind);
    const QJsonObject line = lineAt(store, 0);
    QCOMPARE(line.value("rate").toDouble(), rate);
    // The full price is kept beside the discounted rate, so a line at 225 still knows its 250.
    QCOMPARE(line.value("mrp").toDouble(), 250.0);
    // QCOMPARE allows doubles a relative difference, which leaves no room around zero: an expected
    // 0.0 passes for exactly zero.
    QCOMPARE(line.value("taxRate").toDouble(), lineTax);
    QCOMPARE(store.payment().taxRate, documentTax);
    QCOMPARE(line.value("hsnSac").toString(), hsn);
    QCOMPARE(line.value("quantity").toDouble(), 1.0);
}

void TestInvoiceEditor::discountedRate_data()
{
    QTest::addColumn<double>("price");
    QTest::addColumn<double>("discount");
    QTest::addColumn<QString>("type");
    QTest::addColumn<double>("rate");
    // Halves of a paisa round away from zero on the decimal, though the doubles lie just below them.
    QTest::newRow("1.15 at 50%") << 1.15 << 50.0 << "percent" << 0.58;
    // Half of 2.05 is 1.025, which must give 1.03; rounding the binary product as it stands could
    // give 1.02.
    QTest::newRow("2.05 at 50%") << 2.05 << 50.0 << "percent" << 1.03;
    // 999.99 x 0.875 = 874.99125, rounded to 874.99. Read as an amount, the same 12.5 would give
    // 987.49, so the row tells the two types apart.
    QTest::newRow("percent is the default type") << 999.99 << 12.5 << "" << 874.99;
    QTest::newRow("amount") << 10.1 << 0.2 << "amount" << 9.9;
    QTest::newRow("amount above the price") << 100.0 << 300.0 << "amount" << 0.0;
    // Three decimals show that the price is passed through untouched when there is no discount;
    // rounding to paise would change it.
    QTest::newRow("no discount keeps the price") << 12.345 << 0.0 << "percent" << 12.345;
}

void TestInvoiceEditor::discountedRate()
{
    QFETCH(double, price);
    QFETCH(double, discount);
    QFETCH(QString, type);
    QFETCH(double, rate);
    const QJsonObject product{{"sellingPrice", price}, {"discount", discount}, {"discountType", type}};
    QCOMPARE(editor::discountedRate(product), rate);
}

// Without a company profile the card asks for one and nothing can be saved; its buttons navigate.
void TestInvoiceEditor::profileRequired()
{
    // The limits are dropped before another account is registered, so that requests counted during
    // earlier tests do not get this one refused.
    m_svc.forgetRateLimits();
    const Account bare = registerAccount(*m_api, QStringLiteral("bare"));
    QVERIFY2(bare.ok(), qPrintable(bare.error));
    // Takes the place of the session made in init(). The new session has to be signed in before
    // open() builds an editor that asks for the profile.
    m_session = std::make_unique<SignedInSession>(m_svc.baseUrl(), bare.token);
    QVERIFY(m_session->waitSignedIn());
    m_store->prepareNewInvoice(QString(), QStringLiteral("invoice"));
    auto host = open(QStringLiteral("invoice"), true);
    QVERIFY(host);
    InvoiceEditor* editor = host->editor;
    QVERIFY(!editor->businessDetailsReady());
    QVERIFY(editor->businessCard()->isVisible());
    QVERIFY(!editor->topSaveButton()->isEnabled());
    QVERIFY(!editor->bottomSaveButton()->isEnabled());
    // A spy records from its construction on, so it has to exist before the clicks.
    QSignalSpy navigate(editor, &InvoiceEditor::navigate);
    editor->createProfileButton()->click();
    editor->addCustomerButton()->click();
    QCOMPARE(navigate.size(), 2);
    // The first index is the emission, the second its argument: the profile button comes first,
    // then the customer button.
    QCOMPARE(navigate.at(0).at(0).toString(), QStringLiteral("company"));
    QCOMPARE(navigate.at(1).at(0).toString(), QStringLiteral("customers"));
}

// Customer and products picked from the service's lists, bank and signature filled in, saved, read back.
void TestInvoiceEditor::newInvoiceFromPickers()
{
    // The argument is the last number used, not the new one: 400 here becomes INV-2026-401, the
    // number read back after the save.
    m_store->prepareNewInvoice(QStringLiteral("INV-2026-400"), QStringLiteral("invoice"));
    auto host = open(QStringLiteral("invoice"), true);
    QVERIFY(host);
    InvoiceEditor* editor = host->editor;
    QVERIFY(editor->businessDetailsReady());
    QVERIFY(!editor->businessCard()->isVisible());
    // A new invoice opens with the cursor in the customer search, so the keys below need no click
    // first.
    QCOMPARE(QApplication::focusWidget(), editor->customerPicker()->field());
    QCOMPARE(editor->bottomBank()->text(), QStringLiteral("HDFC Bank"));
    QCOMPARE(editor->bottomSignature()->text(), QStringLiteral("R. Sharma"));
    QCOMPARE(editor->profile()->bankSummary()->text(),
             QStringLiteral("HDFC Bank\nSharma Opticals - 50100234567\nUPI: sharma@hdfc"));
    QCOMPARE(m_store->company().name, QStringLiteral("Sharma Opticals"));

    SearchPicker* customers = editor->customerPicker();
    QTest::keyClicks(customers->field(), QStringLiteral("gupta"));
    QVERIFY(!customers->isBusy()); // nothing asked before the quiet period
    // Keeps the event loop turning until the quiet period has passed and the service has answered;
    // a plain check here would fail.
    QTRY_VERIFY(customers->isOpen());
    QCOMPARE(customers->resultList()->count(), 2);
    // Two customers match and their order is not taken for granted, so the row is found by its
    // text. If neither fits, the next check fails.
    const int row = customers->resultList()->item(0)->text().startsWith("Gupta Stores") ? 0 : 1;
    QVERIFY(customers->resultList()->item(row)->text().contains(QStringLiteral("+91 98450 12345  ·  accounts@gupta.in")));
    // visualItemRect() gives viewport coordinates, so the press has to go to the viewport and not
    // to the list widget itself.
    const QPoint at = customers->resultList()->visualItemRect(customers->resultList()->item(row)).center();
    // A press without a release is enough: the picker must take the choice on the press.
    QTest::mousePress(customers->resultList()->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(m_store->client().phone, QStringLiteral("+91 98450 12345"));
    QCOMPARE(m_store->client().address, QStringLiteral("Howrah"));
    QCOMPARE(editor->selectedCustomer()->text(), QStringLiteral("Selected: Gupta Stores - +91 98450 12345"));
    QVERIFY(!customers->isOpen());

    SearchPicker* products = editor->productPicker();
    for (const char* name : {"reading", "cleaner"}) {
        products->field()->setFocus();
        // The field keeps the name of the product just picked. Without selecting it, "cleaner"
        // would be typed into the first product's name and find nothing.
        products->field()->selectAll();
        QTest::keyClicks(products->field(), QLatin1String(name));
        QTRY_VERIFY(products->isOpen());
        // Down moves from the field into the results and Return takes the highlighted one, so the
        // picker works without the mouse.
        QTest::keyClick(products->field(), Qt::Key_Down);
        QTest::keyClick(products->field(), Qt::Key_Return);
    }
    QCOMPARE(editor->lines()->rows().size(), 2);
    QCOMPARE(products->field()->text(), QStringLiteral("Lens Cleaner"));
    // The second row is the cleaner. Its spin box writes through to the store, which is how the 3
    // reaches the saved payload.
    editor->lines()->rows().at(1)->quantity()->setValue(3);

    QSignalSpy saved(editor, &InvoiceEditor::saved);
    editor->bottomSaveButton()->click();
    // Checked before the event loop runs again, while the save is still under way. Both buttons
    // belong to the same save, so the top one is locked although the bottom one was clicked.
    QCOMPARE(editor->bottomSaveButton()->text(), QStringLiteral("Saving..."));
    QVERIFY(!editor->topSaveButton()->isEnabled());
    QTRY_COMPARE(saved.size(), 1);
    const QJsonObject payload = stored(QStringLiteral("INV-2026-401"));
    QCOMPARE(payload.value("client").toObject().value("name").toString(), QStringLiteral("Gupta Stores"));
    const QJsonArray items = payload.value("items").toArray();
    QCOMPARE(items.size(), 2);
    // The discounted rate is what gets stored: 250 less 10 percent.
    QCOMPARE(items.at(0).toObject().value("rate").toDouble(), 225.0);
    QCOMPARE(items.at(1).toObject().value("unit").toString(), QStringLiteral("BTL"));
    QCOMPARE(items.at(1).toObject().value("quantity").toDouble(), 3.0);
    QCOMPARE(payload.value("payment").toObject().value("bankName").toString(), QStringLiteral("HDFC Bank"));
    QVERIFY(payload.value("signature").toObject().value("imageData").toString().startsWith("data:image/png"));
}

// Tab follows the form, the lines made after the rest included.
void TestInvoiceEditor::tabOrder()
{
    m_store->prepareNewInvoice(QString(), QStringLiteral("invoice"));
    auto host = open(QStringLiteral("invoice"), true);
    QVERIFY(host);
    InvoiceEditor* editor = host->editor;
    SearchPicker* customers = editor->customerPicker();
    // Two lines are added so that the tab order is tested on a row made after the fields that
    // follow it on the form.
    editor->lines()->addButton()->click();
    editor->lines()->addButton()->click();
    QCOMPARE(editor->lines()->rows().size(), 2);
    LineRow* second = editor->lines()->rows().at(1);
    // Pairs of a field and the one Tab must reach from it. The step from the second row's remove
    // button to the add button fails if new rows are left at the end of the focus chain.
    const QList<QPair<QWidget*, QWidget*>> tabs{{customers->field(), editor->numberField()},
                                                {editor->numberField(), editor->statusSelect()},
                                                {second->rate(), static_cast<QWidget*>(second->taxInclusive())},
                                                {second->taxInclusive(), second->removeButton()},
                                                {second->removeButton(), editor->lines()->addButton()},
                                                {editor->lines()->addButton(), editor->taxSummary()->placeOfSupply()},
                                                {editor->taxSummary()->placeOfSupply(), editor->taxSummary()->supply()},
                                                {editor->taxSummary()->supply(), editor->taxSummary()->discount()},
                                                {editor->taxSummary()->discount(), editor->taxSummary()->reverseCharge()},
                                                {editor->taxSummary()->reverseCharge(), editor->notes()}};
    QCoreApplication::processEvents(); // new rows show in the next turn
    for (const auto& [from, to] : tabs) {
        // Focus is set anew for each pair, so the list may have gaps, such as the one between the
        // status and the second line's rate.
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), to);
    }
}

// Inside the register's drawer, a scanner's Enter in the barcode field and Enter in a picker stay in
// the editor; Enter elsewhere still asks the drawer to save.
void TestInvoiceEditor::enterStaysInEditor()
{
    m_store->prepareNewInvoice(QString(), QStringLiteral("invoice"));
    QWidget window;
    window.resize(1024, 640);
    // The window owns the drawer, and the layout hands the editor to the drawer, so both go when
    // the window leaves scope. That is before cleanup() runs, while the store they use still
    // exists.
    auto* drawer = new SideDrawer(&window);
    auto* editor = new InvoiceEditor(m_store.get(), QStringLiteral("invoice"));
    drawer->bodyLayout()->addWidget(editor);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    drawer->open();
    // The test builds its own window instead of calling open(), so it has to start the editor and
    // wait for the profile itself.
    editor->begin(true);
    QTRY_VERIFY(editor->businessDetailsReady());
    QSignalSpy saveAsked(drawer, &SideDrawer::saveRequested);

    QTest::keyClicks(editor->barcode()->field(), QStringLiteral("8901234567890"));
    QTest::keyClick(editor->barcode()->field(), Qt::Key_Return);
    // The lookup is answered later; the line in the store proves that Enter was used by the
    // barcode field and not merely swallowed.
    QTRY_COMPARE(m_store->items().size(), 1);
    QTest::keyClicks(editor->customerPicker()->field(), QStringLiteral("zzz"));
    // Return follows the typing at once, within the quiet period, so there is no list to pick from
    // yet. Even then the key must not travel on to the drawer.
    QTest::keyClick(editor->customerPicker()->field(), Qt::Key_Return);
    QCOMPARE(saveAsked.size(), 0);
    // The counter-check: from a plain field Return does reach the drawer, so the zero above is not
    // just a dead connection.
    QTest::keyClick(editor->numberField(), Qt::Key_Return);
    QCOMPARE(saveAsked.size(), 1);
    QVERIFY(!grabToPng(&window, QStringLiteral("editor-invoice-in-drawer-1024x640")).isEmpty());
}

// A created document whose number is stored is refused and everything typed stays; with a new
// number it saves. A loaded document replaces the stored one.
void TestInvoiceEditor::takenNumberRefused()
{
    // Written straight to the service, past the store, so the number is taken without the editor
    // having any part in it.
    QCOMPARE(m_api->put(QStringLiteral("/api/invoices/QT-2026-050"),
                        {{"payload", QJsonObject{{"documentType", "quotation"}, {"client", QJsonObject{{"name", "Old"}}},
                                                 {"invoice", QJsonObject{{"number", "QT-2026-050"}}}}}},
                        m_account.token).status, 200);
    // 049 as the last number makes the editor propose 050, the one just stored.
    m_store->prepareNewInvoice(QStringLiteral("QT-2026-049"), QStringLiteral("quotation"));
    auto host = open(QStringLiteral("quotation"), true);
    QVERIFY(host);
    InvoiceEditor* editor = host->editor;
    QCOMPARE(editor->numberField()->text(), QStringLiteral("QT-2026-050"));
    editor->customerPicker()->field()->setFocus();
    m_store->edit([&](invoices::Document& d) { d.client.name = QStringLiteral("New Buyer"); });
    editor->lines()->addButton()->click();
    QTest::keyClicks(editor->lines()->rows().at(0)->productName(), QStringLiteral("Frames"));

    QSignalSpy saved(editor, &InvoiceEditor::saved);
    editor->bottomSaveButton()->click();
    QTRY_COMPARE(editor->saveMessage()->errorText(), QStringLiteral("Quotation QT-2026-050 already exists. Change the number."));
    QCOMPARE(saved.size(), 0);
    // A refused save leaves the store in the same state as a failed one, so the document does not
    // count as synced.
    QCOMPARE(m_store->syncStatus(), QStringLiteral("offline"));
    QVERIFY(editor->bottomSaveButton()->isEnabled());
    QCOMPARE(editor->bottomSaveButton()->text(), QStringLiteral("Save Quotation"));
    QCOMPARE(m_store->client().name, QStringLiteral("New Buyer"));
    QCOMPARE(editor->lines()->rows().at(0)->productName()->text(), QStringLiteral("Frames"));
    // The refusal must also hold on the service: the stored quotation still has its first client.
    QCOMPARE(stored(QStringLiteral("QT-2026-050")).value("client").toObject().value("name").toString(), QStringLiteral("Old"));

    editor->numberField()->setFocus();
    editor->numberField()->selectAll();
    QTest::keyClicks(editor->numberField(), QStringLiteral("QT-2026-051"));
    editor->bottomSaveButton()->click();
    // The spy has been counting since before the refused attempt, so a total of 1 means that just
    // the second save went through.
    QTRY_COMPARE(saved.size(), 1);
    QCOMPARE(stored(QStringLiteral("QT-2026-051")).value("client").toObject().value("name").toString(), QStringLiteral("New Buyer"));

    // Loaded for editing: the save replaces the stored document.
    host.reset();
    // The first editor is gone before the store takes on another document, so it cannot react to
    // the change.
    m_store->loadInvoice(QStringLiteral("QT-2026-050"));
    // Loading is asynchronous. Opening sooner would build the editor on a document that has not
    // arrived yet.
    QTRY_COMPARE(m_store->syncStatus(), QStringLiteral("ready"));
    // The false marks the document as not newly created, which is why saving under a stored number
    // now replaces it instead of being refused.
    host = open(QStringLiteral("quotation"), false);
    QVERIFY(host);
    m_store->edit([&](invoices::Document& d) { d.client.name = QStringLiteral("Edited"); });
    // The earlier spy watched the destroyed editor, so the new one needs its own.
    QSignalSpy savedAgain(host->editor, &InvoiceEditor::saved);
    host->editor->topSaveButton()->click();
    QTRY_COMPARE(savedAgain.size(), 1);
    QCOMPARE(stored(QStringLiteral("QT-2026-050")).value("client").toObject().value("name").toString(), QStringLiteral("Edited"));
}

// The service's refusal shows in the editor; nothing claims the document was saved.
void TestInvoiceEditor::failedSaveShowsMessage()
{
    m_store->prepareNewInvoice(QString(), QStringLiteral("invoice"));
    auto host = open(QStringLiteral("invoice"), false);
    QVERIFY(host);
    InvoiceEditor* editor = host->editor;
    editor->numberField()->setFocus();
    editor->numberField()->selectAll();
    // Three spaces are not an empty text, and the store keeps them untrimmed, so the blank number
    // gets as far as the save.
    QTest::keyClicks(editor->numberField(), QStringLiteral("   "));
    QCOMPARE(m_store->invoice().number, QStringLiteral("   "));
    QSignalSpy saved(editor, &InvoiceEditor::saved);
    editor->topSaveButton()->click();
    // Waits for any message first; a wrong text then fails in the next line at once instead of
    // running into the timeout.
    QTRY_VERIFY(!editor->saveMessage()->errorText().isEmpty());
    QCOMPARE(editor->saveMessage()->errorText(), QStringLiteral("The document needs a number."));
    QCOMPARE(saved.size(), 0);
    QCOMPARE(m_store->syncStatus(), QStringLiteral("offline"));
}

void TestInvoiceEditor::openingIsNoEdit_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<bool>("created");
    QTest::newRow("new invoice") << "invoice" << true;
    QTest::newRow("new kacha bill (its first line)") << "kacha" << true;
    QTest::newRow("loaded receipt (taxes cleared)") << "receipt" << false;
}

// What the opening does by itself (the kacha bill's first line, a receipt's cleared taxes, the
// profile's bank account and signature) is no unsaved change; a typed one is, until it is saved.
void TestInvoiceEditor::openingIsNoEdit()
{
    QFETCH(QString, kind);
    QFETCH(bool, created);
    m_store->prepareNewInvoice(QString(), kind);
    // The line is put in after prepareNewInvoice(), which starts a new document. It carries a tax
    // rate and an HSN code so that opening the receipt has something to clear.
    if (!created) {
        QJsonArray items{QJsonObject{{"id", "r1"}, {"productName", "Advance"}, {"quantity", 1}, {"rate", 500}, {"taxRate", 18}, {"hsnSac", "9983"}}};
        m_store->setItems(api::readRecords<invoices::Line>(items));
    }
    auto host = open(kind, created);
    QVERIFY(host);
    InvoiceEditor* editor = host->editor;
    QVERIFY(editor->businessDetailsReady());
    QCOMPARE(m_store->payment().bankName, QStringLiteral("HDFC Bank")); // filled in by the profile
    // Checked after the bank name has arrived, so the profile has already altered the document;
    // before that, the check could pass because nothing had happened yet.
    QVERIFY(!editor->hasUnsavedChanges());
    editor->numberField()->setFocus();
    // Without selectAll() the 7 is added to the generated number, so the document has changed but
    // can still be saved.
    QTest::keyClicks(editor->numberField(), QStringLiteral("7"));
    QVERIFY(editor->hasUnsavedChanges());
    QSignalSpy saved(editor, &InvoiceEditor::saved);
    editor->bottomSaveButton()->click();
    QTRY_COMPARE(saved.size(), 1);
    // A successful save makes the saved state the new point of comparison.
    QVERIFY(!editor->hasUnsavedChanges());
}

void TestInvoiceEditor::pictures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
    // The window text goes into the file name; the size column is what sets the host. Its width is
    // the drawer's 640 in all rows and its height that of the window.
    QTest::addColumn<QString>("window");
    QTest::newRow("invoice 1280x800") << "invoice" << QSize(640, 800) << "1280x800";
    QTest::newRow("invoice 1024x640") << "invoice" << QSize(640, 640) << "1024x640";
    QTest::newRow("kacha 1280x800") << "kacha" << QSize(640, 800) << "1280x800";
    QTest::newRow("kacha 1024x640") << "kacha" << QSize(640, 640) << "1024x640";
}

// The editor as the drawer shows it (the visible part) and whole, with a picked customer and lines.
void TestInvoiceEditor::pictures()
{
    QFETCH(QString, kind);
    QFETCH(QSize, size);
    QFETCH(QString, window);
    m_store->prepareNewInvoice(QString(), kind);
    auto host = open(kind, true, size);
    QVERIFY(host);
    InvoiceEditor* editor = host->editor;
    // The customer is set in the store rather than picked, because a kacha bill has no customer
    // picker.
    m_store->edit([](invoices::Document& d) {
        d.client = invoices::Client::fromJson(QJsonObject{{"name", "Gupta Stores"}, {"phone", "+91 98450 12345"}, {"address", "Howrah"}});
    });
    editor::addProductLine(m_store.get(), QJsonObject{{"productName", "Reading Glasses"}, {"sellingPrice", 250}, {"taxRate", 18},
                                                      {"hsnSac", "9004"}, {"barcode", "8901234567890"}}, kind);
    // customerPicker() is null for a kacha bill, so the search is typed for the invoice alone.
    if (kind == QLatin1String("invoice"))
        QTest::keyClicks(editor->customerPicker()->field(), QStringLiteral("Gupta"));
    // A fixed wait, since the two kinds share no single state to wait for; it leaves time for the
    // typed search to show its results.
    QTest::qWait(400);
    const QString name = QStringLiteral("editor-%1-%2").arg(kind, window);
    // Grabbing the scroll area gives the visible part, while grabbing the widget inside it gives
    // the full length of the form.
    QVERIFY(!grabToPng(&host->area, name).isEmpty());
    // The whole form does not depend on the window's height, so one picture per kind is enough,
    // for example editor-kacha-1280x800-whole.
    if (size.height() == 800)
        QVERIFY(!grabToPng(host->area.widget(), name + QStringLiteral("-whole")).isEmpty());
}

// Supplies main() with a QApplication, so this file builds as a program of its own. The moc
// include has to follow because the Q_OBJECT class is defined in a source file, not in a header.
QTEST_MAIN(TestInvoiceEditor)
#include "tst_invoice_editor.moc"
