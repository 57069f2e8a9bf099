// The document editor against the real service: pickers, barcode scans, product creation for an
// unknown code, kacha and receipt specifics, saves refused for a taken number or by the service.
// Saves pictures of an invoice and a kacha bill in a drawer-sized host.
#include "billing/EditorBarcode.h"
#include "billing/EditorLines.h"
#include "billing/EditorPickers.h"
#include "billing/EditorProfile.h"
#include "billing/EditorRules.h"
#include "billing/InvoiceEditor.h"
#include "billing/InvoiceGateway.h"
#include "billing/InvoiceStore.h"
#include "common/Branding.h"
#include "common/Card.h"
#include "common/FormLayout.h"
#include "common/SideDrawer.h"
#include "common/TextArea.h"
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/Screens.h"
#include "support/SignedInSession.h"
#include "support/TestService.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QImage>
#include <QJsonDocument>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <memory>

using namespace qv;
using namespace qv::test;

namespace {

QString pngDataUrl()
{
    QImage image(160, 48, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(QPen(QColor("#1E3A8A"), 3));
    painter.drawLine(8, 36, 60, 10);
    painter.drawLine(60, 10, 90, 40);
    painter.drawLine(90, 40, 150, 14);
    painter.end();
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return QStringLiteral("data:image/png;base64,") + QString::fromLatin1(bytes.toBase64());
}

QJsonObject lineAt(const InvoiceStore& store, int index) { return store.items().at(index).toObject(); }

bool showsLabel(const QWidget* root, const QString& text)
{
    const QList<QLabel*> labels = root->findChildren<QLabel*>();
    return std::any_of(labels.begin(), labels.end(), [&](const QLabel* l) { return l->text() == text; });
}

// The editor inside a scroll area of the drawer's width and margins, as the register shows it.
struct Host {
    QScrollArea area;
    InvoiceEditor* editor;
    Host(InvoiceStore* store, const QString& kind, QSize size)
        : editor(new InvoiceEditor(store, kind))
    {
        auto* body = new QWidget;
        auto* column = new QVBoxLayout(body);
        column->setContentsMargins(24, 20, 24, 20);
        column->addWidget(editor);
        area.setWidgetResizable(true);
        area.setWidget(body);
        area.resize(size);
        area.show();
    }
};

} // namespace

class TestInvoiceEditor : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void productLines_data();
    void productLines();
    void profileRequired();
    void newInvoiceFromPickers();
    void barcodeScans();
    void createForUnknownBarcode();
    void kachaBill();
    void receiptClearsTaxes();
    void longDocumentRows();
    void enterStaysInEditor();
    void takenNumberRefused();
    void failedSaveShowsMessage();
    void pictures_data();
    void pictures();

private:
    std::unique_ptr<Host> open(const QString& kind, bool created, QSize size = QSize(640, 800));
    void post(const QString& path, const QJsonObject& body);
    QJsonObject stored(const QString& number);

    QTemporaryDir m_dir;
    TestService m_svc;
    std::unique_ptr<ApiClient> m_api;
    Account m_account;
    std::unique_ptr<SignedInSession> m_session;
    std::unique_ptr<ServiceInvoiceGateway> m_gateway;
    std::unique_ptr<InvoiceStore> m_store;
};

void TestInvoiceEditor::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvixTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_invoice_editor"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    applyInterfaceResources(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
    m_account = registerAccount(*m_api, QStringLiteral("editor"));
    QVERIFY2(m_account.ok(), qPrintable(m_account.error));

    QCOMPARE(m_api->put(QStringLiteral("/api/company-profile"),
                        {{"companyName", "Sharma Opticals"}, {"phoneCountryCode", "+91"}, {"phone", "98300 11111"},
                         {"email", "shop@sharma.in"}, {"billingAddress", "12 College Street, Kolkata"}},
                        m_account.token).status, 200);
    post(QStringLiteral("/api/bank-accounts"), {{"accountHolderName", "Sharma Opticals"}, {"accountNumber", "50100234567"},
                                                {"ifscCode", "HDFC0001234"}, {"bankName", "HDFC Bank"},
                                                {"branchName", "College Street"}, {"upiId", "sharma@hdfc"}, {"isDefault", true}});
    post(QStringLiteral("/api/signatures"), {{"name", "R. Sharma"}, {"imageData", pngDataUrl()}, {"isDefault", true}});
    post(QStringLiteral("/api/customers"), {{"fullName", "Gupta Stores"}, {"partyType", "customer"}, {"phoneCountryCode", "+91"},
                                            {"phone", "98450 12345"}, {"email", "accounts@gupta.in"}, {"billingAddress", "Howrah"}});
    post(QStringLiteral("/api/customers"), {{"fullName", "Gupta Hardware"}, {"partyType", "customer"}});
    post(QStringLiteral("/api/items"), {{"productName", "Reading Glasses"}, {"sellingPrice", 250}, {"discount", 10},
                                        {"discountType", "percent"}, {"taxRate", 18}, {"hsnSac", "9004"},
                                        {"primaryUnit", "PCS"}, {"barcode", "8901234567890"}, {"openingQuantity", 40}});
    post(QStringLiteral("/api/items"), {{"productName", "Lens Cleaner"}, {"sellingPrice", 120}, {"taxRate", 5},
                                        {"category", "Accessories"}, {"primaryUnit", "BTL"}});
}

