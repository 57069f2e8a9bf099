// The products screen against the real service: the catalogue drawer (create, edit, clone, delete),
// stock in and out with their refusals, bulk changes, the master-list dialog, import and export.
// Saves pictures at 1280x800 and 1024x640.
#include "catalogue/MastersModal.h"
#include "catalogue/ProductForm.h"
#include "catalogue/ProductRow.h"
#include "catalogue/ProductText.h"
#include "catalogue/ProductsDashboard.h"
#include "common/Branding.h"
#include "common/FormLayout.h"
#include "common/ImageChooser.h"
#include "common/MetricCard.h"
#include "common/ModalDialog.h"
#include "common/SideDrawer.h"
#include "service/ServiceClient.h"
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/Screens.h"
#include "support/SignedInSession.h"
#include "support/TestService.h"

#include <QApplication>
#include <QBuffer>
#include <QComboBox>
#include <QCompleter>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStringListModel>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace qv;
using namespace qv::test;

namespace {

QJsonObject item(const QString& name, double quantity, const QString& category = QString())
{
    return {{"productName", name}, {"sku", name.left(3).toUpper()}, {"sellingPrice", 100}, {"purchasePrice", 60},
            {"taxRate", 18}, {"openingQuantity", quantity}, {"category", category}};
}

QString pngDataUrl()
{
    QImage image(8, 8, QImage::Format_RGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return ImageChooser::toDataUrl(QStringLiteral("image/png"), bytes);
}

} // namespace

class TestProducts : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void textRules();
    void stockQuantity_data();
    void stockQuantity();
    void createWithDefaults();
    void editKeepsPictureAndRate();
    void cloneAndDelete();
    void stockInOutAndRefusals();
    void bulkStock();
    void barcodeSave();
    void mastersDialog();
    void importWorkbookAndCsv();
    void exportThenImport();
    void pictures_data();
    void pictures();

private:
    std::unique_ptr<ProductsDashboard> openScreen(const QString& key, QSize size = QSize(1280, 800));
    qint64 addItem(const QJsonObject& body);
    QJsonArray listed(const QString& query = QString());
    QJsonObject stored(qint64 id);
    void answerPrompts(ProductsDashboard* screen, QStringList answers);

    TestService m_svc;
    std::unique_ptr<ApiClient> m_api;
    Account m_account;
    std::unique_ptr<qv::test::SignedInSession> m_session;
    QStringList m_asked;
};

