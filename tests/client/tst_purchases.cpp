// The purchases screen: the dues and form rules as tables, then against the real service the checks
// that send nothing, a save with a picked vendor and a picked product (stock raised, list reloaded),
// a typed supplier, a refused save that keeps the drawer, and pictures at 1280x800 and 1024x640.
#include "billing/EditorPickers.h"
#include "common/Branding.h"
#include "common/MetricCard.h"
#include "common/RecordTable.h"
#include "common/TextArea.h"
#include "common/ModalDialog.h"
#include "purchases/PurchaseForm.h"
#include "purchases/PurchaseLines.h"
#include "purchases/PurchaseRules.h"
#include "purchases/PurchasesDashboard.h"
#include "sales/RegisterOverlays.h"
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/Screens.h"
#include "support/SignedInSession.h"
#include "support/TestService.h"

#include <QApplication>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QTest>

#include <memory>

using namespace qv;
using namespace qv::test;

namespace {

// Drives the purchases screen as a user would, by keys, clicks and row actions, and checks each
// result both in the widgets and in what the service has stored. One service and one API client
// serve the whole run, while openScreen gives every screen test an account of its own, so lists
// start empty and stock figures can be exact. The helpers post and stored go straight to the
// service with that account's token, past the screen, and therefore need openScreen to have run
// first. The dues and form rules are plain function tests that need no account.
QJsonObject bought(const QString& supplier, const QJsonValue& total, const QJsonValue& paid)
{
    // The amounts are JSON values, not numbers, so that a row can also pass text, an empty text or
    // null.
    return {{"supplierName", supplier}, {"total", total}, {"amountPaid", paid}};
}

// Reads the purchases the way records from the service are read, then joins the dues in the order
// supplierDues returns them, so that a comparison pins names, amounts and order together. No dues
// give an empty text.
QString duesText(const QJsonArray& purchases)
{
    QStringList out;
    for (const purchases::SupplierDue& d : purchases::supplierDues(api::readRecords<purchases::Purchase>(purchases)))
        out << QStringLiteral("%1=%2").arg(d.name).arg(d.amount);
    return out.join(QStringLiteral(", "));
}

// The shown texts of a table's rows, cells joined by " | ", rows by "\n".
QString tableText(RecordTable* table)
{
    // The texts come from the view's own model by the default display role, so they are what the
    // view shows, in its row order. An empty table gives an empty text.
    QStringList rows;
    QAbstractItemModel* model = table->view()->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        rows << cells.join(QStringLiteral(" | "));
    }
    return rows.join(QLatin1Char('\n'));
}

} // namespace

// Qt Test runs the private slots in the order they are declared: initTestCase once, then each
// test, once per row where a _data slot of the same name exists, with cleanup after every run.
class TestPurchases : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void cleanup();
    void supplierDues_data();
    void supplierDues();
    void formRules();
    void checksSendNothing();
    void saveWithPickedVendorAndProduct();
    void typedSupplierAndRefusedSave();
    void editAndDelete();
    void pictures_data();
    void pictures();

private:
    // A fresh account with its session, and the screen open on it.
    std::unique_ptr<PurchasesDashboard> openScreen(const QString& tag, QSize size = QSize(1280, 800));
    qint64 post(const QString& path, const QJsonObject& body, const char* key);
    QJsonArray stored();
    static void pickFirst(SearchPicker* picker);

    // Started once for the whole run. Tests do not clear its data; they stay apart by having
    // different accounts.
    TestService m_svc;
    std::unique_ptr<ApiClient> m_api;
    // The account of the latest openScreen call; post and stored sign their requests with its
    // token.
    Account m_account;
    // Owns the auth object that the screen is built on, so it has to outlive the screen.
    std::unique_ptr<SignedInSession> m_session;
};

