// The sales register against the real service: rows, tabs, search and sums; the row menu; duplicate
// and cancel; the preview with its PDF, the download and the WhatsApp link path. Saves pictures at
// 1280x800 and 1024x640.
#include "billing/InvoiceGateway.h"
#include "billing/SampleDocument.h"
#include "billing/EditorPickers.h"
#include "billing/InvoiceEditor.h"
#include "billing/InvoiceStore.h"
#include "common/Branding.h"
#include "common/ModalDialog.h"
#include "common/RecordTable.h"
#include "sales/RegisterOverlays.h"
#include "sales/SalesDashboard.h"
#include "billing/EditorBarcode.h"
#include "billing/EditorLines.h"
#include "common/Card.h"
#include "common/FormLayout.h"
#include "common/TextArea.h"
#include "sales/RegisterDelegates.h"
#include "service/ServiceClient.h"
#include "support/Accounts.h"
#include "support/Outcome.h"
#include "support/ApiClient.h"
#include "support/Screens.h"
#include "support/SmtpSink.h"
#include "support/SignedInSession.h"
#include "support/TestService.h"

#include <QApplication>
#include <QClipboard>
#include <QHelpEvent>
#include <QListWidget>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>
#include <QFile>
#include <QLabel>
#include <QPdfView>
#include <QSignalSpy>
#include <QLineEdit>
#include <QPdfDocument>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace qv;
using namespace qv::test;

namespace {

QJsonObject document(const QString& number, const QString& status, const QString& customer, double rate,
                     const QString& type = QStringLiteral("invoice"))
{
    return {{"documentType", type},
            {"company", QJsonObject{{"name", "Green Leaf Traders"}, {"address", "12 MG Road, Pune"}}},
            {"client", QJsonObject{{"name", customer}, {"phone", "98450 12345"}, {"address", "4 Park St, Pune, Maharashtra"}}},
            {"invoice", QJsonObject{{"number", number}, {"issueDate", "2026-04-01"}, {"status", status}}},
            {"payment", QJsonObject{{"taxRate", 18}}},
            {"items", QJsonArray{QJsonObject{{"id", "l1"}, {"productName", "Basmati Rice 5kg"}, {"hsnSac", "1006"},
                                             {"quantity", 2}, {"rate", rate}, {"taxRate", 18}}}}};
}

// The screen's "..." button of a row, in the table's viewport, once the rows are laid out.
QPoint moreButton(SalesDashboard* screen, int row)
{
    if (!QTest::qWaitFor([&] { return screen->table()->view()->rowHeight(0) > 30; }))
        return {};
    return screen->table()->actionRect(row, QStringLiteral("more")).center();
}

} // namespace

class TestSalesRegister : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void rowsTabsAndSearch();
    void emptyListAndTypeSwitch();
    void rowMenu();
    void duplicateOpensDrawerWithNewNumber();
    void cancelAfterConfirmation();
    void previewAndDownload();
    void shareOpensLinkAndSavesPdf();
    void emailThroughTheService();
    void createFromPickedCustomerAndProduct();
    void eachOpeningStartsAfresh();
    void editKeepsTheEwayBill();
    void unsavedEditsAskBeforeClosing();
    void numberColumnFitsItsContent();
    void cancelledBillsOweNothing();
    void previewShowsItsOwnResults();
    void whatsAppWithoutABrowser();
    void serviceDown();
    void pictures_data();
    void pictures();

private:
    std::unique_ptr<SalesDashboard> openScreen(const QString& key, const QString& type, QSize size = QSize(1280, 800));
    void save(const QJsonObject& payload);
    QJsonObject stored(const QString& number);
    void seedShop();
    static void answer(QWidget* window, bool yes);

    QTemporaryDir m_dir;
    SmtpSink m_sink;
    TestService m_svc;
    std::unique_ptr<ApiClient> m_api;
    Account m_account;
    std::unique_ptr<SignedInSession> m_session;
    ServiceInvoiceGateway m_gateway;
    std::unique_ptr<InvoiceStore> m_store;
    QString m_downloads;
    QList<QUrl> m_opened;
    QString m_proposed;
};