void TestProducts::initTestCase()
{
    applyInterfaceResources(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
    m_account = registerAccount(*m_api, QStringLiteral("products"));
    QVERIFY2(m_account.ok(), qPrintable(m_account.error));
}

void TestProducts::init()
{
    for (QJsonArray left = listed(); !left.isEmpty(); left = listed())
        for (const QJsonValue& i : std::as_const(left))
            QCOMPARE(m_api->del(QStringLiteral("/api/items/%1").arg(i.toObject().value("id").toInteger()), m_account.token).status, 200);
    for (const char* list : {"categories", "brands"}) {
        const QJsonArray entries = m_api->get(QStringLiteral("/api/") + QLatin1String(list), m_account.token).object().value("items").toArray();
        for (const QJsonValue& e : entries)
            m_api->del(QStringLiteral("/api/%1/%2").arg(QLatin1String(list)).arg(e.toObject().value("id").toInteger()), m_account.token);
    }
    m_asked.clear();
    m_session = std::make_unique<qv::test::SignedInSession>(m_svc.baseUrl(), m_account.token);
    QVERIFY(m_session->waitSignedIn());
}

void TestProducts::cleanup() { m_session.reset(); }

std::unique_ptr<ProductsDashboard> TestProducts::openScreen(const QString& key, QSize size)
{
    auto screen = std::make_unique<ProductsDashboard>(m_session->auth());
    screen->setActiveScreen(key);
    screen->resize(size);
    screen->show();
    if (!QTest::qWaitForWindowExposed(screen.get()))
        return nullptr;
    if (!QTest::qWaitFor([&] { return !screen->isLoading(); }))
        return nullptr;
    return screen;
}

qint64 TestProducts::addItem(const QJsonObject& body)
{
    const Reply reply = m_api->post(QStringLiteral("/api/items"), body, m_account.token);
    if (reply.status != 201)
        qWarning() << reply.describe();
    return reply.object().value("item").toObject().value("id").toInteger();
}

QJsonArray TestProducts::listed(const QString& query)
{
    return m_api->get(QStringLiteral("/api/items?page=1&pageSize=50&q=") + query, m_account.token).object().value("items").toArray();
}

QJsonObject TestProducts::stored(qint64 id)
{
    return m_api->get(QStringLiteral("/api/items/%1").arg(id), m_account.token).object().value("item").toObject();
}

// The screen's quantity prompts answer from `answers` in turn (none left: cancelled); the texts asked
// are kept in m_asked.
void TestProducts::answerPrompts(ProductsDashboard* screen, QStringList answers)
{
    auto queue = std::make_shared<QStringList>(std::move(answers));
    screen->setPrompt([this, queue](QWidget*, const QString& text, const QString& answer) -> std::optional<QString> {
        m_asked << text + QStringLiteral(" [") + answer + QLatin1Char(']');
        if (queue->isEmpty())
            return std::nullopt;
        return queue->takeFirst();
    });
}

// Presentation and stock-figure rules on records as the service sends them.
void TestProducts::textRules()
{
    using namespace catalogue;
    const QJsonObject lens{{"productName", "  lens   kit "},
                           {"customFields", QJsonArray{QJsonObject{{"label", "SPH"}, {"value", ""}}, QJsonObject{{"label", ""}, {"value", ""}},
                                                       QJsonObject{{"label", "CYL"}, {"value", "-0.5"}}, QJsonObject{{"value", "x"}},
                                                       QJsonObject{{"label", "Axis"}}, QJsonObject{{"label", "Fifth"}}}}};
    QCOMPARE(customFieldPreview(lens), (QStringList{"SPH: -", "CYL: -0.5", ": x", "Axis: -"}));
    QCOMPARE(itemInitials(lens), QStringLiteral("LK"));
    QCOMPARE(itemInitials(QJsonObject{{"sku", "ab-1"}}), QStringLiteral("A"));
    QCOMPARE(itemInitials(QJsonObject{{"productName", " \t "}}), QStringLiteral("IN"));
    QCOMPARE(taxCaption(QJsonValue(12), true), QStringLiteral("12% incl. tax"));
    QCOMPARE(lastUpdatedText(QJsonObject{{"createdAt", "2026-04-20T10:15:00Z"}}), QStringLiteral("Mon 3:45 pm")); // TZ Asia/Kolkata

    const QJsonArray rows{QJsonObject{{"openingQuantity", -2}, {"sellingPrice", 10}, {"purchasePrice", "5"}, {"category", "Glass"}},
                          QJsonObject{{"openingQuantity", "0"}, {"sellingPrice", 99}, {"category", ""}},
                          QJsonObject{{"openingQuantity", 3}, {"sellingPrice", "20"}, {"purchasePrice", 8}, {"category", "Steel"}},
                          QJsonObject{{"sellingPrice", 1}, {"category", "Glass"}}};
    const StockSummary s = stockSummary(rows);
    QCOMPARE(countFigure(s.lowCount, s.lowQuantity), QStringLiteral("3 Items (-2 Qty)"));
    QCOMPARE(countFigure(s.positiveCount, s.positiveQuantity), QStringLiteral("1 Items (3 Qty)"));
    QCOMPARE(s.saleValue, 40.0);     // -20 + 0 + 60 + 0
    QCOMPARE(s.purchaseValue, 14.0); // -10 + 24
    QCOMPARE(categoryChoices(rows), (QStringList{"Glass", "Steel"}));
    QCOMPARE(rowsInCategory(rows, "Glass").size(), 2);
    QCOMPARE(rowsInCategory(rows, "glass").size(), 0);
}

void TestProducts::stockQuantity_data()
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

void TestProducts::stockQuantity()
{
    QFETCH(QString, typed);
    QFETCH(double, quantity);
    QCOMPARE(catalogue::readStockQuantity(typed).value_or(0), quantity);
}

// A new item: generated SKU, the four default custom labels stored empty and shown with "-", the
// typed category matched to the list ignoring case, a new brand added after the save.
void TestProducts::createWithDefaults()
{
    QCOMPARE(m_api->post("/api/categories", QJsonObject{{"name", "Glassware"}}, m_account.token).status, 201);
    auto screen = openScreen(QStringLiteral("products"));
    QVERIFY(screen);
    QCOMPARE(screen->listNote(), QStringLiteral("No items found yet."));
    QTRY_COMPARE(screen->categoryNames(), QStringList{"Glassware"});
    screen->createButton()->click();
    QVERIFY(screen->drawer()->isOpen());
    ProductForm* form = screen->form();
    QCOMPARE(form->heading()->text(), QStringLiteral("Basic Details"));
    QCOMPARE(form->field("openingQuantity")->text(), QStringLiteral("0"));
    QCOMPARE(form->choice("taxRate")->currentData().toString(), QStringLiteral("5"));
    QCOMPARE(form->gstChip()->text(), QStringLiteral("5% GST"));
    QCOMPARE(form->customRows().size(), 4);
    QVERIFY(!form->customFieldsOpen());
    QCOMPARE(form->customToggle()->text(), QStringLiteral("Add Custom Fields"));
    QCOMPARE(qobject_cast<QStringListModel*>(form->categoryCompleter()->model())->stringList(), QStringList{"Glassware"});

    QTest::keyClicks(form->field("productName"), QStringLiteral("Steel glass"));
    QTest::keyClicks(form->field("sellingPrice"), QStringLiteral("120.5"));
    form->field("category")->setText(QStringLiteral("glassware "));
    form->field("brand")->setText(QStringLiteral(" Acme"));
    form->choice("taxRate")->setCurrentIndex(1);
    screen->drawer()->footSaveButton()->click();
    QVERIFY(screen->isBusy());
    QTRY_VERIFY(!screen->drawer()->isOpen());
    QTRY_COMPARE(screen->rows().size(), 1);
    const QJsonObject saved = listed().at(0).toObject();
    QVERIFY2(QRegularExpression("^STE-[0-9A-Z]{5}$").match(saved.value("sku").toString()).hasMatch(), qPrintable(saved.value("sku").toString()));
    QCOMPARE(saved.value("sellingPrice").toDouble(), 120.5);
    QCOMPARE(saved.value("taxRate").toDouble(), 18.0);
    QCOMPARE(saved.value("openingQuantity").toDouble(), 0.0);
    QCOMPARE(saved.value("customFields").toArray().size(), 4);
    ProductRow* row = screen->rowWidgets().at(0);
    QCOMPARE(row->nameLabel()->text(), saved.value("sku").toString() + QStringLiteral(" - Steel glass"));
    QCOMPARE(row->previewLabels().size(), 4);
    QCOMPARE(row->previewLabels().at(3)->text(), QStringLiteral("Lens Type: -"));
    QCOMPARE(row->sellingLabel()->text(), QStringLiteral("₹120.50"));
    QCOMPARE(row->sellingCaption()->text(), QStringLiteral("18% incl. tax"));
    QCOMPARE(screen->findChild<QLabel*>("unit")->text(), QStringLiteral("PCS"));
    QTRY_COMPARE(screen->brandNames(), QStringList{"Acme"});
    QCOMPARE(screen->categoryNames(), QStringList{"Glassware"}); // not added again in lower case

    // A name without ASCII letters or digits gives the ITM prefix; an item without SKU shows 00000.
    screen->createButton()->click();
    QCOMPARE(form->field("productName")->text(), QString());
    form->field("productName")->setText(QStringLiteral("चाय"));
    screen->drawer()->footSaveButton()->click();
    QTRY_COMPARE(screen->total(), 2);
    QVERIFY(listed().at(0).toObject().value("sku").toString().startsWith(QStringLiteral("ITM-")));
    addItem(QJsonObject{{"productName", "Loose"}, {"sku", ""}});
    screen->load();
    QTRY_COMPARE(screen->total(), 3);
    QCOMPARE(screen->rowWidgets().at(0)->nameLabel()->text(), QStringLiteral("00000 - Loose"));
}

// Edit reads the whole item: its picture and a rate outside the slabs come back unchanged, and a
// refused save keeps the drawer open with what was typed.
void TestProducts::editKeepsPictureAndRate()
{
    QJsonObject body = item(QStringLiteral("Lens"), 2);
    body.insert("taxRate", 12);
    body.insert("imageUrl", pngDataUrl());
    body.insert("discount", 0);
    body.insert("customFields", QJsonArray{QJsonObject{{"label", "SPH"}, {"value", "-1.25"}}});
    const qint64 id = addItem(body);
    addItem(QJsonObject{{"productName", "Other"}, {"barcode", "8901234567890"}});
    auto screen = openScreen(QStringLiteral("products"));
    QVERIFY(screen);
    QTRY_COMPARE(screen->rows().size(), 2);
    QVERIFY(!screen->rows().at(1).toObject().contains("imageUrl")); // lists carry no picture
    screen->rowWidgets().at(1)->firstButton()->click();
    QTRY_VERIFY(screen->drawer()->isOpen());
    ProductForm* form = screen->form();
    QCOMPARE(screen->editingId(), id);
    QCOMPARE(form->heading()->text(), QStringLiteral("Edit Item"));
    QCOMPARE(screen->drawer()->footSaveButton()->text(), QStringLiteral("Save Changes"));
    QCOMPARE(form->image()->dataUrl(), pngDataUrl());
    QCOMPARE(form->choice("taxRate")->currentData().toString(), QStringLiteral("12"));
    QCOMPARE(form->field("discount")->text(), QString());
    QVERIFY(form->customFieldsOpen());
    QCOMPARE(form->customRows().size(), 1);

    form->field("barcode")->setText(QStringLiteral("8901234567890")); // the other item's
    screen->drawer()->footSaveButton()->click();
    QTRY_VERIFY(!screen->isBusy());
    QVERIFY(screen->drawer()->isOpen());
    QVERIFY2(screen->drawer()->errorText().contains(QStringLiteral("8901234567890")), qPrintable(screen->drawer()->errorText()));
    form->field("barcode")->clear();
    form->field("hsnSac")->setText(QStringLiteral("7013"));
    form->customRows().at(0).remove->click();
    QCOMPARE(form->customRows().size(), 1); // never fewer than one row
    screen->drawer()->footSaveButton()->click();
    QTRY_VERIFY(!screen->drawer()->isOpen());
    const QJsonObject after = stored(id);
    QCOMPARE(after.value("taxRate").toDouble(), 12.0);
    QCOMPARE(after.value("hsnSac").toString(), QStringLiteral("7013"));
    QCOMPARE(after.value("imageUrl").toString(), pngDataUrl());
    QCOMPARE(after.value("customFields").toArray().size(), 0);
}

// Clone copies SKU and barcode (the service refuses the barcode), " Copy" names it; deleting the
// only item of page 2 shows page 1.
void TestProducts::cloneAndDelete()
{
    for (int i = 0; i < 4; ++i)
        addItem(item(QStringLiteral("Item %1").arg(i), 1));
    QJsonObject first = item(QStringLiteral("Bottle"), 5);
    first.insert("barcode", "QVR1");
    const qint64 bottle = addItem(first);
    QVERIFY(bottle);
    auto screen = openScreen(QStringLiteral("products"));
    QVERIFY(screen);
    QTRY_COMPARE(screen->totalPages(), 2);
    screen->nextButton()->click();
    QTRY_COMPARE(screen->rows().size(), 1); // the oldest: the first Item
    screen->previousButton()->click();
    QTRY_COMPARE(screen->page(), 1);
    QTRY_COMPARE(screen->rows().at(0).toObject().value("id").toInteger(), bottle);
    screen->rowWidgets().at(0)->secondButton()->click();
    QTRY_VERIFY(screen->drawer()->isOpen());
    QVERIFY(!screen->editingId());
    ProductForm* form = screen->form();
    QCOMPARE(form->field("productName")->text(), QStringLiteral("Bottle Copy"));
    QCOMPARE(form->field("sku")->text(), QStringLiteral("BOT"));
    QCOMPARE(form->field("barcode")->text(), QStringLiteral("QVR1"));
    QCOMPARE(screen->drawer()->footSaveButton()->text(), QStringLiteral("Add Item"));
    screen->drawer()->footSaveButton()->click();
    QTRY_VERIFY(!screen->isBusy());
    QVERIFY(screen->drawer()->isOpen());
    QVERIFY(!screen->errorText().isEmpty());
    form->field("barcode")->setText(QStringLiteral("QVR2"));
    screen->drawer()->footSaveButton()->click();
    QTRY_VERIFY(!screen->drawer()->isOpen());
    QTRY_COMPARE(screen->total(), 6);
    QCOMPARE(listed("bottle copy").at(0).toObject().value("sku").toString(), QStringLiteral("BOT"));

    screen->goToPage(2);
    QTRY_COMPARE(screen->page(), 2);
    QTRY_COMPARE(screen->rows().size(), 2);
    const qint64 last = screen->rows().at(1).toObject().value("id").toInteger();
    QCOMPARE(m_api->del(QStringLiteral("/api/items/%1").arg(screen->rows().at(0).toObject().value("id").toInteger()), m_account.token).status, 200);
    screen->load();
    QTRY_COMPARE(screen->rows().size(), 1);
    screen->rowWidgets().at(0)->menuButton()->click();
    QVERIFY(screen->rowMenu()->isVisible());
    QVERIFY(!screen->menuEditButton()->isVisible()); // the catalogue menu: Barcode and Delete
    screen->menuDeleteButton()->click();
    QPointer<ConfirmDialog> dialog = screen->findChild<ConfirmDialog*>();
    QVERIFY(dialog);
    QCOMPARE(dialog->question(), QStringLiteral("Delete \"Item 0\"?"));
    dialog->yesButton()->click();
    QCOMPARE(screen->menuDeleteButton()->text(), QStringLiteral("Deleting..."));
    QTRY_COMPARE(screen->page(), 1);
    QTRY_COMPARE(screen->rows().size(), 4);
    QVERIFY(stored(last).isEmpty());
}

// Stock in and out of one row: the prompt, the refusals (nothing sent), the new quantity, and the
// picture kept through the change.
void TestProducts::stockInOutAndRefusals()
{
    QJsonObject body = item(QStringLiteral("Glass"), 3);
    body.insert("imageUrl", pngDataUrl());
    body.insert("purchasePriceTaxMode", "without_tax");
    const qint64 id = addItem(body);
    auto screen = openScreen(QStringLiteral("inventory"));
    QVERIFY(screen);
    QTRY_COMPARE(screen->rows().size(), 1);
    QCOMPARE(screen->titleLabel()->text(), QStringLiteral("Inventory"));
    QVERIFY(!screen->createButton()->isVisible());
    ProductRow* row = screen->rowWidgets().at(0);
    QCOMPARE(row->purchaseCaption()->text(), QStringLiteral("18% incl. tax"));
    QCOMPARE(row->sellingCaption()->text(), QStringLiteral("18% excl. tax"));
    QCOMPARE(row->statusPill()->text(), QStringLiteral("In Stock"));

    answerPrompts(screen.get(), {"5", "0", "abc", "2.5"});
    row->secondButton()->click(); // out 5 of 3
    QCOMPARE(m_asked.value(0), QStringLiteral("Stock Out quantity for \"Glass\" [1]"));
    QCOMPARE(screen->errorText(), catalogue::kNotEnoughStock);
    row->secondButton()->click();
    QCOMPARE(screen->errorText(), catalogue::kInvalidQuantity);
    row->firstButton()->click();
    QCOMPARE(screen->errorText(), catalogue::kInvalidQuantity);
    QCOMPARE(stored(id).value("openingQuantity").toDouble(), 3.0);
    row->firstButton()->click(); // in 2.5
    QVERIFY(screen->isBusy());
    QVERIFY(!screen->bulkInButton()->isEnabled());
    QTRY_VERIFY(!screen->isBusy());
    QTRY_COMPARE(screen->rowWidgets().value(0) ? screen->rowWidgets().at(0)->quantityLabel()->text() : QString(), QStringLiteral("5.5"));
    QCOMPARE(screen->errorText(), QString());
    row = screen->rowWidgets().at(0);
    answerPrompts(screen.get(), {"5.5"});
    row->secondButton()->click();
    QTRY_COMPARE(screen->rowWidgets().value(0) ? screen->rowWidgets().at(0)->statusPill()->text() : QString(), QStringLiteral("Low Stock"));
    const QJsonObject after = stored(id);
    QCOMPARE(after.value("openingQuantity").toDouble(), 0.0);
    QCOMPARE(after.value("imageUrl").toString(), pngDataUrl()); // the picture survives stock changes
    QCOMPARE(screen->figureCards().at(0)->value(), QStringLiteral("1 Items (0 Qty)"));
    answerPrompts(screen.get(), {});
    screen->rowWidgets().at(0)->firstButton()->click(); // cancelled: nothing happens
    QCOMPARE(screen->errorText(), QString());
    QVERIFY(!screen->isBusy());
}

// Bulk changes cover the visible rows (the category filter narrows them); a stock out lacking stock
// anywhere changes nothing; a change where one update fails says which and shows fresh quantities.
void TestProducts::bulkStock()
{
    const qint64 a = addItem(item(QStringLiteral("Alpha"), 1, QStringLiteral("Steel")));
    const qint64 b = addItem(item(QStringLiteral("Beta"), 5, QStringLiteral("Glass")));
    const qint64 c = addItem(item(QStringLiteral("Gamma"), 5, QStringLiteral("Steel")));
    auto screen = openScreen(QStringLiteral("inventory"));
    QVERIFY(screen);
    QTRY_COMPARE(screen->rows().size(), 3);
    QCOMPARE(screen->figureCards().at(1)->value(), QStringLiteral("3 Items (11 Qty)"));
    QCOMPARE(screen->figureCards().at(2)->value(), QStringLiteral("₹1,100.00"));
    QCOMPARE(screen->categoryBox()->count(), 3); // Select Category, Steel, Glass
    answerPrompts(screen.get(), {"2", "3", "4"});
    screen->bulkOutButton()->click();
    QCOMPARE(m_asked.value(0), QStringLiteral("Enter stock out quantity for 3 visible item(s) [1]"));
    QCOMPARE(screen->errorText(), catalogue::kBulkNotEnough);
    QCOMPARE(stored(b).value("openingQuantity").toDouble(), 5.0);

    screen->categoryBox()->setCurrentIndex(screen->categoryBox()->findData("Steel"));
    Q_EMIT screen->categoryBox()->activated(screen->categoryBox()->currentIndex());
    QCOMPARE(screen->visibleRows().size(), 2);
    QCOMPARE(screen->rowWidgets().size(), 2);
    QCOMPARE(screen->figureCards().at(1)->value(), QStringLiteral("3 Items (11 Qty)")); // figures count the page
    screen->bulkInButton()->click(); // +3 to Alpha and Gamma
    QTRY_VERIFY(!screen->isBusy());
    QTRY_COMPARE(stored(a).value("openingQuantity").toDouble(), 4.0);
    QCOMPARE(stored(c).value("openingQuantity").toDouble(), 8.0);
    QCOMPARE(stored(b).value("openingQuantity").toDouble(), 5.0);

    QCOMPARE(m_api->del(QStringLiteral("/api/items/%1").arg(c), m_account.token).status, 200); // gone behind the screen's back
    screen->bulkInButton()->click(); // +4
    QTRY_VERIFY(!screen->isBusy());
    QTRY_VERIFY(!screen->isLoading());
    QTRY_COMPARE(screen->rows().size(), 2);
    QVERIFY2(screen->errorText().startsWith(QStringLiteral("Stock changed for 1 of 2 items. Not changed: \"Gamma\" (")),
             qPrintable(screen->errorText()));
    QCOMPARE(stored(a).value("openingQuantity").toDouble(), 8.0);
    QCOMPARE(screen->rowWidgets().at(0)->quantityLabel()->text(), QStringLiteral("8"));

    screen->categoryBox()->setCurrentIndex(screen->categoryBox()->findData("Glass"));
    Q_EMIT screen->categoryBox()->activated(screen->categoryBox()->currentIndex());
    m_api->del(QStringLiteral("/api/items/%1").arg(b), m_account.token);
    screen->load();
    QTRY_COMPARE(screen->rows().size(), 1);
    QCOMPARE(screen->listNote(), QStringLiteral("No inventory items found yet."));
    screen->bulkInButton()->click();
    QCOMPARE(screen->errorText(), catalogue::kNoBulkItems);
}

// "Barcode" opens the label dialog with the row; a saved code updates the item and keeps its picture;
// a refused code keeps the dialog open.
void TestProducts::barcodeSave()
{
    QJsonObject body = item(QStringLiteral("Mug"), 2);
    body.insert("imageUrl", pngDataUrl());
    const qint64 id = addItem(body);
    addItem(QJsonObject{{"productName", "Cup"}, {"barcode", "TAKEN"}});
    auto screen = openScreen(QStringLiteral("inventory"));
    QVERIFY(screen);
    QTRY_COMPARE(screen->rows().size(), 2);
    screen->rowWidgets().at(1)->menuButton()->click();
    QVERIFY(screen->menuEditButton()->isVisible());
    screen->menuBarcodeButton()->click();
    QVERIFY(!screen->rowMenu()->isVisible());
    QPointer<BarcodeLabel> dialog = screen->labelDialog();
    QVERIFY(dialog);
    Q_EMIT dialog->saveBarcode(QStringLiteral("TAKEN"));
    QTRY_VERIFY(!screen->errorText().isEmpty());
    QVERIFY(dialog);
    Q_EMIT dialog->saveBarcode(QStringLiteral("MUG-001"));
    QTRY_VERIFY(!dialog);
    QTRY_VERIFY(!screen->isLoading());
    const QJsonObject after = stored(id);
    QCOMPARE(after.value("barcode").toString(), QStringLiteral("MUG-001"));
    QCOMPARE(after.value("imageUrl").toString(), pngDataUrl());
    QCOMPARE(after.value("openingQuantity").toDouble(), 2.0);
}

// The dialog lists, adds (blank and repeated Enter send nothing more), refuses a duplicate with the
// service's message, renames, deletes behind a confirmation; the screen's suggestions follow.
void TestProducts::mastersDialog()
{
    auto screen = openScreen(QStringLiteral("products"));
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
    QVERIFY(!dialog->isWorking());
    dialog->newNameField()->setText(QStringLiteral(" Tools "));
    QTest::keyClick(dialog->newNameField(), Qt::Key_Return);
    QTest::keyClick(dialog->newNameField(), Qt::Key_Return);
    QTRY_COMPARE(dialog->entries().size(), 1);
    QCOMPARE(dialog->newNameField()->text(), QString());
    QTRY_COMPARE(screen->categoryNames(), QStringList{"Tools"});
    dialog->newNameField()->setText(QStringLiteral("tools"));
    dialog->addButton()->click();
    QTRY_VERIFY(!dialog->errorText().isEmpty());
    QCOMPARE(dialog->newNameField()->text(), QStringLiteral("tools"));

    const qint64 id = dialog->entries().at(0).toObject().value("id").toInteger();
    dialog->rowButton(id, "Edit")->click();
    QVERIFY(dialog->renameField());
    dialog->renameField()->setText(QStringLiteral("  "));
    dialog->rowButton(id, "Save")->click();
    QCOMPARE(dialog->editingId(), id); // blanks: nothing sent, still renaming
    dialog->renameField()->setText(QStringLiteral("Hand Tools"));
    QTest::keyClick(dialog->renameField(), Qt::Key_Return);
    QTRY_VERIFY(!dialog->editingId());
    QTRY_COMPARE(screen->categoryNames(), QStringList{"Hand Tools"});
    dialog->rowButton(id, "Delete")->click();
    QPointer<ConfirmDialog> confirm = screen->findChild<ConfirmDialog*>();
    QVERIFY(confirm);
    QCOMPARE(confirm->question(), QStringLiteral("Delete \"Hand Tools\"?"));
    confirm->yesButton()->click();
    QTRY_VERIFY(screen->categoryNames().isEmpty());
    dialog->closeTextButton()->click();
    QTRY_VERIFY(!dialog);
    screen->tabs().at(2)->click();
    QVERIFY(screen->mastersDialog());
    QCOMPARE(screen->mastersDialog()->resource(), QStringLiteral("brands"));
}

// A workbook keeps its 13-digit barcodes and booleans; a CSV with a blank-named row skips it, and
// an empty barcode gets a generated one.
void TestProducts::importWorkbookAndCsv()
{
    auto screen = openScreen(QStringLiteral("inventory"));
    QVERIFY(screen);
    QString file = QStringLiteral(QUORVIX_FIXTURES_DIR "/import/items.xlsx");
    screen->setFileChoosers({}, [&](QWidget*) { return file; });
    screen->importButton()->click();
    QTRY_VERIFY(!screen->isWorking());
    QCOMPARE(screen->errorText(), QString());
    QCOMPARE(screen->infoText(), QStringLiteral("Imported 3 items (1 barcodes generated)."));
    QTRY_COMPARE(screen->total(), 3);
    for (const char* code : {"8901234567890", "4006381333931"})
        QCOMPARE(m_api->get(QStringLiteral("/api/items/barcode/") + QLatin1String(code), m_account.token).status, 200);
    const QJsonObject glass = listed("steel glass").at(0).toObject();
    QCOMPARE(glass.value("inventoryTracking").toBool(), true);
    QCOMPARE(glass.value("lowStockAlert").toBool(), true);
    QCOMPARE(glass.value("brand").toString(), QString()); // never imported

    // The CSV's first row has a barcode the workbook already brought: the import stops there.
    file = QStringLiteral(QUORVIX_FIXTURES_DIR "/import/items.csv");
    screen->importButton()->click();
    QTRY_VERIFY(!screen->isWorking());
    QVERIFY2(screen->errorText().contains(QStringLiteral("8901234567890"))
                 && screen->errorText().endsWith(QStringLiteral("Import stopped; 0 items created before this row.")),
             qPrintable(screen->errorText()));
    QCOMPARE(screen->infoText(), QString());
    const QJsonObject first = listed("8901234567890").at(0).toObject();
    QCOMPARE(m_api->del(QStringLiteral("/api/items/%1").arg(first.value("id").toInteger()), m_account.token).status, 200);
    screen->importButton()->click();
    QTRY_VERIFY(!screen->isWorking());
    QCOMPARE(screen->infoText(), QStringLiteral("Imported 2 items (1 barcodes generated)."));
    QTRY_COMPARE(screen->total(), 4);

    QTemporaryDir dir;
    file = dir.filePath(QStringLiteral("bad.csv"));
    QFile out(file);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write("Title,Price\nSteel,5\n");
    out.close();
    screen->importButton()->click();
    QTRY_VERIFY(!screen->isWorking());
    QCOMPARE(screen->errorText(), QStringLiteral("File must include a \"Product Name\" column."));
    QCOMPARE(listed().size(), 4);
}

// Every page matching the search goes to the proposed file; that file imports again.
void TestProducts::exportThenImport()
{
    for (int i = 0; i < 6; ++i) {
        QJsonObject body = item(QStringLiteral("Plate %1").arg(i), i);
        body.insert("customFields", QJsonArray{QJsonObject{{"label", "Size"}, {"value", "\"L\""}}});
        body.insert("barcode", QStringLiteral("PL%1").arg(i));
        addItem(body);
    }
    addItem(item(QStringLiteral("Spoon"), 1));
    auto screen = openScreen(QStringLiteral("products"));
    QVERIFY(screen);
    QTest::keyClicks(screen->searchField(), QStringLiteral("plate"));
    QTRY_COMPARE(screen->total(), 6);
    QTemporaryDir dir;
    QString proposed;
    const QString file = dir.filePath(QStringLiteral("out.csv"));
    screen->setFileChoosers([&](QWidget*, const QString& p) { proposed = p; return file; }, [&](QWidget*) { return file; });
    screen->exportButton()->click();
    QCOMPARE(screen->importButton()->text(), QStringLiteral("Working..."));
    QTRY_VERIFY(!screen->isWorking());
    QCOMPARE(screen->infoText(), QStringLiteral("Exported 6 items."));
    QVERIFY(proposed.endsWith(QStringLiteral("products-") + QDateTime::currentDateTimeUtc().date().toString("yyyy-MM-dd") + ".csv"));
    QFile in(file);
    QVERIFY(in.open(QIODevice::ReadOnly));
    const QByteArray bytes = in.readAll();
    QVERIFY(bytes.startsWith("itemType,productName,sku,"));
    QVERIFY(bytes.contains("\"[{\"\"label\"\":\"\"Size\"\",\"\"value\"\":\"\"\\\"\"L\\\"\"\"\"}]\""));

    for (const QJsonValue& i : listed("plate"))
        m_api->del(QStringLiteral("/api/items/%1").arg(i.toObject().value("id").toInteger()), m_account.token);
    screen->importButton()->click();
    QTRY_VERIFY(!screen->isWorking());
    QCOMPARE(screen->infoText(), QStringLiteral("Imported 6 items."));
    const QJsonObject back = m_api->get(QStringLiteral("/api/items/barcode/PL3"), m_account.token).object().value("item").toObject();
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
    QJsonObject lens = item(QStringLiteral("Progressive Lens Blue Cut 1.56"), 12, QStringLiteral("Lenses"));
    lens.insert("customFields", QJsonArray{QJsonObject{{"label", "SPH"}, {"value", "-1.25"}}, QJsonObject{{"label", "CYL"}, {"value", "-0.50"}}});
    addItem(lens);
    addItem(item(QStringLiteral("Steel Glass 300 ml"), 0, QStringLiteral("Kitchen")));
    addItem(item(QStringLiteral("Copper Bottle"), 48, QStringLiteral("Kitchen")));
    QJsonObject service = item(QStringLiteral("Eye Test"), 0);
    service.insert("itemType", "Service");
    service.insert("primaryUnit", "NOS");
    addItem(service);
    auto screen = openScreen(QStringLiteral("products"), window);
    QVERIFY(screen);
    QTRY_COMPARE(screen->rows().size(), 4);
    QTest::qWait(100);
    const QString size = QStringLiteral("%1x%2").arg(window.width()).arg(window.height());
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("products-list-") + size).isEmpty());
    screen->rowWidgets().at(3)->menuButton()->click();
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("products-menu-") + size).isEmpty());
    screen->closeMenu();
    screen->createButton()->click();
    screen->form()->setCustomFieldsOpen(true);
    QTest::qWait(50);
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("products-drawer-") + size).isEmpty());
    screen->form()->image()->setDataUrl(pngDataUrl());
    revealWidgetNow(screen->form()->image());
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("products-drawer-middle-") + size).isEmpty());
    revealWidgetNow(screen->form()->field("maximumStock"));
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("products-drawer-lower-") + size).isEmpty());
    screen->drawer()->requestClose();
    screen->setActiveScreen(QStringLiteral("inventory"));
    QTest::qWait(50);
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("products-stock-") + size).isEmpty());
    m_api->post("/api/categories", QJsonObject{{"name", "Kitchen"}}, m_account.token);
    m_api->post("/api/categories", QJsonObject{{"name", "Lenses"}}, m_account.token);
    screen->openMasters(QStringLiteral("categories"), QStringLiteral("Categories"));
    QTRY_COMPARE(screen->mastersDialog()->entries().size(), 2);
    screen->mastersDialog()->startRename(screen->mastersDialog()->entries().at(0).toObject().value("id").toInteger());
    QTest::qWait(100);
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("products-masters-") + size).isEmpty());
}

QTEST_MAIN(TestProducts)
#include "tst_products.moc"