// The order matters: the service must be running before its base URL is read for the client, which
// is why the client is a pointer filled here and not in a constructor.
void TestPurchases::initTestCase()
{
    applyInterfaceResources(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
}

// By now the test function has returned and its local screen is gone, so the session can be
// dropped without leaving a screen on a dead auth object. After the table tests there is nothing
// to drop.
void TestPurchases::cleanup() { m_session.reset(); }

// Gives null at the first step that fails, and every caller has to check for that. QVERIFY is no
// use in here, because on failure it returns without a value.
std::unique_ptr<PurchasesDashboard> TestPurchases::openScreen(const QString& tag, QSize size)
{
    // The tag goes into the account name, so it must differ between tests, and between the rows of
    // one test.
    m_account = registerAccount(*m_api, QStringLiteral("purchases-") + tag);
    if (!m_account.ok())
        return nullptr;
    m_session = std::make_unique<SignedInSession>(m_svc.baseUrl(), m_account.token);
    if (!m_session->waitSignedIn())
        return nullptr;
    auto screen = std::make_unique<PurchasesDashboard>(m_session->auth());
    screen->setActiveScreen(QStringLiteral("purchases"));
    screen->resize(size);
    screen->show();
    // Clicks, popups and pictures further on need a window that is really on the screen, not just
    // asked to show.
    if (!QTest::qWaitForWindowExposed(screen.get()))
        return nullptr;
    return screen;
}

// Returns the id of the created record, or 0 when the service answers anything but 201, so callers
// can test the result as a truth value. The key names the object that wraps the record: with
// "item", a reply of {"item": {"id": 3}} gives 3.
qint64 TestPurchases::post(const QString& path, const QJsonObject& body, const char* key)
{
    const Reply r = m_api->post(path, body, m_account.token);
    return r.status == 201 ? r.object().value(QLatin1String(key)).toObject().value("id").toInteger() : 0;
}

// Asks the service anew on every call and does not look at the screen's own list. A reply without
// a purchases list reads as an empty array.
QJsonArray TestPurchases::stored()
{
    return m_api->get(QStringLiteral("/api/purchases"), m_account.token).object().value("purchases").toArray();
}

// Waits for the picker's results and presses the mouse on the first, as a user would.
void TestPurchases::pickFirst(SearchPicker* picker)
{
    // Results arrive some time after the typing, so this waits. On a timeout the macro leaves this
    // helper only, and the caller goes on to its own checks.
    QTRY_VERIFY(picker->isOpen());
    QListWidget* list = picker->resultList();
    // The viewport gets the press because a list widget takes its mouse events there, and
    // visualItemRect is in viewport coordinates. There is no release: the press alone has to pick.
    QTest::mousePress(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(0)).center());
}

void TestPurchases::supplierDues_data()
{
    QTest::addColumn<QJsonArray>("purchases");
    QTest::addColumn<QString>("dues");
    // 255 - 100 = 155.
    QTest::newRow("255 paid 100") << QJsonArray{bought("Ram", 255, 100)} << "Ram=155";
    // (300 - 200) + (50 - 0) = 150 in one entry.
    QTest::newRow("one supplier summed") << QJsonArray{bought("Ram", 300, 200), bought("Ram", 50, 0)} << "Ram=150";
    // -50 + 20 = -30, and a supplier whose sum is below zero is left out.
    QTest::newRow("overpaid in total: not listed") << QJsonArray{bought("Ram", 100, 150), bought("Ram", 20, 0)} << "";
    // -30 + 100 = 70. Counting an overpaid purchase as 0 would give 100 here.
    QTest::newRow("an overpaid purchase lowers the sum") << QJsonArray{bought("Ram", 100, 130), bought("Ram", 100, 0)} << "Ram=70";
    // Names are matched exactly, so these are three suppliers; the expected order follows the
    // amounts 30, 20 and 10, not the order of the purchases.
    QTest::newRow("case and inner blanks differ")
        << QJsonArray{bought("Ram Traders", 10, 0), bought("ram traders", 20, 0), bought("Ram  Traders", 30, 0)}
        << "Ram  Traders=30, ram traders=20, Ram Traders=10";
    // An empty name and a missing one fall into the same group: 40 + 5 = 45. The second purchase
    // has no amountPaid either, which counts as 0.
    QTest::newRow("empty name is Unknown") << QJsonArray{bought("", 40, 0), QJsonObject{{"total", 5}}} << "Unknown=45";
    // A and C both owe 10 and keep the order in which they first appeared. D's 0.001 is above zero
    // yet too small to be listed.
    QTest::newRow("largest first, ties in first order")
        << QJsonArray{bought("A", 10, 0), bought("B", 50, 0), bought("C", 10, 0), bought("D", 0.001, 0)} << "B=50, A=10, C=10";
    // A is 99.5 - 0. B comes to 0 - 0, so it is not listed.
    QTest::newRow("numbers as text, missing as 0") << QJsonArray{bought("A", "99.5", QJsonValue()), bought("B", QJsonValue(), "")} << "A=99.5";
}

