// The sales register against the real service: rows, tabs, search and sums; the row menu; duplicate
// and cancel; the preview with its PDF, the download and the WhatsApp link path. Saves pictures at
// 1280x800 and 1024x640, the editor opened again after a saved bill among them.
#include "RegisterFixture.h"
#include "billing/DocumentPrintSettings.h"
#include "billing/EditorTaxSummary.h"
#include "common/FormLayout.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>

using namespace qv;
using namespace qv::test;

namespace {

// A new invoice in the register's drawer, billed to the first customer and with the first product the
// pickers find for these texts.
void startInvoice(SalesDashboard* screen, const char* customer, const char* product)
{
    screen->createButton()->click();
    QTRY_VERIFY(screen->editor() && screen->drawer()->isVisible());
    InvoiceEditor* editor = screen->editor();
    // The drawer can be on show before the business details have arrived, hence a second wait
    // before the first key is typed.
    QTRY_VERIFY(editor->businessDetailsReady());
    // The customer is taken before the product. Both pairs need the same type for the braced list
    // to compile, so the two pickers have to share a class.
    for (auto [picker, text] : {std::pair{editor->customerPicker(), customer}, std::pair{editor->productPicker(), product}}) {
        picker->field()->setFocus();
        QTest::keyClicks(picker->field(), QLatin1String(text));
        QTRY_VERIFY(picker->isOpen());
        // Down goes to the first match and Return takes it, so the text must bring the wanted
        // entry to the top of the list.
        QTest::keyClick(picker->field(), Qt::Key_Down);
        QTest::keyClick(picker->field(), Qt::Key_Return);
    }
}

} // namespace

// The register under test talks to a service started once for the whole run, while accounts come
// and go with each test. RegisterFixture supplies the helpers and the state the tests read: the
// editor's store, the opened links, the proposed file name and the mail sink. QObject has to stay
// the first base class, as moc requires it.
class TestSalesRegister : public QObject, public RegisterFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase() { startService(QStringLiteral("tst_sales_register")); }
    // Qt Test calls this before each test function and again for each data row. Every test
    // therefore starts with an account of its own, and row counts and next numbers depend on the
    // bills that test saves.
    void init() { newAccount(); }
    void cleanup() { endAccount(); }

    void rowsTabsAndSearch();
    void emptyListAndTypeSwitch();
    void rowMenu();
    void duplicateOpensDrawerWithNewNumber();
    void cancelAfterConfirmation();
    void previewAndDownload();
    void shareOpensLinkAndSavesPdf();
    void emailThroughTheService();
    void createFromPickedCustomerAndProduct();
    void interStateCustomerPaysThePrice();
    void exportUnderBond();
    void pictures_data();
    void pictures();
};

void TestSalesRegister::rowsTabsAndSearch()
{
    // The amount given to document() is not the bill's total: it appears in the register 2.36
    // times as large, tax included. 500 becomes 1180.00, 100 becomes 236.00 and 50 becomes 118.00.
    save(document("INV-001", "Paid", "Asha Stores", 500));
    save(document("INV-002", "Sent", "Ravi Kumar", 100));
    save(document("INV-003", "Draft", "Kiran Mehra", 50));
    save(document("QT-001", "Draft", "Asha Stores", 10, "quotation"));
    auto screen = openScreen("sales", "invoice");
    QVERIFY(screen);
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(screen->errorText(), QString());
    // Four documents were saved, but the quotation is of another type and must stay out of the
    // rows, the tab's count and the sums.
    QCOMPARE(screen->table()->model()->rowCount(), 3);
    QCOMPARE(screen->tabs().at(0)->text(), QStringLiteral("All 3"));
    QCOMPARE(screen->totalLabel()->text(), QStringLiteral("Total ₹1,534.00")); // 1180 + 236 + 118 with tax
    QCOMPARE(screen->paidLabel()->text(), QStringLiteral("Paid ₹1,180.00"));
    // The second figure is the number of bills in the tab, not of pages: three rows are on show
    // and the label says 3. It turns to "1 / 1" on the Pending tab and to "0 / 0" for an empty
    // list.
    QCOMPARE(screen->pageLabel()->text(), QStringLiteral("1 / 3"));
    QCOMPARE(screen->table()->model()->headerData(SalesDashboard::Number, Qt::Horizontal).toString(), QStringLiteral("Bill #"));

    screen->tabs().at(1)->click(); // Pending: the "Sent" one
    // The label is awaited first and the end of loading after it, since the checks that follow
    // read the rows of the finished load.
    QTRY_COMPARE(screen->pageLabel()->text(), QStringLiteral("1 / 1"));
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(screen->list().size(), 1);
    QCOMPARE(screen->shownBill(0), QStringLiteral("INV-002"));
    QCOMPARE(screen->pendingLabel()->text(), QStringLiteral("Pending ₹236.00"));
    screen->tabs().at(0)->click();
    QTRY_VERIFY(!screen->isLoading());
    // Capitals must find "Kiran Mehra", so the search ignores case and looks at the customer's
    // name. The sum follows the rows found: one bill of 50, which is 118.00 with tax.
    QTest::keyClicks(screen->searchField(), "KIRAN");
    QTRY_COMPARE(screen->table()->model()->rowCount(), 1);
    QCOMPARE(screen->totalLabel()->text(), QStringLiteral("Total ₹118.00"));
    QCOMPARE(screen->pageLabel()->text(), QStringLiteral("1 / 3")); // the count ignores the search
    // setText() replaces the earlier search, where typed keys would be added to "KIRAN". A search
    // without a match shows the same words as a list without bills.
    screen->searchField()->setText("nobody");
    QTRY_COMPARE(screen->table()->placeholderText(), QStringLiteral("No invoices found yet."));
}