void TestInvoiceEditor::post(const QString& path, const QJsonObject& body)
{
    const Reply reply = m_api->post(path, body, m_account.token);
    QVERIFY2(reply.status == 200 || reply.status == 201, qPrintable(path + QLatin1Char(' ') + reply.describe()));
}

QJsonObject TestInvoiceEditor::stored(const QString& number)
{
    return m_api->get(QStringLiteral("/api/invoices/") + QString::fromLatin1(QUrl::toPercentEncoding(number)), m_account.token)
        .object().value(QStringLiteral("invoice")).toObject().value(QStringLiteral("payload")).toObject();
}

void TestInvoiceEditor::init()
{
    QSettings().remove(InvoiceStore::kDraftKey);
    m_session = std::make_unique<SignedInSession>(m_svc.baseUrl(), m_account.token);
    QVERIFY(m_session->waitSignedIn());
    m_gateway = std::make_unique<ServiceInvoiceGateway>();
    m_store = std::make_unique<InvoiceStore>(m_gateway.get());
}

void TestInvoiceEditor::cleanup()
{
    m_store.reset();
    m_session.reset();
}

// Opens an editor on the store as the register does and waits for the profile section.
std::unique_ptr<Host> TestInvoiceEditor::open(const QString& kind, bool created, QSize size)
{
    auto host = std::make_unique<Host>(m_store.get(), kind, size);
    if (!QTest::qWaitForWindowExposed(&host->area))
        return nullptr;
    host->editor->begin(created);
    if (!QTest::qWaitFor([&] { return !host->editor->isProfileLoading(); }))
        return nullptr;
    return host;
}

void TestInvoiceEditor::productLines_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QJsonObject>("product");
    QTest::addColumn<double>("rate");
    QTest::addColumn<double>("lineTax");
    QTest::addColumn<double>("documentTax");
    QTest::addColumn<QString>("hsn");
    const QJsonObject glasses{{"productName", "Glasses"}, {"sellingPrice", 250}, {"discount", 10}, {"discountType", "percent"},
                              {"taxRate", 40}, {"hsnSac", "9004"}};
    QJsonObject overDiscount = glasses;
    overDiscount.insert("discount", 300);
    overDiscount.insert("discountType", "amount");
    QJsonObject untaxedProduct = glasses;
    untaxedProduct.insert("taxRate", 0);
    QTest::newRow("percent discount, 40% on an invoice") << "invoice" << glasses << 225.0 << 40.0 << 40.0 << "9004";
    QTest::newRow("amount above the price") << "quotation" << overDiscount << 0.0 << 40.0 << 40.0 << "9004";
    QTest::newRow("product without rate keeps the document's") << "invoice" << untaxedProduct << 225.0 << 12.0 << 12.0 << "9004";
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
    InvoiceStore store;
    store.prepareNewInvoice(QString(), kind);
    store.setField("payment", "taxRate", kind == "receipt" ? 0 : 12);
    editor::addProductLine(&store, product, kind);
    const QJsonObject line = lineAt(store, 0);
    QCOMPARE(line.value("rate").toDouble(), rate);
    QCOMPARE(line.value("mrp").toDouble(), 250.0);
    QCOMPARE(line.value("taxRate").toDouble(), lineTax);
    QCOMPARE(store.payment().value("taxRate").toDouble(), documentTax);
    QCOMPARE(line.value("hsnSac").toString(), hsn);
    QCOMPARE(line.value("quantity").toDouble(), 1.0);
}