void TestPurchases::supplierDues()
{
    QFETCH(QJsonArray, purchases);
    QFETCH(QString, dues);
    QCOMPARE(duesText(purchases), dues);
}

// The form total (empty numbers as 0) and the two checks before saving.
void TestPurchases::formRules()
{
    using namespace purchases;
    // Lines are built through fromJson so that a quantity or cost can be an empty text, as in a
    // field left blank.
    const auto line = [](const QString& name, const QJsonValue& qty, const QJsonValue& cost) {
        return PurchaseLine::fromJson({{"productId", QJsonValue()}, {"productName", name}, {"quantity", qty}, {"purchasePrice", cost}});
    };
    // 10 x 25.5 = 255.
    QCOMPARE(formTotal({line("Rice", 10, 25.5)}), 255.0);
    // The oil line is 0 x 40 and the nameless one 2 x 0, so neither adds to the 255.
    QCOMPARE(formTotal({line("Rice", 10, 25.5), line("Oil", "", 40), line("", 2, "")}), 255.0);
    const QString noItem = QStringLiteral("Add at least one item with quantity.");
    // The line is a good one, so the message is due to the supplier alone: blanks do not count as
    // a name.
    QCOMPARE(formProblem("  ", {line("Rice", 1, 1)}), QStringLiteral("Select or enter a supplier."));
    QCOMPARE(formProblem("Ram", {}), noItem);
    // A name without a quantity and a quantity without a name do not make up for each other; one
    // and the same line needs both.
    QCOMPARE(formProblem("Ram", {line("Rice", 0, 10), line("", 1, 0)}), noItem);
    QCOMPARE(formProblem("Ram", {line("Rice", "", 10)}), noItem);
    // One good line is enough, and the nameless line beside it does not stop the save.
    QCOMPARE(formProblem("Ram", {line("Rice", 2, 10), line("", 1, 0)}), QString());
}

// Neither refused form reaches the service; each message shows in the drawer, not on the screen.
void TestPurchases::checksSendNothing()
{
    auto screen = openScreen(QStringLiteral("checks"));
    QVERIFY(screen);
    // The placeholders below are compared once the first load is over, so that they speak of an
    // empty list and not of one still loading.
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(screen->purchasesTable()->placeholderText(), QStringLiteral("No purchases yet."));
    QCOMPARE(screen->duesTable()->placeholderText(), QStringLiteral("No supplier dues."));
    screen->addButton()->click();
    PurchaseForm* form = screen->form();
    QVERIFY(screen->drawer()->isOpen());
    // Supplier and lines are both missing here; the supplier is the one reported, so that check
    // comes first.
    form->saveButton()->click();
    QCOMPARE(form->errorText(), QStringLiteral("Select or enter a supplier."));
    // While the drawer is open its message belongs to the form, and the screen's own label stays
    // hidden.
    QVERIFY(screen->errorLabel()->isHidden());

    QTest::keyClicks(form->supplierPicker()->field(), QStringLiteral("Ram Traders"));
    QCOMPARE(form->errorText(), QString()); // put right: the message goes
    // Two lines, to repeat the refused case of formRules in the real form: the first gets a name
    // but quantity 0, the second stays without a name.
    form->addBlankButton()->click();
    form->addBlankButton()->click();
    QTest::keyClicks(form->lines()->nameField(0), QStringLiteral("Rice"));
    // A blank line starts with a quantity of its own, and typed keys are added to the text already
    // there. Without the clear, the 0 would be put next to the old digits and the quantity would
    // not be zero.
    form->lines()->quantityField(0)->clear();
    QTest::keyClicks(form->lines()->quantityField(0), QStringLiteral("0"));
    form->saveButton()->click();
    QCOMPARE(form->errorText(), QStringLiteral("Add at least one item with quantity."));
    QVERIFY(!screen->isSaving());
    // Gives a request sent by mistake time to reach the service; without the wait an empty list
    // would prove little.
    QTest::qWait(300);
    QCOMPARE(stored().size(), 0);
    // Any edit checks the form again, but the message stays for as long as the problem does.
    QTest::keyClicks(form->supplierPicker()->field(), QStringLiteral(" "));
    QCOMPARE(form->errorText(), QStringLiteral("Add at least one item with quantity.")); // not yet put right

    // Closing keeps the form; "+ New Purchase" starts afresh.
    screen->drawer()->closeButton()->click();
    QVERIFY(!screen->drawer()->isOpen());
    // With the drawer closed, the unsolved message moves to the screen's label.
    QCOMPARE(screen->errorLabel()->text(), QStringLiteral("Add at least one item with quantity."));
    screen->addButton()->click();
    QCOMPARE(form->lines()->count(), 0);
    QCOMPARE(form->supplierPicker()->field()->text(), QString());
    QCOMPARE(form->errorText(), QString());
}

