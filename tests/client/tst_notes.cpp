// Sales returns as a shopkeeper makes them, against the real service: from a saved invoice's row to a
// saved credit note, with the stock back and both registers showing it; and a return started by
// typing the bill's number, refused past what is left to return.
#include "RegisterFixture.h"

#include "billing/EditorNote.h"
#include "billing/EditorTaxSummary.h"
#include "billing/RegisterRows.h"
#include "shell/ScreenRegistry.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>

using namespace qv;
using namespace qv::test;

namespace {

// Drives the sales screens against a running service: each test stocks rice, works the screen as a
// shopkeeper would, then reads the outcome back both from the widgets and straight from the
// service. The two return tests share one sum: a saved sale lowers the stock, a credit note raises
// it again, and what was already returned limits the next note. This helper builds the sale they
// start from, giving the fixture's document a single rice line. At rate 100 and 5% tax, a quantity
// of 5 comes to 500 + 25 = 525. The service must be up and an account made before a test body
// runs, which the class's setup slots see to.
QJsonObject riceSale(const QString& number, double quantity)
{
    QJsonObject doc = document(number, "Sent", "Asha Stores", 100);
    QJsonArray items{QJsonObject{{"id", "l1"}, {"productName", "Basmati Rice 5kg"}, {"hsnSac", "1006"}, {"quantity", quantity}, {"rate", 100}, {"taxRate", 5}}};
    doc.insert("items", items);
    return doc;
}

} // namespace

// QObject has to be the first base, because moc takes the meta-object from it. The fixture comes
// second and supplies the service, the account and the document store that the tests use.
class TestNotes : public QObject, public RegisterFixture {
    Q_OBJECT
private Q_SLOTS:
    // Runs once, so the tests share a service process; what keeps them apart is the account made
    // in init().
    void initTestCase() { startService(QStringLiteral("tst_notes")); }
    // A fresh account before each test is what lets the tests expect first numbers such as
    // CN-2026-001 and stock that no earlier test has moved.
    void init() { newAccount(); }
    void cleanup() { endAccount(); }

    void returnFromTheInvoicesRow();
    void returnByTypedNumber();
    void compositionDealerBillsWithoutTax();

private:
    // Makes the stock item that the sale's line refers to. The line carries no item id, just the
    // same product name, so the spelling here and in riceSale() must stay equal. A refused request
    // gives id 0, since the missing value reads as zero.
    qint64 riceInStock(double quantity)
    {
        const Reply r = m_api->post(QStringLiteral("/api/items"), {{"productName", "Basmati Rice 5kg"}, {"openingQuantity", quantity}}, m_account.token);
        return r.object().value("item").toObject().value("id").toInteger();
    }
    // The service keeps the running stock in openingQuantity: it starts at the quantity posted and
    // moves with sales and returns. It is read afresh on each call, never from the screen. A
    // failed request reads as 0, so the expected figures in the tests are non-zero.
    double stock(qint64 item)
    {
        return m_api->get(QStringLiteral("/api/items/%1").arg(item), m_account.token).object().value("item").toObject().value("openingQuantity").toDouble();
    }
};