void TestSalesRegister::initTestCase()
{
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvixTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_sales_register"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    applyInterfaceResources(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QVERIFY(m_sink.isListening());
    m_svc.config().smtpUrl = m_sink.url();
    m_svc.config().mailFrom = QStringLiteral("bills@greenleaf.example");
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
}

// A new account per test: its register starts empty.
void TestSalesRegister::init()
{
    m_svc.forgetRateLimits();
    static int n = 0;
    m_account = verifiedAccount(m_svc, *m_api, QStringLiteral("register%1").arg(++n));
    QVERIFY2(m_account.ok(), qPrintable(m_account.error));
    m_session = std::make_unique<SignedInSession>(m_svc.baseUrl(), m_account.token);
    QVERIFY(m_session->waitSignedIn());
    m_store = std::make_unique<InvoiceStore>(&m_gateway);
    m_downloads = m_dir.filePath(QStringLiteral("Downloads%1").arg(n));
    m_opened.clear();
}

void TestSalesRegister::cleanup()
{
    m_store.reset();
    m_session.reset();
}

std::unique_ptr<SalesDashboard> TestSalesRegister::openScreen(const QString& key, const QString& type, QSize size)
{
    auto screen = std::make_unique<SalesDashboard>(ViewContext{m_session->auth(), m_store.get()});
    screen->setShareEnvironment({[this](const QUrl& url) { m_opened << url; return true; }, m_downloads});
    screen->setSaveChooser([this](QWidget*, const QString& proposed) {
        m_proposed = proposed;
        return m_dir.filePath(QStringLiteral("chosen.pdf"));
    });
    screen->setActiveScreen(key);
    screen->setDocumentType(type);
    screen->resize(size);
    screen->show();
    if (!QTest::qWaitForWindowExposed(screen.get()))
        return nullptr;
    return screen;
}

void TestSalesRegister::save(const QJsonObject& payload)
{
    const QString number = payload.value("invoice").toObject().value("number").toString();
    const Reply reply = m_api->put(QStringLiteral("/api/invoices/") + number, QJsonObject{{"payload", payload}}, m_account.token);
    QVERIFY2(reply.status == 200, qPrintable(reply.describe()));
}

QJsonObject TestSalesRegister::stored(const QString& number)
{
    return m_api->get(QStringLiteral("/api/invoices/") + number, m_account.token).object().value("invoice").toObject();
}

void TestSalesRegister::rowsTabsAndSearch()
{
    save(document("INV-001", "Paid", "Asha Stores", 500));
    save(document("INV-002", "Sent", "Ravi Kumar", 100));
    save(document("INV-003", "Draft", "Kiran Mehra", 50));
    save(document("QT-001", "Draft", "Asha Stores", 10, "quotation"));
    auto screen = openScreen("sales", "invoice");
    QVERIFY(screen);
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(screen->errorText(), QString());
    QCOMPARE(screen->table()->model()->rowCount(), 3);
    QCOMPARE(screen->tabs().at(0)->text(), QStringLiteral("All 3"));
    QCOMPARE(screen->totalLabel()->text(), QStringLiteral("Total ₹1,534.00")); // 1180 + 236 + 118 with tax
    QCOMPARE(screen->paidLabel()->text(), QStringLiteral("Paid ₹1,180.00"));
    QCOMPARE(screen->pageLabel()->text(), QStringLiteral("1 / 3"));
    QCOMPARE(screen->table()->model()->headerData(SalesDashboard::Number, Qt::Horizontal).toString(), QStringLiteral("Bill #"));

    screen->tabs().at(1)->click(); // Pending: the "Sent" one
    QCOMPARE(screen->shownRows().size(), 1);
    QCOMPARE(screen->shownBill(0), QStringLiteral("INV-002"));
    QCOMPARE(screen->pageLabel()->text(), QStringLiteral("1 / 1"));
    QCOMPARE(screen->pendingLabel()->text(), QStringLiteral("Pending ₹236.00"));
    screen->tabs().at(0)->click();
    QTest::keyClicks(screen->searchField(), "KIRAN");
    QCOMPARE(screen->table()->model()->rowCount(), 1);
    QCOMPARE(screen->totalLabel()->text(), QStringLiteral("Total ₹118.00"));
    QCOMPARE(screen->pageLabel()->text(), QStringLiteral("1 / 3")); // the count ignores the search
    screen->searchField()->setText("nobody");
    QCOMPARE(screen->table()->placeholderText(), QStringLiteral("No invoices found yet."));
}