void TestPurchases::saveWithPickedVendorAndProduct()
{
    auto screen = openScreen(QStringLiteral("picked"));
    QVERIFY(screen);
    // The vendor and the item belong to the account openScreen has just made. The 4 in stock is
    // the start for the stock check at the end.
    const qint64 vendor = post("/api/customers", {{"fullName", "Gupta Wholesale"}, {"partyType", "vendor"}, {"gstin", "27AAPFU0939F1ZV"}}, "customer");
    const qint64 rice = post("/api/items", {{"productName", "Basmati Rice"}, {"purchasePrice", 25.5}, {"openingQuantity", 4}}, "item");
    // An id of 0 means that the service refused the record.
    QVERIFY(vendor && rice);
    screen->addButton()->click();
    PurchaseForm* form = screen->form();

    QLineEdit* supplier = form->supplierPicker()->field();
    // Typed in lower case, and the vendor is still found.
    QTest::keyClicks(supplier, QStringLiteral("gupta"));
    pickFirst(form->supplierPicker());
    QCOMPARE(supplier->text(), QStringLiteral("Gupta Wholesale"));
    // The pick sets the id as well as the text; the id is what links the purchase to the vendor's
    // record.
    QCOMPARE(form->supplierId(), std::optional<qint64>(vendor));
    QCOMPARE(screen->focusWidget(), supplier); // picked with the button down: the field keeps the focus
    QVERIFY(!form->supplierPicker()->isOpen());

    // The keyboard picks too: Down, then Enter.
    QLineEdit* product = form->productPicker()->field();
    // Focus is moved by hand because the pick above left it in the supplier field.
    product->setFocus();
    QTest::keyClicks(product, QStringLiteral("basmati"));
    QTRY_VERIFY(form->productPicker()->isOpen());
    QVERIFY(form->productPicker()->resultList()->item(0)->text().contains(QStringLiteral("Cost: 25.5 · Stock: 4")));
    QTest::keyClick(product, Qt::Key_Down);
    QTest::keyClick(product, Qt::Key_Return);
    QCOMPARE(form->lines()->count(), 1);
    // Unlike the supplier field, this one is emptied by a pick: the product has become a line and
    // the field is ready for the next search.
    QCOMPARE(product->text(), QString());
    QCOMPARE(form->lines()->nameField(0)->text(), QStringLiteral("Basmati Rice"));
    QCOMPARE(form->lines()->costField(0)->text(), QStringLiteral("25.5"));
    form->lines()->quantityField(0)->setText(QStringLiteral("10"));
    // 10 x 25.5; the line amount and the form total follow the edit at once, without a save.
    QCOMPARE(form->lines()->amountLabel(0)->text(), QStringLiteral("₹255.00"));
    QCOMPARE(form->totalLabel()->text(), QStringLiteral("₹255.00"));
    form->addBlankButton()->click(); // sent as it stands
    form->amountPaidField()->setText(QStringLiteral("100"));
    form->notesField()->setPlainText(QStringLiteral("Bill 7781"));

    form->saveButton()->click();
    // Checked straight after the click, before the event loop can run and deliver the reply, so
    // the saving state is sure to be seen.
    QVERIFY(screen->isSaving());
    QCOMPARE(form->saveButton()->text(), QStringLiteral("Saving..."));
    QVERIFY(!form->saveButton()->isEnabled());
    QTRY_VERIFY(!screen->drawer()->isOpen());
    QCOMPARE(screen->successLabel()->text(), QStringLiteral("Purchase recorded and stock updated."));
    // The drawer closes on the save's own reply, while the list comes from a reload after it, so
    // this needs a wait of its own.
    QTRY_COMPARE(screen->purchases().size(), 1);
    // Sections 1 to 4 are the second to the fifth cell. The 2 counts the blank line too, and the
    // last amount is what is still owed: 255 - 100 = 155.
    QCOMPARE(tableText(screen->purchasesTable()).section(QStringLiteral(" | "), 1, 4),
             QStringLiteral("Gupta Wholesale | 2 | ₹255.00 | ₹155.00"));
    QCOMPARE(tableText(screen->duesTable()), QStringLiteral("Gupta Wholesale | ₹155.00"));
    QCOMPARE(screen->countCard()->value(), QStringLiteral("1"));
    QCOMPARE(screen->duesCard()->value(), QStringLiteral("₹155.00"));

    const QJsonObject saved = stored().at(0).toObject();
    QCOMPARE(saved.value("supplierId").toInteger(), vendor);
    QCOMPARE(saved.value("notes").toString(), QStringLiteral("Bill 7781"));
    // The picked product is the first line; the blank line was added after it.
    QCOMPARE(saved.value("payload").toObject().value("items").toArray().at(0).toObject().value("productId").toInteger(), rice);
    // 4 in stock + 10 bought = 14. The blank line has no product and moves no stock.
    QCOMPARE(m_api->get(QStringLiteral("/api/items/%1").arg(rice), m_account.token).object().value("item").toObject().value("openingQuantity").toDouble(), 14.0);
}