void TestNotes::returnFromTheInvoicesRow()
{
    seedShop();
    const qint64 rice = riceInStock(10);
    save(riceSale("INV-001", 5));
    // 10 in stock less 5 sold. Checking it before the return shows that the later rise comes from
    // the note and not from a sale that never took stock out.
    QCOMPARE(stock(rice), 5.0);
    auto screen = openScreen("sales", "invoice");
    QVERIFY(screen);
    // The routing as the window does it: the same register view takes the credit notes' inputs.
    connect(screen.get(), &ScreenView::navigate, screen.get(), [view = screen.get()](const QString& key, const QJsonObject& options) {
        screens::applyInputs(view, key, options.value("invoiceNumber").toString());
    });
    // The register loads asynchronously, and the click below needs row 0 to exist before its
    // button can be located.
    QTRY_COMPARE(screen->list().size(), 1);

    QTest::mouseClick(screen->table()->view()->viewport(), Qt::LeftButton, {}, moreButton(screen.get(), 0));
    QTRY_VERIFY(screen->rowMenu()->isVisible());
    QPushButton* entry = screen->menuEntry("return");
    QVERIFY(entry->isVisible() && entry->isEnabled());
    QCOMPARE(entry->text(), QStringLiteral("Return / Credit note"));
    entry->click();

    QTRY_VERIFY(screen->drawer()->isOpen());
    QCOMPARE(screen->titleLabel()->text(), QStringLiteral("Credit Notes"));
    InvoiceEditor* editor = screen->editor();
    QCOMPARE(editor->documentType(), QStringLiteral("credit-note"));
    QCOMPARE(screen->drawer()->kicker(), QStringLiteral("Create Credit Note"));
    // The editor fills its fields once the business details have arrived, so the comparisons below
    // have to wait for this.
    QTRY_VERIFY(editor->businessDetailsReady());
    QCOMPARE(editor->note()->originalNumber()->text(), QStringLiteral("INV-001"));
    QCOMPARE(editor->note()->originalDate()->text(), QStringLiteral("01/04/2026"));
    QCOMPARE(editor->note()->reason()->currentText(), QStringLiteral("Sales return"));
    QCOMPARE(editor->numberField()->text(), QStringLiteral("CN-2026-001"));
    QCOMPARE(m_store->client().name, QStringLiteral("Asha Stores"));
    QCOMPARE(editor->lines()->rows().size(), 1);
    // The returned line starts at zero although 5 were sold, so the shopkeeper states how much
    // came back and an untouched line returns nothing.
    QCOMPARE(editor->lines()->rows().at(0)->quantity()->value(), 0.0);

    editor->lines()->rows().at(0)->quantity()->setValue(2);
    // 2 × 100 = 200, plus 5% tax of 10. The rate and the tax were not typed here; they came over
    // from the invoice's line.
    QCOMPARE(editor->taxSummary()->figure(QStringLiteral("Total")), QStringLiteral("₹210.00"));
    grabToPng(screen.get(), QStringLiteral("notes-return-editor"));
    revealWidget(editor->taxSummary());
    // Lets the event loop run so that the scroll is laid out and painted before the picture is
    // taken.
    QTest::qWait(50);
    grabToPng(screen.get(), QStringLiteral("notes-return-lines"));
    editor->bottomSaveButton()->click();
    // The drawer closing is the sign that the save was answered. The reads that follow go directly
    // to the service and would otherwise race with it.
    QTRY_VERIFY(!screen->drawer()->isOpen());

    const QJsonObject note = stored("CN-2026-001");
    QCOMPARE(note.value("payload").toObject().value("items").toArray().size(), 1);
    QCOMPARE(note.value("total").toDouble(), 210.0);
    // 5 left after the sale plus the 2 returned.
    QCOMPARE(stock(rice), 7.0);
    QTRY_COMPARE(screen->list().size(), 1);
    QCOMPARE(screen->shownBill(0), QStringLiteral("CN-2026-001"));
    QCOMPARE(registers::rowAdjustment(screen->list().record(0)), QStringLiteral("Against INV-001"));
    QCOMPARE(screen->totalLabel()->text(), QStringLiteral("Total -₹210.00")); // a credit note takes off the sales
    grabToPng(screen.get(), QStringLiteral("notes-credit-register"));

    screens::applyInputs(screen.get(), QStringLiteral("sales"), QString());
    QTRY_VERIFY(!screen->isLoading());
    QTRY_COMPARE(screen->list().size(), 1);
    const QJsonObject invoice = screen->list().record(0);
    QCOMPARE(registers::rowAdjustment(invoice), QStringLiteral("Adjusted by CN-2026-001"));
    // The invoice was 5 × 100 plus 5% = 525; the note takes its 210 off what is owed and leaves
    // 315.
    QCOMPARE(invoice.value("balanceDue").toDouble(), 525.0 - 210);
    QVERIFY(!screen->drawer()->isOpen()); // back on the invoices, no note is started again
    grabToPng(screen.get(), QStringLiteral("notes-invoice-register"));
}