void TestSalesRegister::emptyListAndTypeSwitch()
{
    save(document("QT-001", "Draft", "Asha Stores", 10, "quotation"));
    auto screen = openScreen("receipts", "receipt");
    QVERIFY(screen);
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(screen->table()->placeholderText(), QStringLiteral("No receipts found yet."));
    QCOMPARE(screen->pageLabel()->text(), QStringLiteral("0 / 0"));
    QCOMPARE(screen->totalLabel()->text() + screen->paidLabel()->text() + screen->pendingLabel()->text(),
             QStringLiteral("Total ₹0.00Paid ₹0.00Pending ₹0.00"));
    screen->openCreate(); // the type's first number on an empty list
    QVERIFY(screen->drawer()->isOpen());
    QCOMPARE(screen->drawer()->title(), QStringLiteral("New Receipt"));
    const QString first = m_store->invoice().value("number").toString();
    QVERIFY2(!first.isEmpty(), qPrintable(first));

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
    QTest::qWait(50);
    QWidget* viewport = screen->table()->view()->viewport();
    QTest::mouseClick(viewport, Qt::LeftButton, {}, moreButton(screen.get(), 0));
    QCOMPARE(screen->menuBill(), QStringLiteral("INV-001"));
    QVERIFY(screen->rowMenu()->isVisible());
    QVERIFY(screen->menuEntry("eway")->isVisible());
    QCOMPARE(screen->menuEntry("cancel")->text(), QStringLiteral("Cancel Invoice"));
    const QPoint below = viewport->mapTo(screen.get(), moreButton(screen.get(), 0));
    QVERIFY(screen->rowMenu()->geometry().top() > below.y());
    QTest::keyClick(screen.get(), Qt::Key_Escape);
    QVERIFY(!screen->rowMenu()->isVisible());

    QTest::mouseClick(viewport, Qt::LeftButton, {}, moreButton(screen.get(), 0));
    QVERIFY(screen->rowMenu()->isVisible());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, moreButton(screen.get(), 0));
    QVERIFY(!screen->rowMenu()->isVisible());
    QTest::mouseClick(viewport, Qt::LeftButton, {}, moreButton(screen.get(), 0));
    QTest::mouseClick(screen->titleLabel(), Qt::LeftButton);
    QVERIFY(!screen->rowMenu()->isVisible());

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
    const int row = screen->shownBill(0) == "INV-001" ? 0 : 1;
    QTest::mouseClick(screen->table()->view()->viewport(), Qt::LeftButton, {}, moreButton(screen.get(), row));
    screen->menuEntry("duplicate")->click();
    QTRY_VERIFY(screen->drawer()->isOpen());
    QVERIFY(!screen->rowMenu()->isVisible());
    QCOMPARE(screen->drawer()->kicker(), QStringLiteral("Create Invoice"));
    QCOMPARE(screen->drawer()->title(), QStringLiteral("New Sales Entry"));
    QCOMPARE(m_store->invoice().value("number").toString(), QStringLiteral("INV-003"));
    QCOMPARE(m_store->client().value("name").toString(), QStringLiteral("Asha Stores")); // copied from the whole document
    QCOMPARE(m_store->items().size(), 1);
    QVERIFY(screen->editor());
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
    const QJsonObject before = stored("INV-001").value("payload").toObject();

    for (const bool yes : {false, true}) {
        if (!screen->rowMenu()->isVisible()) // answering the question leaves the menu open
            QTest::mouseClick(screen->table()->view()->viewport(), Qt::LeftButton, {}, moreButton(screen.get(), 0));
        QVERIFY(screen->rowMenu()->isVisible());
        screen->menuEntry("cancel")->click();
        auto* dialog = screen->findChild<ConfirmDialog*>();
        QVERIFY(dialog);
        QCOMPARE(dialog->question(), QStringLiteral("Cancel invoice INV-001?"));
        (yes ? dialog->yesButton() : dialog->noButton())->click();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        if (!yes) {
            QTest::qWait(100);
            QCOMPARE(stored("INV-001").value("status").toString(), QStringLiteral("Paid"));
        }
    }
    QTRY_COMPARE(screen->list().status(0), QStringLiteral("cancelled"));
    QCOMPARE(screen->errorText(), QString());
    QJsonObject after = stored("INV-001").value("payload").toObject();
    QCOMPARE(after.value("invoice").toObject().value("status").toString(), QStringLiteral("Cancelled"));
    QJsonObject invoice = after.value("invoice").toObject();
    invoice.insert("status", before.value("invoice").toObject().value("status"));
    after.insert("invoice", invoice);
    QCOMPARE(after, before);
    screen->tabs().at(3)->click();
    QCOMPARE(screen->shownRows().size(), 1);
}