// A mistyped purchase is corrected: the drawer opens with it, the save moves only the difference of
// stock and the dues follow; a deleted one, after the question, takes its stock back.
void TestPurchases::editAndDelete()
{
    auto screen = openScreen(QStringLiteral("edits"));
    QVERIFY(screen);
    const qint64 rice = post("/api/items", {{"productName", "Basmati Rice"}, {"purchasePrice", 40}, {"openingQuantity", 5}}, "item");
    // Posted past the screen, so the test starts from a known purchase. The barcode is there for
    // the check after the edit, as the form has no field for it.
    QVERIFY(post("/api/purchases", {{"supplierName", "Gupta Wholesale"}, {"amountPaid", 100},
                                    {"items", QJsonArray{QJsonObject{{"productId", rice}, {"productName", "Basmati Rice"}, {"barcode", "RICE-25"},
                                                         {"quantity", 100}, {"purchasePrice", 40}}}}},
                 "purchase"));
    // A function and not a value, because the stock has to be read again after the edit and after
    // the delete.
    const auto stock = [&] {
        return m_api->get(QStringLiteral("/api/items/%1").arg(rice), m_account.token).object().value("item").toObject().value("openingQuantity").toDouble();
    };
    // 5 + 100, so the posted purchase has already raised the stock.
    QCOMPARE(stock(), 105.0);
    // The screen does not know of a purchase posted past it until it loads again.
    screen->load();
    QTRY_COMPARE(screen->purchases().size(), 1);
    // 100 x 40 = 4,000, less the 100 paid.
    QCOMPARE(screen->duesCard()->value(), QStringLiteral("₹3,900.00"));

    // Sends the signal that the table gives for a row action; 0 is the row, and the list holds
    // just this one purchase.
    Q_EMIT screen->purchasesTable()->actionTriggered(QStringLiteral("edit"), 0);
    QVERIFY(screen->drawer()->isOpen());
    QCOMPARE(screen->drawer()->title(), QStringLiteral("Edit Purchase"));
    PurchaseForm* form = screen->form();
    QCOMPARE(form->supplierPicker()->field()->text(), QStringLiteral("Gupta Wholesale"));
    QCOMPARE(form->lines()->count(), 1);
    QCOMPARE(form->lines()->quantityField(0)->text(), QStringLiteral("100"));
    QCOMPARE(form->amountPaidField()->text(), QStringLiteral("100"));
    QVERIFY(form->saveButton()->text().contains(QLatin1String("Save Changes")));
    grabToPng(screen.get(), QStringLiteral("purchases-edit-drawer-1280x800"));
    screen->resize(1024, 640);
    // Lets the new size be laid out and painted before the picture is taken.
    QTest::qWait(50);
    grabToPng(screen.get(), QStringLiteral("purchases-edit-drawer-1024x640"));
    // Back to the first size, since the later pictures are named 1280x800.
    screen->resize(1280, 800);
    form->lines()->quantityField(0)->setText(QStringLiteral("10"));
    form->saveButton()->click();
    QTRY_VERIFY(!screen->drawer()->isOpen());
    // 10 x 40 - 100 = 300. The card changes when the list has been reloaded, which makes it the
    // right thing to wait for before the checks below.
    QTRY_COMPARE(screen->duesCard()->value(), QStringLiteral("₹300.00"));
    // 105 - 90 = 15. Adding the corrected 10 on top of the old 100 would give 115.
    QCOMPARE(stock(), 15.0);
    // What the drawer does not show of a line (its barcode) is saved back with it.
    QCOMPARE(stored().at(0).toObject().value("payload").toObject().value("items").toArray().at(0).toObject().value("barcode").toString(),
             QStringLiteral("RICE-25"));
    // Still one purchase: the save changed the stored one and did not add a second.
    QCOMPARE(screen->purchases().size(), 1);
    QCOMPARE(tableText(screen->duesTable()), QStringLiteral("Gupta Wholesale | ₹300.00"));
    grabToPng(screen.get(), QStringLiteral("purchases-edited-") + QStringLiteral("1280x800"));

    Q_EMIT screen->purchasesTable()->actionTriggered(QStringLiteral("delete"), 0);
    // A guarded pointer, because the dialog may be deleted once it is answered; it then turns null
    // and does not dangle.
    QPointer<ConfirmDialog> confirm = screen->findChild<ConfirmDialog*>();
    QVERIFY(confirm);
    // The question names the purchase's total, 10 x 40 = 400, and not the 300 still owed.
    QVERIFY2(confirm->question().contains(QLatin1String("Gupta Wholesale")) && confirm->question().contains(QStringLiteral("₹400.00")),
             qPrintable(confirm->question()));
    grabToPng(screen.get(), QStringLiteral("purchases-delete-confirm-1280x800"));
    confirm->noButton()->click();
    // Time for a delete sent in spite of the No to reach the service before the stored list is
    // counted.
    QTest::qWait(100);
    QCOMPARE(stored().size(), 1);
    Q_EMIT screen->purchasesTable()->actionTriggered(QStringLiteral("delete"), 0);
    // Looked up again for the second question, since the first dialog may be gone by now.
    confirm = screen->findChild<ConfirmDialog*>();
    QVERIFY(confirm);
    confirm->yesButton()->click();
    QTRY_COMPARE(screen->purchases().size(), 0);
    // 15 - 10 = 5, the stock from before the purchase.
    QCOMPARE(stock(), 5.0);
    QCOMPARE(screen->duesCard()->value(), QStringLiteral("₹0.00"));
    QCOMPARE(screen->successLabel()->text(), QStringLiteral("Purchase deleted and its stock taken back."));
}