void TestSalesRegister::emptyListAndTypeSwitch()
{
    // This one document serves both halves of the test: it must not turn up among the receipts,
    // and it must be the single row after the switch to quotations.
    save(document("QT-001", "Draft", "Asha Stores", 10, "quotation"));
    auto screen = openScreen("receipts", "receipt");
    QVERIFY(screen);
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(screen->table()->placeholderText(), QStringLiteral("No receipts found yet."));
    QCOMPARE(screen->pageLabel()->text(), QStringLiteral("0 / 0"));
    // With no rows the three sums read zero instead of staying blank.
    QCOMPARE(screen->totalLabel()->text() + screen->paidLabel()->text() + screen->pendingLabel()->text(),
             QStringLiteral("Total ₹0.00Paid ₹0.00Pending ₹0.00"));
    screen->openCreate(); // the type's first number on an empty list
    QVERIFY(screen->drawer()->isOpen());
    QCOMPARE(screen->drawer()->title(), QStringLiteral("New Receipt"));
    const QString first = m_store->invoice().number;
    QVERIFY2(!first.isEmpty(), qPrintable(first));

    // The type is switched with a tab other than All chosen and the drawer still open, so that
    // both have something to reset. The switch must close the drawer and put the filter back to
    // "all".
    screen->tabs().at(2)->click();
    screen->setActiveScreen("quotations");
    screen->setDocumentType("quotation");
    QVERIFY(!screen->drawer()->isOpen());
    QCOMPARE(screen->filter(), QStringLiteral("all"));
    QTRY_COMPARE(screen->list().size(), 1);
    QCOMPARE(screen->titleLabel()->text(), QStringLiteral("Quotations"));
}

// Opened below its "..." button; closed by Escape, by a click elsewhere and by the same "..." again.
void TestSalesRegister::rowMenu()
{
    save(document("INV-001", "Paid", "Asha Stores", 500));
    auto screen = openScreen("sales", "invoice");
    QVERIFY(screen);
    QTRY_COMPARE(screen->list().size(), 1);
    // Gives the view time to lay out the new row, because its button is clicked by position.
    QTest::qWait(50);
    // A scroll area gets its mouse events on the viewport, so clicks are sent there and the points
    // are in the viewport's coordinates.
    QWidget* viewport = screen->table()->view()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, moreButton(screen.get(), 0));
    QCOMPARE(screen->menuBill(), QStringLiteral("INV-001"));
    QVERIFY(screen->rowMenu()->isVisible());
    QVERIFY(screen->menuEntry("eway")->isVisible());
    QCOMPARE(screen->menuEntry("cancel")->text(), QStringLiteral("Cancel Invoice"));
    // Brings the button's point from the viewport's coordinates into the screen's, to compare it
    // with the place of the menu. A larger y is further down, so the menu's top edge must lie
    // beneath the button's point.
    const QPoint below = viewport->mapTo(screen.get(), moreButton(screen.get(), 0));
    QVERIFY(screen->rowMenu()->geometry().top() > below.y());
    QTest::keyClick(screen.get(), Qt::Key_Escape);
    QVERIFY(!screen->rowMenu()->isVisible());

    QTest::mouseClick(viewport, Qt::LeftButton, {}, moreButton(screen.get(), 0));
    QVERIFY(screen->rowMenu()->isVisible());
    // The second click on the same button has to leave the menu closed. A menu that closed on the
    // press and opened again on the release would fail the next check.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, moreButton(screen.get(), 0));
    QVERIFY(!screen->rowMenu()->isVisible());
    // Opens the menu once more, so that the click on the title has something to close.
    QTest::mouseClick(viewport, Qt::LeftButton, {}, moreButton(screen.get(), 0));
    QTest::mouseClick(screen->titleLabel(), Qt::LeftButton);
    QVERIFY(!screen->rowMenu()->isVisible());

    // The eway entry does not open anything itself: it asks for another screen through one
    // navigate signal. The first argument is the key of that screen, the second a JSON object that
    // carries the bill's number along.
    QSignalSpy navigated(screen.get(), &ScreenView::navigate);
    QTest::mouseClick(viewport, Qt::LeftButton, {}, moreButton(screen.get(), 0));
    screen->menuEntry("eway")->click();
    QCOMPARE(navigated.size(), 1);
    QCOMPARE(navigated.at(0).at(0).toString(), QStringLiteral("eway-bills"));
    QCOMPARE(navigated.at(0).at(1).toJsonObject().value("invoiceNumber").toString(), QStringLiteral("INV-001"));
}

