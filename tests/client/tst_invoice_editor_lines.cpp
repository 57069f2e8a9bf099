// The document editor's lines against the real service: barcode scans (keyboard and camera),
// a product created for an unknown code, kacha bills, receipts, long documents.
#include "InvoiceEditorFixture.h"

using namespace qv;
using namespace qv::test;

// Follows document lines from their source (a scan, a new product, a default kacha line or lines
// already in the store) through the editor's rows to the store and, for some, to the service. The
// document is prepared first and lines set by hand go in before open(), since opening may itself
// change them. Lookups, saves and the building of long row lists finish in later event loop turns,
// so the tests wait for a state before they count. Row widgets may be replaced when a line's
// fields change, but must survive when other lines come and go.
class TestInvoiceEditorLines : public QObject, public EditorFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startAndSeed(QStringLiteral("tst_invoice_editor_lines")); }
    void init() { signIn(); }
    void cleanup() { signOut(); }

    void barcodeScans();
    void createForUnknownBarcode();
    void kachaBill();
    void receiptClearsTaxes();
    void longDocumentRows();
};

// A scanner gun types digits and Enter: three scans make one line of quantity 3; the camera's
// decoded text is looked up the same way and the scanner goes away.
void TestInvoiceEditorLines::barcodeScans()
{
    m_store->prepareNewInvoice(QString(), QStringLiteral("barcode"));
    auto host = open(QStringLiteral("barcode"), true);
    QVERIFY(host);
    BarcodeBlock* block = host->editor->barcode();
    // A scanner types wherever the focus is, so the field must have it from the start.
    QCOMPARE(QApplication::focusWidget(), block->field());
    for (int scan = 1; scan <= 3; ++scan) {
        // The keys go to whatever has the focus, not to the field by name, so the second scan
        // works only if the first one gave the focus back.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("8901234567890"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!block->isBusy());
        // The text is the same after each scan and cannot tell them apart; the emptied field and
        // the final quantity do that.
        QCOMPARE(block->status()->successText(), QStringLiteral("Reading Glasses added (barcode 8901234567890)."));
        QVERIFY(block->field()->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), block->field());
    }
    QCOMPARE(m_store->items().size(), 1);
    // The same barcode raises the quantity of its line, 1 + 1 + 1 = 3, instead of adding lines.
    QCOMPARE(lineAt(*m_store, 0).value("quantity").toDouble(), 3.0);
    QCOMPARE(host->editor->lines()->rows().at(0)->quantity()->value(), 3.0);
    QCOMPARE(host->editor->findChild<QLabel*>("Price")->text(), QStringLiteral("₹ 250.00"));
    QCOMPARE(host->editor->findChild<QLabel*>("Discount")->text(), QStringLiteral("10%"));
    QCOMPARE(host->editor->findChild<QLabel*>("Available Stock")->text(), QStringLiteral("40"));

    block->cameraButton()->click();
    // A QPointer turns null when the scanner is deleted, which is what the waits below look for; a
    // plain pointer would dangle.
    QPointer<CameraScanner> scanner = block->scanner();
    QVERIFY(scanner);
    // Emitted by hand, so no camera is needed. The space and line break around the code must be
    // trimmed or the lookup would not find the product.
    Q_EMIT scanner->detected(QStringLiteral(" 8901234567890\n"));
    QTRY_VERIFY(!scanner);
    QTRY_COMPARE(lineAt(*m_store, 0).value("quantity").toDouble(), 4.0);

    block->cameraButton()->click();
    scanner = block->scanner();
    Q_EMIT scanner->closeRequested();
    QTRY_VERIFY(!scanner);
    // Closing the scanner without a code adds nothing: the quantity stays at the 4 reached by the
    // camera scan.
    QCOMPARE(lineAt(*m_store, 0).value("quantity").toDouble(), 4.0);
}