// A vendor picked and then typed over is sent as a typed name with no id. A refusal by the service
// keeps the drawer and the form, with the message inside the drawer.
void TestPurchases::typedSupplierAndRefusedSave()
{
    auto screen = openScreen(QStringLiteral("typed"));
    QVERIFY(screen);
    QVERIFY(post("/api/customers", {{"fullName", "Sharma Agencies"}, {"partyType", "vendor"}, {"phone", "9876543210"}}, "customer"));
    screen->addButton()->click();
    PurchaseForm* form = screen->form();
    QLineEdit* supplier = form->supplierPicker()->field();
    QTest::keyClicks(supplier, QStringLiteral("sharma"));
    pickFirst(form->supplierPicker());
    QVERIFY(form->supplierId().has_value());
    // Any typing after a pick drops the id, even when the text still begins with the vendor's
    // name. The blank at the end is there to show that the name is trimmed when saved.
    QTest::keyClicks(supplier, QStringLiteral(" & Sons "));
    QVERIFY(!form->supplierId().has_value());
    // Quantity and cost are left as a blank line has them. The form's own checks let that through,
    // so the refusal below has to come from the service.
    form->addBlankButton()->click();
    QTest::keyClicks(form->lines()->nameField(0), QStringLiteral("Loose jaggery"));
    form->notesField()->setPlainText(QString(4001, QLatin1Char('n'))); // past the service's cap
    form->saveButton()->click();
    // A wait, because this message comes with the service's reply and not from the check on the
    // click.
    QTRY_VERIFY(!form->errorText().isEmpty());
    QVERIFY(screen->drawer()->isOpen());
    QVERIFY(screen->errorLabel()->isHidden());
    QCOMPARE(form->lines()->count(), 1);
    // The button must come back after a refusal, or the user could not try again.
    QVERIFY(form->saveButton()->isEnabled());

    // Nothing else is entered again: the second save works from what the form kept through the
    // refusal.
    form->notesField()->clear();
    form->saveButton()->click();
    QTRY_VERIFY(!screen->drawer()->isOpen());
    QTRY_COMPARE(screen->purchases().size(), 1);
    const QJsonObject saved = stored().at(0).toObject();
    // The id is stored as an explicit null; a missing key would not pass isNull.
    QVERIFY(saved.value("supplierId").isNull());
    QCOMPARE(saved.value("supplierName").toString(), QStringLiteral("Sharma Agencies & Sons"));
    // No cost was entered. A line worth nothing is allowed as long as it has a name and a
    // quantity.
    QCOMPARE(saved.value("total").toDouble(), 0.0);
}