void TestSalesRegister::duplicateOpensDrawerWithNewNumber()
{
    save(document("INV-001", "Paid", "Asha Stores", 500));
    save(document("INV-002", "Draft", "Ravi Kumar", 100));
    auto screen = openScreen("sales", "invoice");
    QVERIFY(screen);
    QTRY_COMPARE(screen->list().size(), 2);
    const QString newest = screen->newestNumber();
    QCOMPARE(newest, QStringLiteral("INV-002"));
    // The order of the two rows is not relied on. The older bill is the one duplicated, which
    // tells two ways of numbering apart: counting on from the copied INV-001 would give INV-002,
    // which is taken, while counting on from the newest gives the INV-003 expected below.
    const int row = screen->shownBill(0) == "INV-001" ? 0 : 1;
    QTest::mouseClick(screen->table()->view()->viewport(), Qt::LeftButton, {}, moreButton(screen.get(), row));
    screen->menuEntry("duplicate")->click();
    QTRY_VERIFY(screen->drawer()->isOpen());
    QVERIFY(!screen->rowMenu()->isVisible());
    QCOMPARE(screen->drawer()->kicker(), QStringLiteral("Create Invoice"));
    QCOMPARE(screen->drawer()->title(), QStringLiteral("New Sales Entry"));
    QCOMPARE(m_store->invoice().number, QStringLiteral("INV-003"));
    QCOMPARE(m_store->client().name, QStringLiteral("Asha Stores")); // copied from the whole document
    QCOMPARE(m_store->items().size(), 1);
    QVERIFY(screen->editor());
    // The copy has not been saved, and the drawer must still close at once on this click.
    screen->drawer()->closeButton()->click();
    QVERIFY(!screen->drawer()->isOpen());
}

// "No" leaves the document alone; "Yes" saves the whole stored document with only its status changed.
void TestSalesRegister::cancelAfterConfirmation()
{
    save(document("INV-001", "Paid", "Asha Stores", 500));
    auto screen = openScreen("sales", "invoice");
    QVERIFY(screen);
    QTRY_COMPARE(screen->list().size(), 1);
    // Kept for the comparison at the end, which covers the whole payload and not just the status.
    const QJsonObject before = stored("INV-001").value("payload").toObject();

    // "No" has to come first: after "Yes" the bill is cancelled, and there would be no "Paid" left
    // to check.
    for (const bool yes : {false, true}) {
        if (!screen->rowMenu()->isVisible()) // answering the question leaves the menu open
            QTest::mouseClick(screen->table()->view()->viewport(), Qt::LeftButton, {}, moreButton(screen.get(), 0));
        QVERIFY(screen->rowMenu()->isVisible());
        screen->menuEntry("cancel")->click();
        auto* dialog = screen->findChild<ConfirmDialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->question(), QStringLiteral("Cancel invoice INV-001?"));
        (yes ? dialog->yesButton() : dialog->noButton())->click();
        // A dialog released with deleteLater() lives on until its DeferredDelete event is handled.
        // Handling it here keeps findChild() in the second pass from returning the dialog already
        // answered in the first.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!yes) {
            // There is no event to wait for when nothing should happen, so a fixed pause gives a
            // wrongly sent save the time to reach the service.
            QTest::qWait(100);
            QCOMPARE(stored("INV-001").value("status").toString(), QStringLiteral("Paid"));
        }
    }
    // The row gives the status in lower case, while the stored document has "Cancelled" with a
    // capital. Waiting for the row also means that the save has ended before the document is read
    // again.
    QTRY_COMPARE(screen->list().status(0), QStringLiteral("cancelled"));
    QCOMPARE(screen->errorText(), QString());
    QJsonObject after = stored("INV-001").value("payload").toObject();
    QCOMPARE(after.value("invoice").toObject().value("status").toString(), QStringLiteral("Cancelled"));
    QJsonObject invoice = after.value("invoice").toObject();
    // Puts the old status into the new document, after which the two must be equal; a field lost
    // or altered by cancelling shows up as a difference. QJsonObject hands out copies, so the
    // edited invoice has to be inserted back.
    invoice.insert("status", before.value("invoice").toObject().value("status"));
    after.insert("invoice", invoice);
    QCOMPARE(after, before);
    // The bill must be found under the fourth tab now that it is cancelled.
    screen->tabs().at(3)->click();
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(screen->list().size(), 1);
}