void TestSalesRegister::previewAndDownload()
{
    save(document("INV/7", "Paid", "Asha Stores", 500));
    auto screen = openScreen("sales", "invoice");
    QVERIFY(screen);
    QTRY_COMPARE(screen->list().size(), 1);
    QTest::mouseClick(screen->table()->view()->viewport(), Qt::LeftButton, {},
                      screen->table()->actionRect(0, QStringLiteral("view")).center());
    PreviewModal* preview = screen->preview();
    QVERIFY(preview->isOpen());
    QCOMPARE(preview->billNumber(), QStringLiteral("INV/7"));
    QTRY_COMPARE(preview->pdfDocument()->status(), QPdfDocument::Status::Ready);
    QCOMPARE(preview->pdfDocument()->pageCount(), 1);
    QVERIFY(preview->pdfView()->isVisible());
    QCOMPARE(screen->errorText(), QString());

    preview->downloadButton()->click();
    QTRY_VERIFY(preview->downloadButton()->isEnabled());
    QCOMPARE(screen->errorText(), QString());
    QCOMPARE(QFileInfo(m_proposed).fileName(), QStringLiteral("INV-7.pdf"));
    QFile file(m_dir.filePath("chosen.pdf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("%PDF"));

    // "Print" from the preview and from the row menu hands the whole stored document to the print preview.
    QStringList printed;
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
    QTRY_VERIFY(!screen->successText().isEmpty());
    QCOMPARE(screen->errorText(), QString());
    QCOMPARE(screen->successText(),
             QStringLiteral("WhatsApp opened for Asha Stores. The Invoice PDF was downloaded — attach it in the chat."));
    QCOMPARE(m_opened.size(), 1);
    const QString link = m_opened.first().toString(QUrl::FullyEncoded);
    QVERIFY2(link.startsWith("https://wa.me/919845012345?text=Hi%20Asha%20Stores%2C"), qPrintable(link));
    QVERIFY2(link.contains("%E2%82%B91%2C180.00"), qPrintable(link));
    QFile file(QDir(m_downloads).filePath("INV-001.pdf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(file.readAll().startsWith("%PDF"));

    // The preview's button shares the same document again, under a free file name.
    screen->viewDocument("INV-001");
    QTRY_COMPARE(screen->preview()->pdfDocument()->status(), QPdfDocument::Status::Ready);
    screen->preview()->shareButton()->click();
    QTRY_VERIFY(QFile::exists(QDir(m_downloads).filePath("INV-001 (1).pdf")));
}

// "Email" sends the stored document through the service's mailer with its PDF; a customer without
// an address gets the service's message, and nothing is sent.
void TestSalesRegister::emailThroughTheService()
{
    QJsonObject withAddress = document("INV-010", "Pending", "Asha Stores", 500);
    QJsonObject client = withAddress.value("client").toObject();
    client.insert("email", "accounts@asha.example");
    withAddress.insert("client", client);
    save(withAddress);
    save(document("INV-011", "Pending", "Walk-in", 80));
    auto screen = openScreen("sales", "invoice");
    QVERIFY(screen);
    QTRY_COMPARE(screen->list().size(), 2);
    const size_t before = m_sink.messages().size();

    screen->emailDocument(QStringLiteral("INV-010"));
    QTRY_COMPARE_WITH_TIMEOUT(screen->successText(), QStringLiteral("Invoice INV-010 emailed to accounts@asha.example."), 20000);
    const auto mail = m_sink.waitForMessages(before + 1);
    QCOMPARE(mail.size(), before + 1);
    QCOMPARE(mail.back().to, QStringList{QStringLiteral("accounts@asha.example")});
    QVERIFY2(mail.back().body.contains(QStringLiteral("INV-010.pdf")), qPrintable(mail.back().headers));

    screen->emailDocument(QStringLiteral("INV-011"));
    QTRY_COMPARE(screen->errorText(), QStringLiteral("Add the customer's e-mail address to send this document."));
    QCOMPARE(screen->successText(), QString());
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
    QCOMPARE(m_api->post(QStringLiteral("/api/items"), {{"productName", "Basmati Rice 5kg"}, {"sellingPrice", 500}, {"taxRate", 5}}, m_account.token).status, 201);
    auto screen = openScreen("sales", "invoice");
    QVERIFY(screen);
    QTRY_VERIFY(screen->list().size() == 0);
    screen->createButton()->click();
    QTRY_VERIFY(screen->editor() && screen->drawer()->isVisible());
    InvoiceEditor* editor = screen->editor();
    QTRY_VERIFY(editor->businessDetailsReady());
    for (auto [picker, text] : {std::pair{editor->customerPicker(), "gupta"}, std::pair{editor->productPicker(), "basmati"}}) {
        picker->field()->setFocus();
        QTest::keyClicks(picker->field(), QLatin1String(text));
        QTRY_VERIFY(picker->isOpen());
        QTest::keyClick(picker->field(), Qt::Key_Down);
        QTest::keyClick(picker->field(), Qt::Key_Return);
    }
    QCOMPARE(m_store->client().value("name").toString(), QStringLiteral("Gupta Stores"));
    editor->bottomSaveButton()->click();
    QTRY_VERIFY(!screen->drawer()->isVisible());
    QTRY_COMPARE(screen->list().size(), 1);
    const QJsonArray all = m_api->get(QStringLiteral("/api/invoices?type=invoice&view=summary"), m_account.token).object().value("invoices").toArray();
    QCOMPARE(all.size(), 1);
    const QJsonObject saved = all.at(0).toObject();
    QCOMPARE(saved.value("clientName").toString(), QStringLiteral("Gupta Stores"));
    QCOMPARE(saved.value("total").toDouble(), 500.0); // the catalogue price "with Tax": GST inside it, not added
}

void TestSalesRegister::seedShop()
{
    QCOMPARE(m_api->put(QStringLiteral("/api/company-profile"),
                        {{"companyName", "Green Leaf Traders"}, {"phoneCountryCode", "+91"}, {"phone", "98300 11111"}}, m_account.token).status, 200);
    QCOMPARE(m_api->post(QStringLiteral("/api/customers"), {{"fullName", "Gupta Stores"}, {"partyType", "customer"}}, m_account.token).status, 201);
}

// Answers the open question (a ConfirmDialog) of `window`.
void TestSalesRegister::answer(QWidget* window, bool yes)
{
    auto* dialog = window->findChild<ConfirmDialog*>();
    QVERIFY(dialog);
    (yes ? dialog->yesButton() : dialog->noButton())->click();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// "+ Create", Edit and Duplicate each open a new editor at the top: no search text or results, no
// barcode message of the last bill. An edited bill's drawer names it; a barcode bill's focus is in
// the barcode field, where a scanner types.
void TestSalesRegister::eachOpeningStartsAfresh()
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
        QCOMPARE(QApplication::focusWidget(), editor->customerPicker()->field());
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
    QCOMPARE(QApplication::focusWidget(), screen->editor()->barcode()->field());
    QTest::qWait(50);
    const QRect field(screen->editor()->barcode()->field()->mapTo(scroll->viewport(), QPoint()), screen->editor()->barcode()->field()->size());
    QVERIFY(scroll->viewport()->rect().contains(field)); // in sight for the scanner
}

// Edit → save: the stored e-way bill is still there (the editor carries it through).
void TestSalesRegister::editKeepsTheEwayBill()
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
void TestSalesRegister::unsavedEditsAskBeforeClosing()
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
    QCOMPARE(m_store->invoice().value("number").toString(), billing::sampleDocument().value("invoice").toObject().value("number").toString());

    QTest::keyClick(editor->notes(), Qt::Key_Escape);
    answer(screen.get(), true);
    QVERIFY(!screen->drawer()->isOpen());
}

// The number column is as wide as the longest number; a long name ends in "…" and its cell's tool
// tip shows it whole.
void TestSalesRegister::numberColumnFitsItsContent()
{
    const QString longName = QStringLiteral("Sri Lakshmi Venkateswara Textiles and Garments Private Limited");
    save(document("INV-2026-0001", "Paid", "Asha Stores", 500));
    save(document("INV-2026-0002", "Sent", longName, 100));
    auto screen = openScreen("sales", "invoice");
    QVERIFY(screen);
    QTRY_COMPARE(screen->list().size(), 2);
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
void TestSalesRegister::cancelledBillsOweNothing()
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
    QCOMPARE(screen->pendingLabel()->text(), QStringLiteral("Pending ₹0.00"));
}

// The preview's e-mail result shows in the preview, not behind it; the register's message line keeps
// its place, so a result never moves the rows.
void TestSalesRegister::previewShowsItsOwnResults()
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
    QTest::qWait(50);
    const int top = screen->table()->mapTo(screen.get(), QPoint()).y();
    screen->emailDocument(QStringLiteral("INV-011"));
    QTRY_VERIFY(!screen->errorText().isEmpty());
    QTest::qWait(50);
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
void TestSalesRegister::whatsAppWithoutABrowser()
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
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("register-whatsapp-unopened-1280x800")).isEmpty());
}

// With the service gone, the editor says the profile could not be loaded (not that the business has
// none), in one plain sentence.
void TestSalesRegister::serviceDown()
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

void TestSalesRegister::pictures_data()
{
    QTest::addColumn<QSize>("window");
    QTest::newRow("1280x800") << QSize(1280, 800);
    QTest::newRow("1024x640") << QSize(1024, 640);
}

void TestSalesRegister::pictures()
{
    QFETCH(QSize, window);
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
    QVERIFY(QRect(QPoint(), screen->size()).contains(screen->rowMenu()->geometry()));
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("register-menu-") + size).isEmpty());
    screen->closeMenu();
    screen->viewDocument("INV-002");
    QTRY_COMPARE(screen->preview()->pdfDocument()->status(), QPdfDocument::Status::Ready);
    QTest::qWait(200);
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("register-preview-") + size).isEmpty());
    screen->preview()->requestClose();
    screen->createButton()->click();
    QTest::qWait(300);
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("register-drawer-") + size).isEmpty());
}

QTEST_MAIN(TestSalesRegister)
#include "tst_sales_register.moc"