void TestPurchases::pictures_data()
{
    QTest::addColumn<QSize>("window");
    QTest::newRow("1280x800") << QSize(1280, 800);
    QTest::newRow("1024x640") << QSize(1024, 640);
}

void TestPurchases::pictures()
{
    QFETCH(QSize, window);
    const QString size = QStringLiteral("%1x%2").arg(window.width()).arg(window.height());
    // The size is part of the tag, so each row works on its own account and finds three bills, not
    // six.
    auto screen = openScreen(QStringLiteral("pictures-") + size, window);
    QVERIFY(screen);
    const auto line = [](const QString& name, double qty, double cost) {
        return QJsonObject{{"productId", QJsonValue()}, {"productName", name}, {"quantity", qty}, {"purchasePrice", cost}};
    };
    // The dues in the picture are 15,602.50 for Gupta Wholesale (16,860 - 5,000 and 3,742.50
    // unpaid) and 4 for Sharma Agencies (2,604 - 2,600), so a large and a small amount are both
    // shown.
    const QList<QJsonObject> bills{
        {{"supplierName", "Gupta Wholesale"}, {"amountPaid", 5000}, {"items", QJsonArray{line("Basmati Rice 25kg", 10, 1450), line("Toor Dal", 20, 118)}}},
        {{"supplierName", "Sharma Agencies"}, {"amountPaid", 2600}, {"items", QJsonArray{line("Sunflower Oil 1L", 24, 108.5)}}},
        {{"supplierName", "Gupta Wholesale"}, {"amountPaid", 0}, {"items", QJsonArray{line("Sugar", 50, 41.25), line("Salt", 30, 18), line("Tea 250g", 12, 95)}}},
    };
    // Two vendors with the same first word, so that the open picker has more than one result to
    // show.
    QVERIFY(post("/api/customers", {{"fullName", "Gupta Wholesale"}, {"partyType", "vendor"}, {"gstin", "27AAPFU0939F1ZV"}}, "customer"));
    QVERIFY(post("/api/customers", {{"fullName", "Gupta & Sons"}, {"partyType", "vendor"}, {"phone", "9822012345"}}, "customer"));
    for (const QJsonObject& bill : bills)
        QVERIFY(post("/api/purchases", bill, "purchase"));
    screen->load();
    QTRY_COMPARE(screen->purchases().size(), 3);
    QTest::qWait(100);
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("purchases-list-") + size).isEmpty());

    screen->addButton()->click();
    PurchaseForm* form = screen->form();
    // Typed but not picked, so the result list stays open over the drawer for the picture.
    QTest::keyClicks(form->supplierPicker()->field(), QStringLiteral("gupta"));
    // Lines are added directly with their figures; searching for products is not the point here.
    form->lines()->addLine(QJsonValue(), QStringLiteral("Basmati Rice 25kg"), 10, 1450);
    form->lines()->addLine(QJsonValue(), QStringLiteral("Toor Dal"), 20, 118);
    form->addBlankButton()->click();
    form->amountPaidField()->setText(QStringLiteral("5000"));
    form->notesField()->setPlainText(QStringLiteral("Bill GW/2291"));
    QTRY_VERIFY(form->supplierPicker()->isOpen());
    // An empty result means that no picture was made, and fails the test.
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("purchases-drawer-") + size).isEmpty());
}

// The moc file is included below because the Q_OBJECT class is declared in this .cpp and not in a
// header.
QTEST_MAIN(TestPurchases)
#include "tst_purchases.moc"