void TestSalesRegister::previewAndDownload()
{
    // The slash is allowed in a bill number but not in a file name. The preview keeps it, and the
    // name proposed for the download must have a dash there instead.
    save(document("INV/7", "Paid", "Asha Stores", 500));
    auto screen = openScreen("sales", "invoice");
    QVERIFY(screen);
    QTRY_COMPARE(screen->list().size(), 1);
    QTest::mouseClick(screen->table()->view()->viewport(), Qt::LeftButton, {},
                      screen->table()->actionRect(0, QStringLiteral("view")).center());
    PreviewModal* preview = screen->preview();
    QVERIFY(preview->isOpen());
    QCOMPARE(preview->billNumber(), QStringLiteral("INV/7"));
    // Opening the preview does not wait for the PDF, so its state is polled. "Ready" means that
    // the document was loaded and parsed, and pages and text can be read from then on.
    QTRY_COMPARE(preview->pdfDocument()->status(), QPdfDocument::Status::Ready);
    QCOMPARE(preview->pdfDocument()->pageCount(), 1);
    QVERIFY(preview->pdfView()->isVisible());
    QCOMPARE(screen->errorText(), QString());

    preview->downloadButton()->click();
    // The button being enabled again is taken as the end of the download; the file is read after
    // that.
    QTRY_VERIFY(preview->downloadButton()->isEnabled());
    QCOMPARE(screen->errorText(), QString());
    // The proposed name and the written file are checked apart: INV-7.pdf is what the user would
    // be offered, while the data goes to chosen.pdf in the test's directory.
    QCOMPARE(QFileInfo(m_proposed).fileName(), QStringLiteral("INV-7.pdf"));
    QFile file(m_dir.filePath("chosen.pdf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("%PDF"));
    // The next download writes to the same path, and on Windows a file still open can block that.
    file.close();

    // With three copies chosen for printing, the download holds the original, duplicate and triplicate.
    printing::PrintSettings settings = printing::PrintSettings::load();
    // The preview stays open while the setting changes, so the number of copies must be read at
    // the time of the download. The saved setting outlasts this step and is set back to 1 below,
    // because other checks count on a single page.
    settings.taxInvoiceCopies = 3;
    settings.save();
    preview->downloadButton()->click();
    QTRY_VERIFY(preview->downloadButton()->isEnabled());
    QPdfDocument copies;
    QCOMPARE(copies.load(m_dir.filePath("chosen.pdf")), QPdfDocument::Error::None);
    QCOMPARE(copies.pageCount(), 3);
    // Page indexes start at 0, so this is the text of the third page.
    QVERIFY(copies.getAllText(2).text().contains(QStringLiteral("TRIPLICATE FOR SUPPLIER")));
    settings.taxInvoiceCopies = 1;
    settings.save();

    // "Print" from the preview and from the row menu hands the whole stored document to the print preview.
    QStringList printed;
    // Takes the place of the print preview and notes each call as number, count of items and, if
    // asked for, the UPI mark. "INV/7:1" is a bill with one item and no code, "INV/7:1:upi" the
    // same bill with it. A count of 0 would mean that the row came without its stored document.
    screen->setPrintPreview([&](QWidget*, const QJsonObject& row, const QString&, const BankDetails&) {
        printed << row.value("billNumber").toString() + QLatin1Char(':')
                       + QString::number(row.value("payload").toObject().value("items").toArray().size())
                       + (row.value("upiQr").toBool() ? QStringLiteral(":upi") : QString());
    });
    preview->printButton()->click();
    QTRY_COMPARE(printed, QStringList{QStringLiteral("INV/7:1")});

    preview->footCloseButton()->click();
    QVERIFY(!preview->isOpen());
    QCOMPARE(preview->billNumber(), QString());
    // Closing also empties the PDF document. previewText() below relies on this: it waits for
    // "Ready", which a PDF left over from the last opening would satisfy at once.
    QCOMPARE(preview->pdfDocument()->status(), QPdfDocument::Status::Null);

    QTest::mouseClick(screen->table()->view()->viewport(), Qt::LeftButton, {}, moreButton(screen.get(), 0));
    screen->menuEntry("print")->click();
    QTRY_COMPARE(printed.size(), 2);
    QCOMPARE(printed.last(), QStringLiteral("INV/7:1"));
    QVERIFY(!screen->rowMenu()->isVisible());
    QCOMPARE(screen->errorText(), QString());

    // With the business's UPI QR setting on, printing asks for the code, and the preview's PDF prints
    // it beside the default account's bank details once the bill is no longer paid (a paid one has
    // nothing left to pay).
    QCOMPARE(m_api->put(QStringLiteral("/api/company-profile"), {{"companyName", "Greenleaf Traders"}, {"upiQrOnPdf", true}}, m_account.token)
                 .status, 200);
    QCOMPARE(m_api->post(QStringLiteral("/api/bank-accounts"),
                         {{"accountNumber", "12345678901"}, {"ifscCode", "SBIN0001234"}, {"bankName", "State Bank of India"},
                          {"branchName", "Pune Camp"}, {"upiId", "greenleaf@okaxis"}, {"isDefault", true}}, m_account.token)
                 .status, 201);
    QTest::mouseClick(screen->table()->view()->viewport(), Qt::LeftButton, {}, moreButton(screen.get(), 0));
    screen->menuEntry("print")->click();
    QTRY_COMPARE(printed.size(), 3);
    QCOMPARE(printed.last(), QStringLiteral("INV/7:1:upi"));
    // Opens the preview, returns the text of its first page and closes it again. QTRY_VERIFY
    // cannot be used in here, as it leaves the function with a plain return while this lambda
    // returns a string. On a timeout the text "(no PDF)" comes back instead, which contains no
    // scan line, so the second check below would fail on it.
    const auto previewText = [&] {
        QTest::mouseClick(screen->table()->view()->viewport(), Qt::LeftButton, {},
                          screen->table()->actionRect(0, QStringLiteral("view")).center());
        if (!QTest::qWaitFor([&] { return preview->pdfDocument()->status() == QPdfDocument::Status::Ready; }))
            return QStringLiteral("(no PDF)");
        const QString text = preview->pdfDocument()->getAllText(0).text();
        preview->footCloseButton()->click();
        return text;
    };
    QVERIFY(!previewText().contains(QStringLiteral("Scan to pay (UPI)")));
    // Saves the bill again under its number, now unpaid. The list is not asked to reload here, so
    // the preview has to fetch the document afresh to print the code.
    save(document("INV/7", "Pending", "Asha Stores", 500));
    QVERIFY(previewText().contains(QStringLiteral("Scan to pay (UPI)")));
    QCOMPARE(screen->errorText(), QString());
}

void TestSalesRegister::shareOpensLinkAndSavesPdf()
{
    save(document("INV-001", "Paid", "Asha Stores", 500));
    auto screen = openScreen("sales", "invoice");
    QVERIFY(screen);
    QTRY_COMPARE(screen->list().size(), 1);
    QTest::mouseClick(screen->table()->view()->viewport(), Qt::LeftButton, {}, moreButton(screen.get(), 0));
    screen->menuEntry("share")->click();
    // The message is set once sharing has succeeded, so the link and the file are looked at after
    // it.
    QTRY_VERIFY(!screen->successText().isEmpty());
    QCOMPARE(screen->errorText(), QString());
    QCOMPARE(screen->successText(),
             QStringLiteral("WhatsApp opened for Asha Stores. The Invoice PDF was downloaded — attach it in the chat."));
    QCOMPARE(m_opened.size(), 1);
    // FullyEncoded keeps the percent escapes, so the link is compared in the form handed on: %20
    // for a space and %2C for a comma.
    const QString link = m_opened.first().toString(QUrl::FullyEncoded);
    QVERIFY2(link.startsWith("https://wa.me/919845012345?text=Hi%20Asha%20Stores%2C"), qPrintable(link));
    // This is "₹1,180.00" in escaped UTF-8: three bytes for the rupee sign, then the comma as %2C.
    // It is the total with tax for the amount of 500.
    QVERIFY2(link.contains("%E2%82%B91%2C180.00"), qPrintable(link));
    QFile file(QDir(m_downloads).filePath("INV-001.pdf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("%PDF"));

    // The preview's button shares the same document again, under a free file name.
    screen->viewDocument("INV-001");
    QTRY_COMPARE(screen->preview()->pdfDocument()->status(), QPdfDocument::Status::Ready);
    screen->preview()->shareButton()->click();
    // INV-001.pdf from the first share is still in the folder, so the second file gets " (1)"
    // before its extension.
    QTRY_VERIFY(QFile::exists(QDir(m_downloads).filePath("INV-001 (1).pdf")));
}

// "Email" sends the stored document through the service's mailer with its PDF; a customer without
// an address gets the service's message, and nothing is sent.
void TestSalesRegister::emailThroughTheService()
{
    QJsonObject withAddress = document("INV-010", "Pending", "Asha Stores", 500);
    // The nested client object is a copy, so it is changed and then inserted into the document
    // again; without that the address would not reach the service.
    QJsonObject client = withAddress.value("client").toObject();
    client.insert("email", "accounts@asha.example");
    withAddress.insert("client", client);
    save(withAddress);
    save(document("INV-011", "Pending", "Walk-in", 80));
    auto screen = openScreen("sales", "invoice");
    QVERIFY(screen);
    QTRY_COMPARE(screen->list().size(), 2);
    // The sink may hold messages from before this point, so the mails are counted from here and
    // not from zero.
    const size_t before = m_sink.messages().size();

    screen->emailDocument(QStringLiteral("INV-010"));
    // The limit is raised from the macro's usual five seconds to twenty, as the PDF has to be made
    // and the mail handed over first.
    QTRY_COMPARE_WITH_TIMEOUT(screen->successText(), QStringLiteral("Invoice INV-010 emailed to accounts@asha.example."), 20000);
    const auto mail = m_sink.waitForMessages(before + 1);
    QCOMPARE(mail.size(), before + 1);
    QCOMPARE(mail.back().to, QStringList{QStringLiteral("accounts@asha.example")});
    // The attachment shows by its file name in the raw body. If it is missing, the headers are
    // printed to show what kind of mail came instead.
    QVERIFY2(mail.back().body.contains(QStringLiteral("INV-010.pdf")), qPrintable(mail.back().headers));

    screen->emailDocument(QStringLiteral("INV-011"));
    QTRY_COMPARE(screen->errorText(), QStringLiteral("Add the customer's e-mail address to send this document."));
    // The refusal must also clear the success message of the first mail, or the screen would show
    // both.
    QCOMPARE(screen->successText(), QString());
    // Time for a mail sent by mistake to arrive; the count must still be one above the start.
    QTest::qWait(200);
    QCOMPARE(m_sink.messages().size(), before + 1);
}

// "+ Create Invoice" → the editor in the drawer → a picked customer and a picked product → saved:
// the drawer closes and the register shows the new row with its total.
void TestSalesRegister::createFromPickedCustomerAndProduct()
{
    QCOMPARE(m_api->put(QStringLiteral("/api/company-profile"),
                        {{"companyName", "Green Leaf Traders"}, {"phoneCountryCode", "+91"}, {"phone", "98300 11111"}}, m_account.token).status, 200);
    QCOMPARE(m_api->post(QStringLiteral("/api/customers"), {{"fullName", "Gupta Stores"}, {"partyType", "customer"}}, m_account.token).status, 201);
    // sellingPriceTaxMode is left out, so the test also covers the default, which the total of 500
    // at the end shows to be a price with tax included.
    QCOMPARE(m_api->post(QStringLiteral("/api/items"), {{"productName", "Basmati Rice 5kg"}, {"sellingPrice", 500}, {"taxRate", 5}}, m_account.token).status, 201);
    auto screen = openScreen("sales", "invoice");
    QVERIFY(screen);
    QTRY_VERIFY(screen->list().size() == 0);
    screen->createButton()->click();
    QTRY_VERIFY(screen->editor() && screen->drawer()->isVisible());
    InvoiceEditor* editor = screen->editor();
    QTRY_VERIFY(editor->businessDetailsReady());
    // These are the steps of startInvoice(), written out in the test itself. A failed wait
    // therefore ends the test at once, and no look at currentTestFailed() is needed.
    for (auto [picker, text] : {std::pair{editor->customerPicker(), "gupta"}, std::pair{editor->productPicker(), "basmati"}}) {
        picker->field()->setFocus();
        QTest::keyClicks(picker->field(), QLatin1String(text));
        QTRY_VERIFY(picker->isOpen());
        QTest::keyClick(picker->field(), Qt::Key_Down);
        QTest::keyClick(picker->field(), Qt::Key_Return);
    }
    QCOMPARE(m_store->client().name, QStringLiteral("Gupta Stores"));
    editor->bottomSaveButton()->click();
    QTRY_VERIFY(!screen->drawer()->isVisible());
    QTRY_COMPARE(screen->list().size(), 1);
    // The result is read from the service and not from the screen, so it shows what was stored.
    // The summary view has the customer's name and the total at the top level of each entry.
    const QJsonArray all = m_api->get(QStringLiteral("/api/invoices?type=invoice&view=summary"), m_account.token).object().value("invoices").toArray();
    QCOMPARE(all.size(), 1);
    const QJsonObject saved = all.at(0).toObject();
    QCOMPARE(saved.value("clientName").toString(), QStringLiteral("Gupta Stores"));
    QCOMPARE(saved.value("total").toDouble(), 500.0); // the catalogue price "with Tax": GST inside it, not added
}











// A Pune shop bills a Bengaluru buyer with a GSTIN a product priced "with Tax": the editor shows IGST
// and the buyer pays the catalogue price; the bill is stored at that amount.
void TestSalesRegister::interStateCustomerPaysThePrice()
{
    QCOMPARE(m_api->put(QStringLiteral("/api/company-profile"),
                        {{"companyName", "Pune Traders"}, {"phone", "98220 12345"}, {"gstin", "27AAPFU0939F1ZV"}}, m_account.token).status, 200);
    // The first two digits of a GSTIN are the State code. 27 for the seller and 29 for the buyer
    // differ, which makes the sale inter-State, taxed with IGST instead of CGST and SGST.
    QCOMPARE(m_api->post(QStringLiteral("/api/customers"), {{"fullName", "Bengaluru Mart"}, {"partyType", "customer"}, {"gstin", "29AAGCB7383J1Z4"},
                                                            {"billingAddress", "Chickpet, Bengaluru 560053"}}, m_account.token).status, 201);
    QCOMPARE(m_api->post(QStringLiteral("/api/items"), {{"productName", "Sona Masoori 25kg"}, {"sellingPrice", 450}, {"taxRate", 5},
                                                        {"sellingPriceTaxMode", "with_tax"}, {"hsnSac", "1006"}}, m_account.token).status, 201);
    auto screen = openScreen("sales", "invoice");
    QVERIFY(screen);
    startInvoice(screen.get(), "bengaluru", "sona");
    // A failed check in startInvoice() leaves that helper and not this test. Without this line the
    // test would go on with an editor that may be null.
    if (QTest::currentTestFailed())
        return;
    InvoiceEditor* editor = screen->editor();
    TaxSummary* summary = editor->taxSummary();
    // The price contains the tax, so it is divided out: 450 / 1.05 = 428.57 taxable, and the
    // remaining 21.43 is the IGST. The two add up to 450.00 again, with nothing lost in rounding.
    QTRY_COMPARE(summary->figure(QStringLiteral("Total")), QStringLiteral("₹450.00"));
    QCOMPARE(summary->figure(QStringLiteral("Taxable Amount")), QStringLiteral("₹428.57"));
    QCOMPARE(summary->figure(QStringLiteral("IGST 5%")), QStringLiteral("₹21.43"));
    QVERIFY(!summary->figureLabels().join(' ').contains(QStringLiteral("CGST")));
    QVERIFY(summary->placeOfSupply()->currentText().contains(QStringLiteral("29-Karnataka")));
    grabToPng(editor, QStringLiteral("editor-inter-state"));

    // The place of supply chosen by hand wins: the same sale delivered in Pune is intra-State.
    summary->placeOfSupply()->setCurrentIndex(summary->placeOfSupply()->findData(QStringLiteral("27")));
    // setCurrentIndex() does not emit activated(), which Qt keeps for a choice made by the user,
    // so the signal is sent by hand. With 27 on both sides the 5% is split into two halves of
    // 2.5%.
    Q_EMIT summary->placeOfSupply()->activated(summary->placeOfSupply()->currentIndex());
    QTRY_VERIFY(!summary->figure(QStringLiteral("CGST 2.5%")).isEmpty());
    // The first entry gives up the choice made by hand: the place follows from the customer again,
    // and IGST returns.
    summary->placeOfSupply()->setCurrentIndex(0);
    Q_EMIT summary->placeOfSupply()->activated(0);
    QTRY_COMPARE(summary->figure(QStringLiteral("IGST 5%")), QStringLiteral("₹21.43"));

    editor->bottomSaveButton()->click();
    QTRY_VERIFY(!screen->drawer()->isVisible());
    const QJsonArray all = m_api->get(QStringLiteral("/api/invoices?type=invoice&view=summary"), m_account.token).object().value("invoices").toArray();
    QCOMPARE(all.size(), 1);
    QCOMPARE(all.at(0).toObject().value("total").toDouble(), 450.0);
}

// An export under LUT: the place of supply is outside India and fixed, no tax is charged though the
// product's rate shows, the shipping bill is asked for and saved; the next bill is within India again.
void TestSalesRegister::exportUnderBond()
{
    QCOMPARE(m_api->put(QStringLiteral("/api/company-profile"),
                        {{"companyName", "Pune Traders"}, {"phone", "98220 12345"}, {"gstin", "27AAPFU0939F1ZV"}}, m_account.token).status, 200);
    QCOMPARE(m_api->post(QStringLiteral("/api/customers"), {{"fullName", "Gulf Imports LLC"}, {"partyType", "customer"},
                                                            {"billingAddress", "Deira, Dubai"}}, m_account.token).status, 201);
    QCOMPARE(m_api->post(QStringLiteral("/api/items"), {{"productName", "Steel rod 12 mm"}, {"sellingPrice", 1000}, {"taxRate", 18}, {"sellingPriceTaxMode", "without_tax"},
                                                        {"hsnSac", "7214"}}, m_account.token).status, 201);
    auto screen = openScreen("sales", "invoice", QSize(1024, 640));
    QVERIFY(screen);
    startInvoice(screen.get(), "gulf", "steel");
    if (QTest::currentTestFailed())
        return;
    InvoiceEditor* editor = screen->editor();
    TaxSummary* summary = editor->taxSummary();
    // Until the kind of supply is chosen the bill is taxed as a sale within India. The price is
    // without tax here, so 18% is added: 1000 + 180 = 1180.
    QTRY_COMPARE(summary->figure(QStringLiteral("Total")), QStringLiteral("₹1,180.00"));
    // isVisibleTo() tells whether the field itself is hidden inside the summary. Unlike
    // isVisible(), it does not depend on the summary being on show.
    QVERIFY(!summary->shippingBillNumber()->isVisibleTo(summary));
    // The entry is looked up by its data and not by its wording, so the visible text can change.
    // As with the place of supply, activated() has to be sent by hand.
    summary->supply()->setCurrentIndex(summary->supply()->findData(QStringLiteral("WOPAY")));
    Q_EMIT summary->supply()->activated(summary->supply()->currentIndex());
    QTRY_COMPARE(summary->figure(QStringLiteral("Total")), QStringLiteral("₹1,000.00"));
    // The line for the rate stays in the summary with a tax of zero; it is not removed.
    QCOMPARE(summary->figure(QStringLiteral("IGST 18%")), QStringLiteral("₹0.00"));
    QCOMPARE(summary->placeOfSupply()->currentText(), QStringLiteral("96-Other Countries"));
    QVERIFY(!summary->placeOfSupply()->isEnabled());
    QVERIFY(!summary->reverseCharge()->isVisibleTo(summary));
    QVERIFY(summary->shippingBillNumber()->isVisibleTo(summary));
    QTest::keyClicks(summary->shippingBillNumber(), QStringLiteral("4403921"));
    // Seven small letters and digits are typed and six capitals are expected: the field changes
    // the case and drops what goes beyond six characters.
    QTest::keyClicks(summary->portCode(), QStringLiteral("innsa1x"));
    QCOMPARE(summary->portCode()->text(), QStringLiteral("INNSA1"));
    QTest::qWait(50); // the new line's row is laid out
    // At 1024x640 the summary may lie outside the visible part of the editor, so it is brought
    // into view before the pictures are taken.
    revealWidgetNow(summary);
    grabToPng(editor, QStringLiteral("editor-export"));
    grabToPng(screen.get(), QStringLiteral("editor-export-1024x640"));

    editor->bottomSaveButton()->click();
    QTRY_VERIFY(!screen->drawer()->isVisible());
    // From here on the local name hides the fixture's stored() function, which other tests call.
    // The export fields sit in the payload's invoice object, while the total is read at the top
    // level.
    const QJsonObject stored = m_api->get(QStringLiteral("/api/invoices/INV-2026-001"), m_account.token).object().value("invoice").toObject();
    const QJsonObject head = stored.value("payload").toObject().value("invoice").toObject();
    QCOMPARE(head.value("exportType").toString(), QStringLiteral("WOPAY"));
    QCOMPARE(head.value("shippingBillNumber").toString(), QStringLiteral("4403921"));
    QCOMPARE(head.value("portCode").toString(), QStringLiteral("INNSA1"));
    // The date was left empty, and an empty date must not be saved as a blank field.
    QVERIFY(!head.contains("shippingBillDate"));
    QCOMPARE(stored.value("total").toDouble(), 1000.0);

    QTRY_COMPARE(screen->list().size(), 1);
    screen->createButton()->click();
    QTRY_VERIFY(screen->drawer()->isVisible());
    // The summary is asked for again through the screen, as the earlier pointers may belong to the
    // editor of the saved bill. The empty supply value and the hidden shipping bill show that
    // nothing of the export was carried over.
    summary = screen->editor()->taxSummary();
    QCOMPARE(summary->supply()->currentData().toString(), QString());
    QVERIFY(!summary->shippingBillNumber()->isVisibleTo(summary));
}

void TestSalesRegister::pictures_data()
{
    // The columns hold the window size alone. As init() runs for each row, the second size starts
    // with an empty account and saves the same bill numbers again.
    QTest::addColumn<QSize>("window");
    QTest::newRow("1280x800") << QSize(1280, 800);
    QTest::newRow("1024x640") << QSize(1024, 640);
}

void TestSalesRegister::pictures()
{
    QFETCH(QSize, window);
    // Four statuses and one amount with a fraction, so that the picture shows how each of them
    // looks in the list.
    save(document("INV-001", "Paid", "Asha Stores", 500));
    save(document("INV-002", "Sent", "Sri Lakshmi Textiles", 1250));
    save(document("INV-003", "Draft", "Kiran Mehra", 75.5));
    save(document("INV-004", "Cancelled", "Ganesh General Store", 300));
    auto screen = openScreen("sales", "invoice", window);
    QVERIFY(screen);
    QTRY_COMPARE(screen->list().size(), 4);
    QTest::qWait(100);
    const QString size = QStringLiteral("%1x%2").arg(window.width()).arg(window.height());
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("register-list-") + size).isEmpty());
    QTest::mouseClick(screen->table()->view()->viewport(), Qt::LeftButton, {}, moreButton(screen.get(), 1));
    QVERIFY(screen->rowMenu()->isVisible());
    // The menu opened from the second row must lie wholly inside the screen, in the small window
    // too, and not be cut off at an edge.
    QVERIFY(QRect(QPoint(), screen->size()).contains(screen->rowMenu()->geometry()));
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("register-menu-") + size).isEmpty());
    screen->closeMenu();
    screen->viewDocument("INV-002");
    QTRY_COMPARE(screen->preview()->pdfDocument()->status(), QPdfDocument::Status::Ready);
    QTest::qWait(200);
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("register-preview-") + size).isEmpty());
    screen->preview()->requestClose();
    screen->createButton()->click();
    // A fixed pause before the picture, since no state of the drawer is awaited here; the picture
    // itself is checked for being written and not for its content.
    QTest::qWait(300);
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("register-drawer-") + size).isEmpty());
    screen->drawer()->requestClose();

    // A bill made and saved in the editor, then "+ Create Invoice" again: a clean editor at the top.
    seedShop();
    screen->createButton()->click();
    InvoiceEditor* editor = screen->editor();
    QTRY_VERIFY(editor->businessDetailsReady());
    QTest::keyClicks(editor->customerPicker()->field(), QStringLiteral("gupta"));
    QTRY_VERIFY(editor->customerPicker()->isOpen());
    editor->customerPicker()->pick(0);
    // The line is filled in by hand: a product name without a pick from the catalogue and without
    // a price being entered. The bill must still be saved.
    editor->lines()->addButton()->click();
    QTest::keyClicks(editor->lines()->rows().at(0)->productName(), QStringLiteral("Cotton saree"));
    editor->bottomSaveButton()->click();
    QTRY_VERIFY(!screen->drawer()->isOpen());
    // The four bills saved at the start and the one just made in the editor.
    QTRY_COMPARE(screen->list().size(), 5);
    screen->createButton()->click();
    // The editor is fetched from the screen again, not taken from the earlier pointer, and its
    // business details are awaited so that the picture does not show it half filled.
    QTRY_VERIFY(screen->editor()->businessDetailsReady());
    QTest::qWait(200);
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("register-editor-new-after-save-") + size).isEmpty());
}

// These tests need widgets, so the full application is started here.
QTEST_MAIN(TestSalesRegister)
#include "tst_sales_register.moc"