// An unknown code is offered for a new product; a blank name is refused; the new item is stored
// with the code and added.
void TestInvoiceEditorLines::createForUnknownBarcode()
{
    m_store->prepareNewInvoice(QString(), QStringLiteral("invoice"));
    auto host = open(QStringLiteral("invoice"), true);
    QVERIFY(host);
    BarcodeBlock* block = host->editor->barcode();
    block->field()->setFocus();
    QTest::keyClicks(block->field(), QStringLiteral("7001"));
    // The button takes the same path as Enter in the field.
    block->addButton()->click();
    // Read before the event loop runs again, while the lookup is still waiting for its answer.
    QCOMPARE(block->addButton()->text(), QStringLiteral("Looking up..."));
    QTRY_VERIFY(!block->isBusy());
    QCOMPARE(block->status()->errorText(), QStringLiteral("No product found for barcode 7001."));
    // After a miss the code stays in the field, because the new product is created with it; it is
    // cleared once that has succeeded.
    QCOMPARE(block->field()->text(), QStringLiteral("7001"));
    QVERIFY(block->createForm()->isVisible());

    block->createButton()->click();
    // No wait here: the blank name is refused on the spot.
    QCOMPARE(block->status()->errorText(), QStringLiteral("Enter a product name to create it."));
    // The spaces around the name are typed on purpose; the message and the stored item must both
    // have it trimmed.
    QTest::keyClicks(block->newName(), QStringLiteral("  Sunglasses "));
    QTest::keyClicks(block->newPrice(), QStringLiteral("799.5"));
    QTest::keyClick(block->newPrice(), Qt::Key_Return);
    QTRY_COMPARE(block->status()->successText(), QStringLiteral("Sunglasses created and added."));
    QVERIFY(!block->createForm()->isVisible());
    QVERIFY(block->field()->text().isEmpty());
    QCOMPARE(lineAt(*m_store, 0).value("rate").toDouble(), 799.5);
    // No tax rate was entered, yet the new product's line carries 5.
    QCOMPARE(lineAt(*m_store, 0).value("taxRate").toDouble(), 5.0);
    const Reply item = m_api->get(QStringLiteral("/api/items/barcode/7001"), m_account.token);
    QCOMPARE(item.status, 200);
    QCOMPARE(item.object().value("item").toObject().value("productName").toString(), QStringLiteral("Sunglasses"));
}

// A kacha bill: typed customer, one line with the optician's fields, fields added and removed,
// no tax fields; saved as typed.
void TestInvoiceEditorLines::kachaBill()
{
    m_store->prepareNewInvoice(QString(), QStringLiteral("kacha"));
    auto host = open(QStringLiteral("kacha"), true);
    QVERIFY(host);
    InvoiceEditor* editor = host->editor;
    QCOMPARE(editor->sectionTitle()->text(), QStringLiteral("Kachaa Bill Details"));
    QCOMPARE(editor->bottomSaveButton()->text(), QStringLiteral("Save Kachaa Bill"));
    // The pickers do not exist for this kind, they are not just hidden, so code that handles
    // several kinds must check for null.
    QVERIFY(!editor->customerPicker());
    QVERIFY(!editor->productPicker());
    QCOMPARE(QApplication::focusWidget(), editor->clientName());
    QCOMPARE(editor->lines()->rows().size(), 1);
    LineRow* row = editor->lines()->rows().at(0);
    QVERIFY(!row->hsnSac() && !row->taxSlab());
    QVERIFY(showsLabel(row, QStringLiteral("Product 1")));
    QVERIFY(showsLabel(editor, QStringLiteral("Add items directly and enter custom fields like SPH, CYL, AXIS, Lens Type.")));
    QStringList labels;
    // Field labels are line edits, since the user may rename them.
    for (QLineEdit* edit : row->fieldLabels())
        labels << edit->text();
    QCOMPARE(labels, editor::kDefaultKachaFields);

    QTest::keyClicks(editor->clientName(), QStringLiteral("Meera Das"));
    QTest::keyClicks(row->productName(), QStringLiteral("Progressive lens"));
    QTest::keyClicks(row->fieldValues().at(0), QStringLiteral("-2.00"));
    // click() does not move the focus as a real press would, so the button gets it first.
    row->addFieldButton()->setFocus();
    row->addFieldButton()->click();
    // The row is fetched again because adding a field may rebuild it, which would leave the old
    // pointer stale.
    row = editor->lines()->rows().at(0);
    QCOMPARE(row->fieldLabels().size(), 5);
    QCOMPARE(QApplication::focusWidget(), row->fieldLabels().last());
    QTest::keyClicks(row->fieldLabels().last(), QStringLiteral("ADD"));
    row->findChildren<QPushButton*>("removeField").at(1)->click(); // CYL
    // The removal shows in a later turn. The wait looks the row up anew on each try, so it also
    // copes with a replaced row.
    QTRY_COMPARE(editor->lines()->rows().at(0)->fieldLabels().size(), 4);
    editor->lines()->addButton()->click();
    QCOMPARE(editor->lines()->rows().size(), 2);

    QSignalSpy saved(editor, &InvoiceEditor::saved);
    editor->topSaveButton()->click();
    QTRY_COMPARE(saved.size(), 1);
    // With no last number given, the series starts at 001.
    const QJsonObject payload = stored(QStringLiteral("KB-2026-001"));
    QCOMPARE(payload.value("client").toObject().value("name").toString(), QStringLiteral("Meera Das"));
    const QJsonArray fields = payload.value("items").toArray().at(0).toObject().value("customFields").toArray();
    QCOMPARE(fields.size(), 4);
    // The outer brackets keep the commas inside the braces from being read as further macro
    // arguments.
    QCOMPARE(fields.at(0).toObject(), (QJsonObject{{"label", "SPH"}, {"value", "-2.00"}}));
    // With CYL gone, AXIS moves up to index 1 and the added field ends at index 3: 4 + 1 - 1 = 4
    // fields.
    QCOMPARE(fields.at(1).toObject().value("label").toString(), QStringLiteral("AXIS"));
    QCOMPARE(fields.at(3).toObject(), (QJsonObject{{"label", "ADD"}, {"value", ""}}));
    QCOMPARE(payload.value("payment").toObject().value("taxRate").toDouble(), 0.0);
}