// In the credit notes register, "+ Create" and the bill's number typed (or scanned) with Enter; a
// second return beyond what is left is refused in the editor.
void TestNotes::returnByTypedNumber()
{
    seedShop();
    const qint64 rice = riceInStock(10);
    save(riceSale("INV-001", 5));
    auto screen = openScreen("credit-notes", "credit-note");
    QVERIFY(screen);
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(screen->createButton()->text(), QStringLiteral("+ Create Credit Note"));

    // Waits for the editor, then for the focus, before typing; that also proves a new note opens
    // with the cursor in the bill number field. The QTRY macros contain a bare return, so the
    // lambda must return void. The cast is there because QTRY_COMPARE wants the same type on both
    // sides.
    const auto typeNumber = [&](InvoiceEditor* editor, const QString& number) {
        QTRY_VERIFY(editor->businessDetailsReady());
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(editor->note()->originalNumber()));
        QTest::keyClicks(editor->note()->originalNumber(), number);
        QTest::keyClick(editor->note()->originalNumber(), Qt::Key_Return);
    };
    screen->openCreate();
    InvoiceEditor* editor = screen->editor();
    typeNumber(editor, QStringLiteral("INV-404"));
    QTRY_COMPARE(editor->note()->message()->errorText(), QStringLiteral("No saved invoice is numbered INV-404."));
    QVERIFY(screen->drawer()->isOpen()); // Enter looked up; it did not save
    // Key clicks add to the text already in the field, so without this the lookup would be for
    // INV-404INV-001.
    editor->note()->originalNumber()->clear();
    typeNumber(editor, QStringLiteral("INV-001"));
    QTRY_COMPARE(editor->lines()->rows().size(), 1);
    QCOMPARE(m_store->client().name, QStringLiteral("Asha Stores"));
    editor->lines()->rows().at(0)->quantity()->setValue(3);
    editor->bottomSaveButton()->click();
    QTRY_VERIFY(!screen->drawer()->isOpen());
    // 10 − 5 sold + 3 returned.
    QCOMPARE(stock(rice), 8.0);
    QTRY_COMPARE(screen->list().size(), 1); // the register has the note, and so the number to follow

    screen->openCreate();
    editor = screen->editor();
    QCOMPARE(editor->numberField()->text(), QStringLiteral("CN-2026-002"));
    typeNumber(editor, QStringLiteral("INV-001"));
    QTRY_COMPARE(editor->lines()->rows().size(), 1);
    // 5 were sold and 3 have come back, which leaves 2; asking for 4 goes past it.
    editor->lines()->rows().at(0)->quantity()->setValue(4);
    editor->bottomSaveButton()->click();
    QTRY_VERIFY(!editor->saveMessage()->errorText().isEmpty());
    QVERIFY2(editor->saveMessage()->errorText().startsWith(QStringLiteral("Only 2 of Basmati Rice 5kg can be returned")),
             qPrintable(editor->saveMessage()->errorText()));
    QCOMPARE(editor->lines()->rows().at(0)->quantity()->value(), 4.0); // what was typed stays
    // The refused note moved no stock: still the 8 from after the first return.
    QCOMPARE(stock(rice), 8.0);
}

// The profile's registration goes into each new document, and the editor, the stored total and the
// summary follow the engine: a composition dealer's bill carries no tax.
void TestNotes::compositionDealerBillsWithoutTax()
{
    seedShop();
    // Stored before the screen is opened, so that the new document starts from the changed
    // profile. The status is compared here because a refused profile would otherwise show up later
    // as a puzzling tax difference.
    QCOMPARE(m_api
                 ->put(QStringLiteral("/api/company-profile"),
                       {{"companyName", "Green Leaf Traders"}, {"phone", "98300 11111"}, {"gstin", "27AAPFU0939F1ZV"}, {"registrationType", "Composition"}},
                       m_account.token)
                 .status,
             200);
    auto screen = openScreen("sales", "invoice");
    QVERIFY(screen);
    QTRY_VERIFY(!screen->isLoading());
    screen->openCreate();
    InvoiceEditor* editor = screen->editor();
    QTRY_VERIFY(editor->businessDetailsReady());
    QCOMPARE(m_store->company().registrationType, QStringLiteral("Composition"));
    // The line keeps an 18% rate on purpose. For a dealer who charges tax it would come to 236;
    // here the total must stay at 2 × 100 = 200 and no tax row may appear among the figures.
    m_store->setItems(api::readRecords<invoices::Line>(
        QJsonArray{QJsonObject{{"id", "l1"}, {"productName", "Basmati Rice 5kg"}, {"quantity", 2}, {"rate", 100}, {"taxRate", 18}}}));
    TaxSummary* taxes = editor->taxSummary();
    // The list is in parentheses because the macro would take the commas inside its braces as
    // separate arguments.
    QCOMPARE(taxes->figureLabels(), (QStringList{QStringLiteral("Subtotal"), QStringLiteral("Round Off"), QStringLiteral("Total")}));
    QCOMPARE(taxes->figure(QStringLiteral("Total")), QStringLiteral("₹200.00"));
    QVERIFY(taxes->billOfSupplyNote()->isVisible());
    QVERIFY(!taxes->billOfSupply()->isVisible()); // no choice to make: every bill is one
    QVERIFY(!taxes->reverseCharge()->isVisible());
    editor->bottomSaveButton()->click();
    QTRY_VERIFY(!screen->drawer()->isOpen());
    const QJsonObject saved = stored(QStringLiteral("INV-2026-001"));
    QCOMPARE(saved.value("total").toDouble(), 200.0);
    // The registration is saved inside the document itself, in its company block, and not just in
    // the profile.
    QCOMPARE(saved.value("payload").toObject().value("company").toObject().value("registrationType").toString(), QStringLiteral("Composition"));
}

// Supplies main() with the application object the widgets need. The moc output is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestNotes)
#include "tst_notes.moc"