// Without a company profile the card asks for one and nothing can be saved; its buttons navigate.
void TestInvoiceEditor::profileRequired()
{
    m_svc.forgetRateLimits();
    const Account bare = registerAccount(*m_api, QStringLiteral("bare"));
    QVERIFY2(bare.ok(), qPrintable(bare.error));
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
    QSignalSpy navigate(editor, &InvoiceEditor::navigate);
    editor->createProfileButton()->click();
    editor->addCustomerButton()->click();
    QCOMPARE(navigate.size(), 2);
    QCOMPARE(navigate.at(0).at(0).toString(), QStringLiteral("company"));
    QCOMPARE(navigate.at(1).at(0).toString(), QStringLiteral("customers"));
}

// Customer and products picked from the service's lists, bank and signature filled in, saved, read back.
void TestInvoiceEditor::newInvoiceFromPickers()
{
    m_store->prepareNewInvoice(QStringLiteral("INV-2026-400"), QStringLiteral("invoice"));
    auto host = open(QStringLiteral("invoice"), true);
    QVERIFY(host);
    InvoiceEditor* editor = host->editor;
    QVERIFY(editor->businessDetailsReady());
    QVERIFY(!editor->businessCard()->isVisible());
    QCOMPARE(QApplication::focusWidget(), editor->customerPicker()->field());
    QCOMPARE(editor->bottomBank()->text(), QStringLiteral("HDFC Bank"));
    QCOMPARE(editor->bottomSignature()->text(), QStringLiteral("R. Sharma"));
    QCOMPARE(editor->profile()->bankSummary()->text(),
             QStringLiteral("HDFC Bank\nSharma Opticals - 50100234567\nUPI: sharma@hdfc"));
    QCOMPARE(m_store->company().value("name").toString(), QStringLiteral("Sharma Opticals"));

    SearchPicker* customers = editor->customerPicker();
    QTest::keyClicks(customers->field(), QStringLiteral("gupta"));
    QVERIFY(!customers->isBusy()); // nothing asked before the quiet period
    QTRY_VERIFY(customers->isOpen());
    QCOMPARE(customers->resultList()->count(), 2);
    const int row = customers->resultList()->item(0)->text().startsWith("Gupta Stores") ? 0 : 1;
    QVERIFY(customers->resultList()->item(row)->text().contains(QStringLiteral("+91 98450 12345  ·  accounts@gupta.in")));
    const QPoint at = customers->resultList()->visualItemRect(customers->resultList()->item(row)).center();
    QTest::mousePress(customers->resultList()->viewport(), Qt::LeftButton, {}, at);
    QCOMPARE(m_store->client().value("phone").toString(), QStringLiteral("+91 98450 12345"));
    QCOMPARE(m_store->client().value("address").toString(), QStringLiteral("Howrah"));
    QCOMPARE(editor->selectedCustomer()->text(), QStringLiteral("Selected: Gupta Stores - +91 98450 12345"));
    QVERIFY(!customers->isOpen());

    SearchPicker* products = editor->productPicker();
    for (const char* name : {"reading", "cleaner"}) {
        products->field()->setFocus();
        products->field()->selectAll();
        QTest::keyClicks(products->field(), QLatin1String(name));
        QTRY_VERIFY(products->isOpen());
        QTest::keyClick(products->field(), Qt::Key_Down);
        QTest::keyClick(products->field(), Qt::Key_Return);
    }
    QCOMPARE(editor->lines()->rows().size(), 2);
    QCOMPARE(products->field()->text(), QStringLiteral("Lens Cleaner"));
    editor->lines()->rows().at(1)->quantity()->setValue(3);

    // Tab follows the form, the lines made after the rest included.
    LineRow* second = editor->lines()->rows().at(1);
    const QList<QPair<QWidget*, QWidget*>> tabs{{customers->field(), editor->numberField()},
                                                {editor->numberField(), editor->statusSelect()},
                                                {second->rate(), second->removeButton()},
                                                {second->removeButton(), editor->lines()->addButton()},
                                                {editor->lines()->addButton(), editor->notes()}};
    QCoreApplication::processEvents(); // new rows show in the next turn
    for (const auto& [from, to] : tabs) {
        from->setFocus();
        QTest::keyClick(from, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), to);
    }

    QSignalSpy saved(editor, &InvoiceEditor::saved);
    editor->bottomSaveButton()->click();
    QCOMPARE(editor->bottomSaveButton()->text(), QStringLiteral("Saving..."));
    QVERIFY(!editor->topSaveButton()->isEnabled());
    QTRY_COMPARE(saved.size(), 1);
    const QJsonObject payload = stored(QStringLiteral("INV-2026-401"));
    QCOMPARE(payload.value("client").toObject().value("name").toString(), QStringLiteral("Gupta Stores"));
    const QJsonArray items = payload.value("items").toArray();
    QCOMPARE(items.size(), 2);
    QCOMPARE(items.at(0).toObject().value("rate").toDouble(), 225.0);
    QCOMPARE(items.at(1).toObject().value("unit").toString(), QStringLiteral("BTL"));
    QCOMPARE(items.at(1).toObject().value("quantity").toDouble(), 3.0);
    QCOMPARE(payload.value("payment").toObject().value("bankName").toString(), QStringLiteral("HDFC Bank"));
    QVERIFY(payload.value("signature").toObject().value("imageData").toString().startsWith("data:image/png"));
}

