// The register's editing drawer and its outcomes as a shopkeeper meets them, against the real
// service: each opening starts afresh, an edit keeps the e-way bill, unsaved edits and Reset ask
// first, numbers are never cut, cancelled bills owe nothing, the preview reports its own results,
// WhatsApp without a browser, and the service going away.
#include "RegisterFixture.h"

using namespace qv;
using namespace qv::test;

class TestRegisterEditing : public QObject, public RegisterFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startService(QStringLiteral("tst_register_editing")); }
    void init() { newAccount(); }
    void cleanup() { endAccount(); }

    void eachOpeningStartsAfresh();
    void editKeepsTheEwayBill();
    void unsavedEditsAskBeforeClosing();
    void numberColumnFitsItsContent();
    void cancelledBillsOweNothing();
    void previewShowsItsOwnResults();
    void whatsAppWithoutABrowser();
    void serviceDown();
};

// "+ Create", Edit and Duplicate each open a new editor at the top: no search text or results, no
// barcode message of the last bill. An edited bill's drawer names it; a barcode bill's focus is in
// the barcode field, where a scanner types.
void TestRegisterEditing::eachOpeningStartsAfresh()
{
    seedShop();
    save(document("INV-001", "Sent", "Asha Stores", 500));
    auto screen = openScreen("sales", "invoice");
    QVERIFY(screen);
    QTRY_COMPARE(screen->list().size(), 1);
    screen->openCreate();
    InvoiceEditor* first = screen->editor();
    QTRY_VERIFY(first->businessDetailsReady());
    QTest::keyClicks(first->customerPicker()->field(), QStringLiteral("gupta"));
    QTRY_VERIFY(first->customerPicker()->isOpen());
    QTest::keyClicks(first->barcode()->field(), QStringLiteral("000111"));
    QTest::keyClick(first->barcode()->field(), Qt::Key_Return);
    QTRY_VERIFY(!first->barcode()->status()->text().isEmpty());
    auto* scroll = screen->drawer()->findChild<QScrollArea*>();
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QVERIFY(scroll->verticalScrollBar()->value() > 0);
    screen->drawer()->closeButton()->click(); // nothing of the document changed: no question
    QVERIFY(!screen->drawer()->isOpen());

    const auto fresh = [&](const QString& kicker, const QString& title) {
        QVERIFY(screen->drawer()->isOpen());
        InvoiceEditor* editor = screen->editor();
        QVERIFY(editor != first);
        QCOMPARE(editor->customerPicker()->field()->text(), QString());
        QVERIFY(!editor->customerPicker()->isOpen());
        QCOMPARE(editor->barcode()->field()->text(), QString());
        QCOMPARE(editor->barcode()->status()->text(), QString());
        QCOMPARE(editor->productPicker()->field()->text(), QString());
        QCOMPARE(scroll->verticalScrollBar()->value(), 0);
        QTRY_COMPARE(QApplication::focusWidget(), editor->customerPicker()->field());
        QCOMPARE(screen->drawer()->kicker(), kicker);
        QCOMPARE(screen->drawer()->title(), title);
        screen->drawer()->requestClose();
    };
    screen->openCreate();
    fresh(QStringLiteral("Create Invoice"), QStringLiteral("New Sales Entry"));
    screen->editDocument(QStringLiteral("INV-001"));
    QTRY_VERIFY(screen->drawer()->isOpen());
    fresh(QStringLiteral("Edit Invoice"), QStringLiteral("INV-001"));
    screen->duplicateDocument(QStringLiteral("INV-001"));
    QTRY_VERIFY(screen->drawer()->isOpen());
    fresh(QStringLiteral("Create Invoice"), QStringLiteral("New Sales Entry"));

    screen->setActiveScreen("barcode");
    screen->setDocumentType("barcode");
    QTRY_VERIFY(!screen->isLoading());
    screen->openCreate();
    QTRY_COMPARE(QApplication::focusWidget(), screen->editor()->barcode()->field());
    QTest::qWait(100);
    const QRect field(screen->editor()->barcode()->field()->mapTo(scroll->viewport(), QPoint()), screen->editor()->barcode()->field()->size());
    QVERIFY(scroll->viewport()->rect().contains(field)); // in sight for the scanner
}
// Edit → save: the stored e-way bill is still there (the editor carries it through).
void TestRegisterEditing::editKeepsTheEwayBill()
{
    seedShop();
    QJsonObject doc = document("INV-001", "Sent", "Asha Stores", 500);
    const QJsonObject eway{{"status", "generated"}, {"number", "331000000042"}, {"validUntil", "03/01/2099 11:59:00 PM"}};
    doc.insert("ewayBill", eway);
    save(doc);
    auto screen = openScreen("sales", "invoice");
    QVERIFY(screen);
    QTRY_COMPARE(screen->list().size(), 1);
    screen->editDocument(QStringLiteral("INV-001"));
    QTRY_VERIFY(screen->drawer()->isOpen());
    QTRY_VERIFY(screen->editor()->businessDetailsReady());
    QCOMPARE(m_store->snapshot().value("ewayBill").toObject(), eway);
    screen->editor()->notes()->setFocus();
    QTest::keyClicks(screen->editor()->notes(), QStringLiteral("Deliver by noon"));
    screen->editor()->bottomSaveButton()->click();
    QTRY_VERIFY(!screen->drawer()->isOpen());
    const QJsonObject after = stored("INV-001").value("payload").toObject();
    QVERIFY(after.value("notes").toString().startsWith(QStringLiteral("Deliver by noon")));
    QCOMPARE(after.value("ewayBill").toObject(), eway);
}
// Escape and "Close" ask before throwing away edits ("No" keeps them); opening alone is no edit; a
// failed save keeps the drawer with what was typed; "Reset" asks first.
void TestRegisterEditing::unsavedEditsAskBeforeClosing()
{
    seedShop();
    auto screen = openScreen("sales", "invoice");
    QVERIFY(screen);
    QTRY_VERIFY(!screen->isLoading());
    screen->openCreate();
    InvoiceEditor* editor = screen->editor();
    QTRY_VERIFY(editor->businessDetailsReady()); // the profile's bank and signature are no edit
    QTest::keyClick(editor->customerPicker()->field(), Qt::Key_Escape);
    QTest::keyClick(editor->customerPicker()->field(), Qt::Key_Escape);
    QVERIFY(!screen->drawer()->isOpen());
    QVERIFY(!screen->findChild<ConfirmDialog*>());

    screen->openCreate();
    editor = screen->editor();
    QTRY_VERIFY(editor->businessDetailsReady());
    editor->lines()->addButton()->click();
    QTest::keyClicks(editor->lines()->rows().at(0)->productName(), QStringLiteral("Frames"));
    screen->drawer()->closeButton()->click();
    auto* question = screen->findChild<ConfirmDialog*>();
    QVERIFY(question);
    QCOMPARE(question->question(), QStringLiteral("Discard the changes?"));
    answer(screen.get(), false);
    QVERIFY(screen->drawer()->isOpen());
    QCOMPARE(editor->lines()->rows().at(0)->productName()->text(), QStringLiteral("Frames"));

    // A refused save: the drawer stays with the line as typed.
    editor->numberField()->setFocus();
    editor->numberField()->selectAll();
    QTest::keyClicks(editor->numberField(), QStringLiteral(" "));
    editor->bottomSaveButton()->click();
    QTRY_COMPARE(editor->saveMessage()->errorText(), QStringLiteral("The document needs a number."));
    QVERIFY(screen->drawer()->isOpen());
    QCOMPARE(editor->lines()->rows().at(0)->productName()->text(), QStringLiteral("Frames"));

    // Reset asks too; "No" leaves the document as it is.
    editor->resetButton()->click();
    answer(screen.get(), false);
    QCOMPARE(m_store->items().size(), 1);
    editor->resetButton()->click();
    answer(screen.get(), true);
    QCOMPARE(m_store->invoice().number, billing::sampleDocument().value("invoice").toObject().value("number").toString());

    QTest::keyClick(editor->notes(), Qt::Key_Escape);
    answer(screen.get(), true);
    QVERIFY(!screen->drawer()->isOpen());
}
// The number column is as wide as the longest number; a long name ends in "…" and its cell's tool
// tip shows it whole.
void TestRegisterEditing::numberColumnFitsItsContent()
{
    const QString longName = QStringLiteral("Sri Lakshmi Venkateswara Textiles and Garments Private Limited");
    save(document("INV-2026-0001", "Paid", "Asha Stores", 500));
    save(document("INV-2026-0002", "Sent", longName, 100));
    auto screen = openScreen("sales", "invoice");
    QVERIFY(screen);
    QTRY_COMPARE(screen->list().size(), 2);
    QTRY_VERIFY(screen->table()->view()->rowHeight(0) > 30); // laid out, columns fitted
    QTest::qWait(50);
    QTableView* view = screen->table()->view();
    const auto* delegate = qobject_cast<TwoLineDelegate*>(view->itemDelegateForColumn(SalesDashboard::Number));
    QVERIFY(delegate);
    QStyleOptionViewItem option;
    option.initFrom(view);
    option.font = view->font();
    int longNameRow = -1;
    for (int row = 0; row < 2; ++row) {
        option.rect = screen->table()->cellRect(row, SalesDashboard::Number);
        const QString cut = delegate->cutText(option, screen->table()->viewIndex(row, SalesDashboard::Number));
        QVERIFY2(!cut.startsWith(QStringLiteral("INV")), qPrintable(cut)); // the number whole; at most its "by …" line cut
        if (screen->list().row(screen->list().indexOf(screen->shownBill(row))).value("customer").toString() == longName)
            longNameRow = row;
    }
    QVERIFY(longNameRow >= 0);
    const QRect cell = screen->table()->cellRect(longNameRow, SalesDashboard::Customer);
    QHelpEvent tip(QEvent::ToolTip, cell.center(), view->viewport()->mapToGlobal(cell.center()));
    QApplication::sendEvent(view->viewport(), &tip);
    QTRY_VERIFY(QToolTip::isVisible());
    QVERIFY2(QToolTip::text().startsWith(longName), qPrintable(QToolTip::text()));
}
// A cancelled bill counts in the total shown but is owed by nobody: it is not pending.
void TestRegisterEditing::cancelledBillsOweNothing()
{
    save(document("INV-001", "Paid", "Asha Stores", 500));   // 1180 with tax
    save(document("INV-002", "Sent", "Ravi Kumar", 100));    // 236
    save(document("INV-003", "Cancelled", "Kiran", 300));    // 708
    auto screen = openScreen("sales", "invoice");
    QVERIFY(screen);
    QTRY_COMPARE(screen->list().size(), 3);
    QCOMPARE(screen->totalLabel()->text(), QStringLiteral("Total ₹2,124.00"));
    QCOMPARE(screen->paidLabel()->text(), QStringLiteral("Paid ₹1,180.00"));
    QCOMPARE(screen->pendingLabel()->text(), QStringLiteral("Pending ₹236.00"));
    screen->tabs().at(3)->click();
    QTRY_COMPARE(screen->totalLabel()->text(), QStringLiteral("Total ₹708.00"));
    QCOMPARE(screen->pendingLabel()->text(), QStringLiteral("Pending ₹0.00"));
}
// The preview's e-mail result shows in the preview, not behind it; the register's message line keeps
// its place, so a result never moves the rows.
void TestRegisterEditing::previewShowsItsOwnResults()
{
    QJsonObject doc = document("INV-010", "Sent", "Asha Stores", 500);
    QJsonObject client = doc.value("client").toObject();
    client.insert("email", "accounts@asha.example");
    doc.insert("client", client);
    save(doc);
    save(document("INV-011", "Sent", "Walk-in", 80));
    auto screen = openScreen("sales", "invoice");
    QVERIFY(screen);
    QTRY_COMPARE(screen->list().size(), 2);
    QTRY_VERIFY(screen->table()->view()->rowHeight(0) > 30);
    QTest::qWait(100);
    const int top = screen->table()->mapTo(screen.get(), QPoint()).y();
    screen->emailDocument(QStringLiteral("INV-011"));
    QTRY_VERIFY(!screen->errorText().isEmpty());
    QTest::qWait(100); // the layout has had its turn
    QCOMPARE(screen->table()->mapTo(screen.get(), QPoint()).y(), top);

    screen->viewDocument(QStringLiteral("INV-010"));
    QTRY_COMPARE(screen->preview()->pdfDocument()->status(), QPdfDocument::Status::Ready);
    screen->preview()->emailButton()->click();
    QTRY_COMPARE_WITH_TIMEOUT(screen->preview()->messageLine()->successText(),
                              QStringLiteral("Invoice INV-010 emailed to accounts@asha.example."), 20000);
    QVERIFY(screen->preview()->messageLine()->isVisible());
    QCOMPARE(screen->successText(), QString());
    screen->preview()->footCloseButton()->click();
    QCOMPARE(screen->preview()->messageLine()->text(), QString());
}
// No browser on the computer: the failure is said, with the saved PDF's path, and the link can be
// copied.
void TestRegisterEditing::whatsAppWithoutABrowser()
{
    save(document("INV-001", "Sent", "Asha Stores", 500));
    auto screen = openScreen("sales", "invoice");
    QVERIFY(screen);
    screen->setShareEnvironment({[](const QUrl&) { return false; }, m_downloads});
    QTRY_COMPARE(screen->list().size(), 1);
    screen->shareDocument(QStringLiteral("INV-001"));
    QTRY_VERIFY(screen->findChild<ShareFallbackDialog*>());
    auto* dialog = screen->findChild<ShareFallbackDialog*>();
    const QString pdf = QDir::toNativeSeparators(QDir(m_downloads).filePath("INV-001.pdf"));
    QVERIFY(QFile::exists(pdf));
    QVERIFY2(dialog->text().contains(pdf), qPrintable(dialog->text()));
    QVERIFY2(screen->errorText().startsWith(QStringLiteral("WhatsApp could not be opened")), qPrintable(screen->errorText()));
    QVERIFY(screen->errorText().contains(pdf));
    QCOMPARE(screen->successText(), QString());
    dialog->copyButton()->click();
    QVERIFY2(QGuiApplication::clipboard()->text().startsWith(QStringLiteral("https://wa.me/919845012345?text=Hi%20Asha")),
             qPrintable(QGuiApplication::clipboard()->text()));
    QTest::qWait(50);
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("register-whatsapp-unopened-1280x800")).isEmpty());
}
// With the service gone, the editor says the profile could not be loaded (not that the business has
// none), in one plain sentence.
void TestRegisterEditing::serviceDown()
{
    auto screen = openScreen("sales", "invoice");
    QVERIFY(screen);
    QTRY_VERIFY(!screen->isLoading());
    ServiceClient dead(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(freePort())), m_session->tokens());
    screen->load();
    QTRY_COMPARE(screen->errorText(), kUnreachableMessage);
    screen->openCreate();
    InvoiceEditor* editor = screen->editor();
    QTRY_VERIFY(!editor->isProfileLoading());
    QVERIFY(editor->businessCard()->isVisible());
    QVERIFY2(editor->businessText()->text().startsWith(QStringLiteral("The company profile could not be loaded: ") + kUnreachableMessage),
             qPrintable(editor->businessText()->text()));
    QVERIFY(!editor->createProfileButton()->isVisible());
    QVERIFY(editor->retryProfileButton()->isVisible());
    QVERIFY(!editor->bottomSaveButton()->isEnabled());
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("register-editor-service-down-1280x800")).isEmpty());
}

QTEST_MAIN(TestRegisterEditing)
#include "tst_register_editing.moc"