// Opening a receipt whose lines carry tax rates and HSN codes clears them and writes the draft.
void TestInvoiceEditorLines::receiptClearsTaxes()
{
    m_store->prepareNewInvoice(QString(), QStringLiteral("receipt"));
    m_store->setItems(api::readRecords<invoices::Line>(
        QJsonArray{QJsonObject{{"id", "aaaaaaaa"}, {"productName", "Repair"}, {"hsnSac", "9987"}, {"taxRate", 18}, {"quantity", 1}, {"rate", 500}}}));
    // The document has a rate of its own beside the line's, so both need clearing.
    m_store->edit([&](invoices::Document& d) { d.payment.taxRate = 18; });
    auto host = open(QStringLiteral("receipt"), true);
    QVERIFY(host);
    InvoiceEditor* editor = host->editor;
    QCOMPARE(lineAt(*m_store, 0).value("taxRate").toDouble(), 0.0);
    QCOMPARE(lineAt(*m_store, 0).value("hsnSac").toString(), QString());
    QCOMPARE(m_store->payment().taxRate, 0.0);
    // The draft is kept in the settings as JSON text. Nothing was typed, so the cleared values can
    // have got there only through the opening.
    const QJsonObject draft = QJsonDocument::fromJson(QSettings().value(InvoiceStore::kDraftKey).toString().toUtf8()).object();
    QCOMPARE(draft.value("items").toArray().at(0).toObject().value("hsnSac").toString(), QString());
    QVERIFY(!editor->lines()->rows().at(0)->hsnSac());
    QVERIFY(showsLabel(editor, QStringLiteral("Receipt Items")));
    QVERIFY(showsLabel(editor, QStringLiteral("Select Customer / Payee")));
    QCOMPARE(editor->bottomSaveButton()->text(), QStringLiteral("Save Receipt"));
}

// A long document gets its rows over a few turns; removing or adding a line keeps the other rows
// (and what they hold) and renumbers the kacha headings.
void TestInvoiceEditorLines::longDocumentRows()
{
    m_store->prepareNewInvoice(QString(), QStringLiteral("kacha"));
    QList<invoices::Line> lines;
    for (int i = 1; i <= 10; ++i) {
        invoices::Line line = editor::kachaLine();
        line.productName = QStringLiteral("Lens %1").arg(i);
        lines.append(line);
    }
    // Set before the editor opens, so that it meets all ten lines at once.
    m_store->setItems(lines);
    auto host = open(QStringLiteral("kacha"), false);
    QVERIFY(host);
    LinesSection* section = host->editor->lines();
    // Until the section is complete, rows() may hold just a part of the lines and the indexes
    // below could be out of range.
    QTRY_VERIFY(section->isComplete());
    QCOMPARE(section->rows().size(), 10);
    LineRow* third = section->rows().at(2);
    QVERIFY(showsLabel(third, QStringLiteral("Product 3")));

    section->rows().at(1)->removeButton()->click();
    QCOMPARE(section->rows().size(), 9);
    // The same widget, not an equal one: it moved from index 2 to 1 and its heading from 3 to 2,
    // while its text is still Lens 3. A rebuilt row would lose the cursor and anything half typed.
    QCOMPARE(section->rows().at(1), third);
    QVERIFY(showsLabel(third, QStringLiteral("Product 2")));
    QCOMPARE(third->productName()->text(), QStringLiteral("Lens 3"));

    section->addButton()->click();
    QTRY_VERIFY(section->isComplete());
    QCOMPARE(section->rows().size(), 10);
    QCOMPARE(section->rows().at(1), third);
    // The new line is the last one and takes the focus, so typing can go on without a click.
    QCOMPARE(QApplication::focusWidget(), section->rows().last()->productName());
}

QTEST_MAIN(TestInvoiceEditorLines)
#include "tst_invoice_editor_lines.moc"