// A scanner gun types digits and Enter: three scans make one line of quantity 3; the camera's
// decoded text is looked up the same way and the scanner goes away.
void TestInvoiceEditor::barcodeScans()
{
    m_store->prepareNewInvoice(QString(), QStringLiteral("barcode"));
    auto host = open(QStringLiteral("barcode"), true);
    QVERIFY(host);
    BarcodeBlock* block = host->editor->barcode();
    QCOMPARE(QApplication::focusWidget(), block->field());
    for (int scan = 1; scan <= 3; ++scan) {
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("8901234567890"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTRY_VERIFY(!block->isBusy());
        QCOMPARE(block->status()->successText(), QStringLiteral("Reading Glasses added (barcode 8901234567890)."));
        QVERIFY(block->field()->text().isEmpty());
        QCOMPARE(QApplication::focusWidget(), block->field());
    }
    QCOMPARE(m_store->items().size(), 1);
    QCOMPARE(lineAt(*m_store, 0).value("quantity").toDouble(), 3.0);
    QCOMPARE(host->editor->lines()->rows().at(0)->quantity()->value(), 3.0);
    QCOMPARE(host->editor->findChild<QLabel*>("Price")->text(), QStringLiteral("₹ 250.00"));
    QCOMPARE(host->editor->findChild<QLabel*>("Discount")->text(), QStringLiteral("10%"));
    QCOMPARE(host->editor->findChild<QLabel*>("Available Stock")->text(), QStringLiteral("40"));

    block->cameraButton()->click();
    QPointer<CameraScanner> scanner = block->scanner();
    QVERIFY(scanner);
    Q_EMIT scanner->detected(QStringLiteral(" 8901234567890\n"));
    QTRY_VERIFY(!scanner);
    QTRY_COMPARE(lineAt(*m_store, 0).value("quantity").toDouble(), 4.0);

    block->cameraButton()->click();
    scanner = block->scanner();
    Q_EMIT scanner->closeRequested();
    QTRY_VERIFY(!scanner);
    QCOMPARE(lineAt(*m_store, 0).value("quantity").toDouble(), 4.0);
}

// An unknown code is offered for a new product; a blank name is refused; the new item is stored
// with the code and added.
void TestInvoiceEditor::createForUnknownBarcode()
{
    m_store->prepareNewInvoice(QString(), QStringLiteral("invoice"));
    auto host = open(QStringLiteral("invoice"), true);
    QVERIFY(host);
    BarcodeBlock* block = host->editor->barcode();
    block->field()->setFocus();
    QTest::keyClicks(block->field(), QStringLiteral("7001"));
    block->addButton()->click();
    QCOMPARE(block->addButton()->text(), QStringLiteral("Looking up..."));
    QTRY_VERIFY(!block->isBusy());
    QCOMPARE(block->status()->errorText(), QStringLiteral("No product found for barcode 7001."));
    QCOMPARE(block->field()->text(), QStringLiteral("7001"));
    QVERIFY(block->createForm()->isVisible());

    block->createButton()->click();
    QCOMPARE(block->status()->errorText(), QStringLiteral("Enter a product name to create it."));
    QTest::keyClicks(block->newName(), QStringLiteral("  Sunglasses "));
    QTest::keyClicks(block->newPrice(), QStringLiteral("799.5"));
    QTest::keyClick(block->newPrice(), Qt::Key_Return);
    QTRY_COMPARE(block->status()->successText(), QStringLiteral("Sunglasses created and added."));
    QVERIFY(!block->createForm()->isVisible());
    QVERIFY(block->field()->text().isEmpty());
    QCOMPARE(lineAt(*m_store, 0).value("rate").toDouble(), 799.5);
    QCOMPARE(lineAt(*m_store, 0).value("taxRate").toDouble(), 5.0);
    const Reply item = m_api->get(QStringLiteral("/api/items/barcode/7001"), m_account.token);
    QCOMPARE(item.status, 200);
    QCOMPARE(item.object().value("item").toObject().value("productName").toString(), QStringLiteral("Sunglasses"));
}

// A kacha bill: typed customer, one line with the optician's fields, fields added and removed,
// no tax fields; saved as typed.
void TestInvoiceEditor::kachaBill()
{
    m_store->prepareNewInvoice(QString(), QStringLiteral("kacha"));
    auto host = open(QStringLiteral("kacha"), true);
    QVERIFY(host);
    InvoiceEditor* editor = host->editor;
    QCOMPARE(editor->sectionTitle()->text(), QStringLiteral("Kachaa Bill Details"));
    QCOMPARE(editor->bottomSaveButton()->text(), QStringLiteral("Save Kachaa Bill"));
    QVERIFY(!editor->customerPicker());
    QVERIFY(!editor->productPicker());
    QCOMPARE(QApplication::focusWidget(), editor->clientName());
    QCOMPARE(editor->lines()->rows().size(), 1);
    LineRow* row = editor->lines()->rows().at(0);
    QVERIFY(!row->hsnSac() && !row->taxSlab());
    QVERIFY(showsLabel(row, QStringLiteral("Product 1")));
    QVERIFY(showsLabel(editor, QStringLiteral("Add items directly and enter custom fields like SPH, CYL, AXIS, Lens Type.")));
    QStringList labels;
    for (QLineEdit* edit : row->fieldLabels())
        labels << edit->text();
    QCOMPARE(labels, editor::kDefaultKachaFields);

    QTest::keyClicks(editor->clientName(), QStringLiteral("Meera Das"));
    QTest::keyClicks(row->productName(), QStringLiteral("Progressive lens"));
    QTest::keyClicks(row->fieldValues().at(0), QStringLiteral("-2.00"));
    row->addFieldButton()->setFocus();
    row->addFieldButton()->click();
    row = editor->lines()->rows().at(0);
    QCOMPARE(row->fieldLabels().size(), 5);
    QCOMPARE(QApplication::focusWidget(), row->fieldLabels().last());
    QTest::keyClicks(row->fieldLabels().last(), QStringLiteral("ADD"));
    row->findChildren<QPushButton*>("removeField").at(1)->click(); // CYL
    QTRY_COMPARE(editor->lines()->rows().at(0)->fieldLabels().size(), 4);
    editor->lines()->addButton()->click();
    QCOMPARE(editor->lines()->rows().size(), 2);

    QSignalSpy saved(editor, &InvoiceEditor::saved);
    editor->topSaveButton()->click();
    QTRY_COMPARE(saved.size(), 1);
    const QJsonObject payload = stored(QStringLiteral("KB-2026-001"));
    QCOMPARE(payload.value("client").toObject().value("name").toString(), QStringLiteral("Meera Das"));
    const QJsonArray fields = payload.value("items").toArray().at(0).toObject().value("customFields").toArray();
    QCOMPARE(fields.size(), 4);
    QCOMPARE(fields.at(0).toObject(), (QJsonObject{{"label", "SPH"}, {"value", "-2.00"}}));
    QCOMPARE(fields.at(1).toObject().value("label").toString(), QStringLiteral("AXIS"));
    QCOMPARE(fields.at(3).toObject(), (QJsonObject{{"label", "ADD"}, {"value", ""}}));
    QCOMPARE(payload.value("payment").toObject().value("taxRate").toDouble(), 0.0);
}

// Opening a receipt whose lines carry tax rates and HSN codes clears them and writes the draft.
void TestInvoiceEditor::receiptClearsTaxes()
{
    m_store->prepareNewInvoice(QString(), QStringLiteral("receipt"));
    m_store->setItems(QJsonArray{QJsonObject{{"id", "aaaaaaaa"}, {"productName", "Repair"}, {"hsnSac", "9987"}, {"taxRate", 18},
                                             {"quantity", 1}, {"rate", 500}}});
    m_store->setField("payment", "taxRate", 18);
    auto host = open(QStringLiteral("receipt"), true);
    QVERIFY(host);
    InvoiceEditor* editor = host->editor;
    QCOMPARE(lineAt(*m_store, 0).value("taxRate").toDouble(), 0.0);
    QCOMPARE(lineAt(*m_store, 0).value("hsnSac").toString(), QString());
    QCOMPARE(m_store->payment().value("taxRate").toDouble(), 0.0);
    const QJsonObject draft = QJsonDocument::fromJson(QSettings().value(InvoiceStore::kDraftKey).toString().toUtf8()).object();
    QCOMPARE(draft.value("items").toArray().at(0).toObject().value("hsnSac").toString(), QString());
    QVERIFY(!editor->lines()->rows().at(0)->hsnSac());
    QVERIFY(showsLabel(editor, QStringLiteral("Receipt Items")));
    QVERIFY(showsLabel(editor, QStringLiteral("Select Customer / Payee")));
    QCOMPARE(editor->bottomSaveButton()->text(), QStringLiteral("Save Receipt"));
}

// A long document gets its rows over a few turns; removing or adding a line keeps the other rows
// (and what they hold) and renumbers the kacha headings.
void TestInvoiceEditor::longDocumentRows()
{
    m_store->prepareNewInvoice(QString(), QStringLiteral("kacha"));
    QJsonArray lines;
    for (int i = 1; i <= 10; ++i) {
        QJsonObject line = editor::kachaLine();
        line.insert("productName", QStringLiteral("Lens %1").arg(i));
        lines.append(line);
    }
    m_store->setItems(lines);
    auto host = open(QStringLiteral("kacha"), false);
    QVERIFY(host);
    LinesSection* section = host->editor->lines();
    QTRY_VERIFY(section->isComplete());
    QCOMPARE(section->rows().size(), 10);
    LineRow* third = section->rows().at(2);
    QVERIFY(showsLabel(third, QStringLiteral("Product 3")));

    section->rows().at(1)->removeButton()->click();
    QCOMPARE(section->rows().size(), 9);
    QCOMPARE(section->rows().at(1), third);
    QVERIFY(showsLabel(third, QStringLiteral("Product 2")));
    QCOMPARE(third->productName()->text(), QStringLiteral("Lens 3"));

    section->addButton()->click();
    QTRY_VERIFY(section->isComplete());
    QCOMPARE(section->rows().size(), 10);
    QCOMPARE(section->rows().at(1), third);
    QCOMPARE(QApplication::focusWidget(), section->rows().last()->productName());
}

// Inside the register's drawer, a scanner's Enter in the barcode field and Enter in a picker stay in
// the editor; Enter elsewhere still asks the drawer to save.
void TestInvoiceEditor::enterStaysInEditor()
{
    m_store->prepareNewInvoice(QString(), QStringLiteral("invoice"));
    QWidget window;
    window.resize(1024, 640);
    auto* drawer = new SideDrawer(&window);
    auto* editor = new InvoiceEditor(m_store.get(), QStringLiteral("invoice"));
    drawer->bodyLayout()->addWidget(editor);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    drawer->open();
    editor->begin(true);
    QTRY_VERIFY(editor->businessDetailsReady());
    QSignalSpy saveAsked(drawer, &SideDrawer::saveRequested);

    QTest::keyClicks(editor->barcode()->field(), QStringLiteral("8901234567890"));
    QTest::keyClick(editor->barcode()->field(), Qt::Key_Return);
    QTRY_COMPARE(m_store->items().size(), 1);
    QTest::keyClicks(editor->customerPicker()->field(), QStringLiteral("zzz"));
    QTest::keyClick(editor->customerPicker()->field(), Qt::Key_Return);
    QCOMPARE(saveAsked.size(), 0);
    QTest::keyClick(editor->numberField(), Qt::Key_Return);
    QCOMPARE(saveAsked.size(), 1);
    QVERIFY(!grabToPng(&window, QStringLiteral("editor-invoice-in-drawer-1024x640")).isEmpty());
}

// A created document whose number is stored is refused and everything typed stays; with a new
// number it saves. A loaded document replaces the stored one.
void TestInvoiceEditor::takenNumberRefused()
{
    QCOMPARE(m_api->put(QStringLiteral("/api/invoices/QT-2026-050"),
                        {{"payload", QJsonObject{{"documentType", "quotation"}, {"client", QJsonObject{{"name", "Old"}}},
                                                 {"invoice", QJsonObject{{"number", "QT-2026-050"}}}}}},
                        m_account.token).status, 200);
    m_store->prepareNewInvoice(QStringLiteral("QT-2026-049"), QStringLiteral("quotation"));
    auto host = open(QStringLiteral("quotation"), true);
    QVERIFY(host);
    InvoiceEditor* editor = host->editor;
    QCOMPARE(editor->numberField()->text(), QStringLiteral("QT-2026-050"));
    editor->customerPicker()->field()->setFocus();
    m_store->setField("client", "name", QStringLiteral("New Buyer"));
    editor->lines()->addButton()->click();
    QTest::keyClicks(editor->lines()->rows().at(0)->productName(), QStringLiteral("Frames"));

    QSignalSpy saved(editor, &InvoiceEditor::saved);
    editor->bottomSaveButton()->click();
    QTRY_COMPARE(editor->saveMessage()->errorText(), QStringLiteral("Quotation QT-2026-050 already exists. Change the number."));
    QCOMPARE(saved.size(), 0);
    QCOMPARE(m_store->syncStatus(), QStringLiteral("offline"));
    QVERIFY(editor->bottomSaveButton()->isEnabled());
    QCOMPARE(editor->bottomSaveButton()->text(), QStringLiteral("Save Quotation"));
    QCOMPARE(m_store->client().value("name").toString(), QStringLiteral("New Buyer"));
    QCOMPARE(editor->lines()->rows().at(0)->productName()->text(), QStringLiteral("Frames"));
    QCOMPARE(stored(QStringLiteral("QT-2026-050")).value("client").toObject().value("name").toString(), QStringLiteral("Old"));

    editor->numberField()->setFocus();
    editor->numberField()->selectAll();
    QTest::keyClicks(editor->numberField(), QStringLiteral("QT-2026-051"));
    editor->bottomSaveButton()->click();
    QTRY_COMPARE(saved.size(), 1);
    QCOMPARE(stored(QStringLiteral("QT-2026-051")).value("client").toObject().value("name").toString(), QStringLiteral("New Buyer"));

    // Loaded for editing: the save replaces the stored document.
    host.reset();
    m_store->loadInvoice(QStringLiteral("QT-2026-050"));
    QTRY_COMPARE(m_store->syncStatus(), QStringLiteral("ready"));
    host = open(QStringLiteral("quotation"), false);
    QVERIFY(host);
    m_store->setField("client", "name", QStringLiteral("Edited"));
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
    QTest::keyClicks(editor->numberField(), QStringLiteral("   "));
    QCOMPARE(m_store->invoice().value("number").toString(), QStringLiteral("   "));
    QSignalSpy saved(editor, &InvoiceEditor::saved);
    editor->topSaveButton()->click();
    QTRY_VERIFY(!editor->saveMessage()->errorText().isEmpty());
    QCOMPARE(editor->saveMessage()->errorText(), QStringLiteral("The document needs a number."));
    QCOMPARE(saved.size(), 0);
    QCOMPARE(m_store->syncStatus(), QStringLiteral("offline"));
}

void TestInvoiceEditor::pictures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QSize>("size");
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
    m_store->setGroup("client", QJsonObject{{"name", "Gupta Stores"}, {"phone", "+91 98450 12345"}, {"address", "Howrah"}});
    editor::addProductLine(m_store.get(), QJsonObject{{"productName", "Reading Glasses"}, {"sellingPrice", 250}, {"taxRate", 18},
                                                      {"hsnSac", "9004"}, {"barcode", "8901234567890"}}, kind);
    if (kind == QLatin1String("invoice"))
        QTest::keyClicks(editor->customerPicker()->field(), QStringLiteral("Gupta"));
    QTest::qWait(400);
    const QString name = QStringLiteral("editor-%1-%2").arg(kind, window);
    QVERIFY(!grabToPng(&host->area, name).isEmpty());
    if (size.height() == 800)
        QVERIFY(!grabToPng(host->area.widget(), name + QStringLiteral("-whole")).isEmpty());
}

QTEST_MAIN(TestInvoiceEditor)
#include "tst_invoice_editor.moc"
