// The e-way bills screen against the real service and a fake GSP: the row rules, the register's
// target opening the picker, barcode bills and cancelled bills, the form's issues, totals and
// generating, cancelling at the portal, the connect dialog's steps, a service that is down. Saves
// pictures at 1280x800 and 1024x640.
#include "common/Branding.h"
#include "common/FormLayout.h"
#include "common/ModalDialog.h"
#include "common/Pill.h"
#include "common/RecordTable.h"
#include "eway/EWayBillsDashboard.h"
#include "eway/EWayCancelDialog.h"
#include "eway/EWayForm.h"
#include "eway/EWayPicker.h"
#include "eway/EWayRules.h"
#include "eway/GspConnectDialog.h"
#include "format/Format.h"
#include "service/ServiceClient.h"
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/FakeGsp.h"
#include "support/Outcome.h"
#include "support/Screens.h"
#include "support/SignedInSession.h"
#include "support/TestService.h"

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QJsonArray>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QUrl>

#include <memory>

using namespace qv;
using namespace qv::test;

namespace {

// A complete sales invoice whose address and second HSN code can be varied or left empty to
// provoke the form's issues. Its lines come to 2 x 1500 + 10 x 20 = 3,200, and 18% tax makes
// 3,776.
QJsonObject document(const QString& number, const QString& companyAddress, const QString& hsn)
{
    return QJsonObject{
        {"company", QJsonObject{{"name", "Zerozad Traders"}, {"gstin", "29ABCDE1234F1ZW"}, {"address", companyAddress}}},
        {"documentType", "invoice"},
        {"client", QJsonObject{{"name", "Acme Ventures"}, {"phone", "+91 98450 12345"}, {"address", "4 Park Street, Mysuru 570001"}}},
        {"invoice", QJsonObject{{"number", number}, {"issueDate", "2026-04-20"}, {"status", "Sent"}}},
        {"payment", QJsonObject{{"taxRate", 18}, {"discount", 0}}},
        {"items", QJsonArray{QJsonObject{{"productName", "Steel rack"}, {"hsnSac", "9403"}, {"unit", "PCS"}, {"quantity", 2}, {"rate", 1500}},
                             QJsonObject{{"productName", "Bolts"}, {"description", "M8 zinc"}, {"hsnSac", hsn}, {"unit", ""}, {"quantity", 10}, {"rate", 20}}}},
    };
}

// What the form would send. The transporter id is empty, so the vehicle number alone meets the
// rule that one of the two is required.
QJsonObject details(const QString& vehicle)
{
    return QJsonObject{{"transporterName", "Speed Logistics"}, {"transporterId", ""}, {"vehicleNumber", vehicle}, {"distanceKm", 140},
                       {"supplyType", "O"}, {"transportMode", "1"}, {"subSupplyType", "Supply"}, {"transactionType", "Regular"},
                       {"vehicleType", "Regular"}, {"transporterDocNo", ""}, {"transporterDocDate", "2026-04-21"},
                       {"dispatchFrom", "12 MG Road, Bengaluru 560001"}, {"shippingTo", "4 Park Street, Mysuru 570001"}};
}

// Makes a bill number fit into one path segment: "A/1" becomes "A%2F1" and does not split the
// path.
QString encoded(const QString& n) { return QString::fromLatin1(QUrl::toPercentEncoding(n)); }

} // namespace

// The service and the fake GSP live for the whole run, while init() gives each test a new account
// and session. Tests put bills in place through the HTTP API, then open the screen and drive it,
// and check both what it shows and what reached the service or the GSP. The GSP's counters and
// mode carry over from test to test.
class TestEwayBills : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void rowRules();
    void targetOpensThePicker();
    void issuesThenGenerate();
    void barcodeAndCancelledBills();
    void formTotalsAndHsnCodes();
    void cancelGoesThroughTheGsp();
    void connectSteps();
    void serviceDown();
    void pictures_data();
    void pictures();

private:
    std::unique_ptr<EWayBillsDashboard> openScreen(const QString& target = {}, QSize size = QSize(1280, 800));
    // The defaults give a bill without issues on its lines or dispatch address; passing empty
    // strings produces the incomplete one.
    void save(const QString& number, const QString& companyAddress = QStringLiteral("12 MG Road, Bengaluru 560001"),
              const QString& hsn = QStringLiteral("7318"));
    void saveDocument(const QJsonObject& payload);
    void connectGsp();
    void generate(const QString& number);

    // Declared before the service that calls it, so it is destroyed after it.
    FakeGsp m_gsp;
    TestService m_svc;
    std::unique_ptr<ApiClient> m_api;
    Account m_account;
    std::unique_ptr<SignedInSession> m_session;
};

void TestEwayBills::initTestCase()
{
    applyInterfaceResources(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    // Set before the service starts. connectSteps() expects to find this value already filled in
    // as the base URL.
    m_svc.config().gspBaseUrlCleartax = QStringLiteral("https://sandbox.gsp.example/ewb");
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
}

// A fresh account for each test: its own invoices and GSP connection.
void TestEwayBills::init()
{
    static int n = 0;
    // The tests register one account after another against a single service, so the requests of
    // earlier tests must not count towards its limits.
    m_svc.forgetRateLimits();
    m_account = registerAccount(*m_api, QStringLiteral("eway-%1").arg(++n));
    QVERIFY2(m_account.ok(), qPrintable(m_account.error));
    m_session = std::make_unique<SignedInSession>(m_svc.baseUrl(), m_account.token);
    QVERIFY(m_session->waitSignedIn());
}

// The screens are locals of the tests and are gone by now, so nothing still uses the session's
// auth object.
void TestEwayBills::cleanup() { m_session.reset(); }

// The target is set before the screen is shown, so the first load can act on it; with an empty
// target no picker opens. The caller owns the screen and gets null if the window was not exposed
// in time.
std::unique_ptr<EWayBillsDashboard> TestEwayBills::openScreen(const QString& target, QSize size)
{
    auto screen = std::make_unique<EWayBillsDashboard>(m_session->auth());
    screen->setActiveScreen(QStringLiteral("eway-bills"));
    screen->setTargetInvoiceNumber(target);
    screen->resize(size);
    screen->show();
    if (!QTest::qWaitForWindowExposed(screen.get()))
        return nullptr;
    return screen;
}

void TestEwayBills::save(const QString& number, const QString& companyAddress, const QString& hsn)
{
    const Reply r = m_api->put(QStringLiteral("/api/invoices/") + encoded(number), {{"payload", document(number, companyAddress, hsn)}}, m_account.token);
    QVERIFY2(r.status == 200, qPrintable(r.describe()));
}

// Takes the number from the document, so a test can change other fields of document() and store
// the result without repeating it.
void TestEwayBills::saveDocument(const QJsonObject& payload)
{
    const QString number = payload.value("invoice").toObject().value("number").toString();
    const Reply r = m_api->put(QStringLiteral("/api/invoices/") + encoded(number), {{"payload", payload}}, m_account.token);
    QVERIFY2(r.status == 200, qPrintable(r.describe()));
}

// Stores the connection directly through the API, for tests that are not about the dialog. The
// GSTIN is the one document() gives the seller.
void TestEwayBills::connectGsp()
{
    const QJsonObject form{{"provider", "cleartax"}, {"baseUrl", m_gsp.baseUrl()}, {"generatePath", FakeGsp::path()},
                           {"cancelPath", FakeGsp::cancelPath()}, {"gstin", "29ABCDE1234F1ZW"}, {"username", "shop_api"},
                           {"password", "Gsp#Secret-9d1"}};
    QCOMPARE(m_api->post(QStringLiteral("/api/eway-bills/gsp/connect"), form, m_account.token).status, 200);
}

// Goes past the screen, so the tests call it before opening one and the first load then shows the
// result.
void TestEwayBills::generate(const QString& number)
{
    const Reply r = m_api->post(QStringLiteral("/api/eway-bills/%1/generate").arg(encoded(number)), details(QStringLiteral("KA01AB1234")), m_account.token);
    QVERIFY2(r.status == 200, qPrintable(r.describe()));
}

// A record without e-way details, the status texts and tones, the search and the eligible bills.
void TestEwayBills::rowRules()
{
    // An empty payload shows the fallbacks: no e-way status reads as not created, no transport
    // mode as "1", which is road, and no customer as a walk-in.
    const QJsonObject bare = eway::ewayRow(QJsonObject{{"invoiceNumber", "INV-1"}, {"total", 118}, {"payload", QJsonObject{}}}, "ZEROZAD TRADERS");
    QCOMPARE(bare.value("status").toString(), QStringLiteral("not-created"));
    QCOMPARE(bare.value("transportMode").toString(), QStringLiteral("1"));
    QCOMPARE(bare.value("customer").toString(), QStringLiteral("Walk-in customer"));
    QCOMPARE(eway::statusText("not-created"), QStringLiteral("not created"));
    QCOMPARE(eway::statusTone("submitted"), int(Pill::Tone::Success));
    QCOMPARE(eway::statusTone("expired"), int(Pill::Tone::Danger));
    QCOMPARE(eway::transportModeName("3"), QStringLiteral("Air"));
    // An unknown code is shown as it is, while an empty one, checked further down, counts as road.
    QCOMPARE(eway::transportModeName("9"), QStringLiteral("9"));

    // The transaction type follows the addresses until the user chooses one.
    const auto typeFor = [](const QJsonObject& client, const QJsonObject& ewayBill) {
        // Builds the form from a fixed seller address with the client and stored e-way details
        // varied, and returns the transaction type it arrives at.
        const QJsonObject payload{{"company", QJsonObject{{"address", "12 MG Road, Pune"}}}, {"client", client}, {"ewayBill", ewayBill}};
        return eway::formForRow(QJsonObject{{"payload", payload}}, "2027-01-02").value("transactionType").toString();
    };
    // With neither a separate shipping address nor a separate dispatch address the type is
    // Regular. The next two cases add one of them each, and the last shows that a stored type wins
    // over the addresses.
    QCOMPARE(typeFor(QJsonObject{{"address", "Chickpet, Bengaluru"}}, {}), QStringLiteral("Regular"));
    QCOMPARE(typeFor(QJsonObject{{"address", "Chickpet, Bengaluru"}, {"shippingAddress", "Peenya, Bengaluru"}}, {}), QStringLiteral("Bill To - Ship To"));
    QCOMPARE(typeFor(QJsonObject{{"address", "Chickpet, Bengaluru"}}, QJsonObject{{"dispatchFrom", "Godown, Hadapsar"}}), QStringLiteral("Bill From - Dispatch From"));
    QCOMPARE(typeFor(QJsonObject{{"address", "Chickpet"}}, QJsonObject{{"transactionType", "Combination of 2 and 3"}}), QStringLiteral("Combination of 2 and 3"));
    QCOMPARE(eway::transportModeName(""), QStringLiteral("Road"));

    // QJsonObject copies by value, so the rows made from `bare` differ from it only in the fields
    // inserted here and keep its amount of 118.
    QJsonObject generated = bare;
    generated.insert("invoiceNumber", "INV-2");
    generated.insert("status", "generated");
    generated.insert("vehicleNumber", "KA01AB1234");
    QJsonObject cancelled = bare;
    cancelled.insert("invoiceNumber", "INV-3");
    cancelled.insert("status", "cancelled");
    const QJsonArray rows{bare, generated, cancelled};
    // The result holds indexes into the given array, not rows. The search ignores outer blanks and
    // case, so " ka01 " finds KA01AB1234 at index 1.
    QCOMPARE(eway::filterRows(rows, "all", " ka01 "), QList<int>{1});
    QCOMPARE(eway::filterRows(rows, "not-created", ""), QList<int>{0});
    // Neither the generated nor the cancelled e-way bill is offered again, which leaves index 0.
    QCOMPARE(eway::eligibleRows(rows, ""), QList<int>{0});
    // The search covers the amount as well as the names and numbers.
    QCOMPARE(eway::eligibleRows(rows, "118"), QList<int>{0});
    // Two rows of 118 each.
    QCOMPARE(eway::sumAmounts(rows, {0, 1}), 236.0);
    // A bill cancelled in the register needs no e-way bill and is worth nothing.
    QJsonObject voided = bare;
    // This is the status of the sales bill, kept apart from the e-way status, which stays
    // "not-created" in this row.
    voided.insert("invoiceNumber", "INV-4");
    voided.insert("documentStatus", "cancelled");
    QCOMPARE(eway::eligibleRows(QJsonArray{bare, voided}, ""), QList<int>{0});
    // Both rows carry 118, but the cancelled bill adds nothing, so the sum is 118 and not 236.
    QCOMPARE(eway::sumAmounts(QJsonArray{bare, voided}, {0, 1}), 118.0);
    QCOMPARE(eway::filterRows(QJsonArray{bare, voided}, "not-created", ""), QList<int>{0});
    QCOMPARE(eway::countStatus(QJsonArray{bare, voided}, "not-created"), 1);
    // "all" still counts the cancelled bill, because it stays listed; the "not-created" count
    // leaves it out, since nothing is left to create for it.
    QCOMPARE(eway::countStatus(QJsonArray{bare, voided}, "all"), 2);
    // Two lists, each newest first, merged newest first.
    const auto created = [](const char* n, const char* at) { return QJsonObject{{"invoiceNumber", n}, {"createdAt", at}}; };
    // BC-2 was created between the two invoices, so simply joining the lists would give the wrong
    // order.
    const QJsonArray merged = eway::mergeLists({created("INV-3", "2027-01-02T10:00:00.000Z"), created("INV-1", "2026-12-01T09:00:00.000Z")},
                                               {created("BC-2", "2027-01-01T08:00:00.000Z")});
    QStringList order;
    for (const QJsonValue& v : merged)
        order << v.toObject().value("invoiceNumber").toString();
    QCOMPARE(order, (QStringList{"INV-3", "BC-2", "INV-1"}));
    QCOMPARE(eway::providerName("cleartax"), QStringLiteral("ClearTax"));
    // The missing settings come as field names and are shown as readable labels, in the order
    // given.
    QCOMPARE(eway::gspMessage(QJsonObject{{"configured", false}, {"missing", QJsonArray{"baseUrl", "generatePath", "password"}}}),
             QStringLiteral("GSP setup incomplete: GSP base URL, generate path, GSP password"));

    // Goods skip lines without a name or description; the unit falls back to "NOS".
    const QJsonObject payload{{"items", QJsonArray{QJsonObject{{"productName", " "}, {"hsnSac", "1"}},
                                                   QJsonObject{{"description", " Bolts "}, {"quantity", 3}, {"rate", 2.5}}}}};
    // The first line has a blank name and no description, so it is dropped. The second takes its
    // trimmed description as its name, and its amount is 3 x 2.5 = 7.5.
    const QJsonArray goods = eway::goods(payload);
    QCOMPARE(goods.size(), 1);
    QCOMPARE(goods[0].toObject().value("productName").toString(), QStringLiteral("Bolts"));
    QCOMPARE(goods[0].toObject().value("unit").toString(), QStringLiteral("NOS"));
    QCOMPARE(goods[0].toObject().value("amount").toDouble(), 7.5);
}

// The register's target opens the picker on that invoice once, with the filter and search reset;
// a generated invoice is not listed but can still be chosen from there.
void TestEwayBills::targetOpensThePicker()
{
    connectGsp();
    save("INV-1");
    save("INV-2");
    generate("INV-2");
    // The blanks around the number check that the target is trimmed before it is matched.
    auto screen = openScreen(QStringLiteral(" INV-2 "));
    QVERIFY(screen);
    QTRY_VERIFY(screen->picker()->isOpen());
    QCOMPARE(screen->picker()->selected(), QStringLiteral("INV-2"));
    // INV-2 already has an e-way bill, so it is missing from the list of eligible bills although
    // it is the selected one.
    QCOMPARE(screen->picker()->listed(), QStringList{"INV-1"});
    QVERIFY(screen->picker()->generateButton()->isEnabled());
    QCOMPARE(screen->filter(), QStringLiteral("all"));
    // generate() was accepted by the GSP, so the pill says connected. connectSteps() shows the
    // weaker text used before the provider has answered.
    QCOMPARE(screen->connectionPill()->text(), QStringLiteral("GSP Connected"));
    QCOMPARE(screen->gspMessage(), QStringLiteral("Connected to ClearTax for 29ABCDE1234F1ZW")); // the provider took it

    screen->picker()->requestClose();
    // A filter and a search that would hide the invoice, left in place so that the next target has
    // something to reset.
    screen->setFilter("generated");
    screen->searchField()->setText("zzz");
    screen->load();
    QTRY_VERIFY(!screen->isLoading());
    // Leaves time for a late opening of the picker, which the next check must not miss.
    QTest::qWait(50);
    QVERIFY(!screen->picker()->isOpen()); // handled already

    screen->setTargetInvoiceNumber("INV-1");
    QTRY_VERIFY(screen->picker()->isOpen());
    QCOMPARE(screen->picker()->selected(), QStringLiteral("INV-1"));
    QCOMPARE(screen->searchField()->text(), QString());

    // "Create E-Way Bill" keeps an eligible selection, and the picker's search narrows the list.
    screen->picker()->requestClose();
    // The picker was closed with INV-1 selected, and INV-1 is still eligible, so the button opens
    // it with the same choice.
    screen->createButton()->click();
    QCOMPARE(screen->picker()->selected(), QStringLiteral("INV-1"));
    screen->picker()->searchField()->setText("nothing");
    QCOMPARE(screen->picker()->table()->placeholderText(), QStringLiteral("No eligible sales bills found."));
}

// Three issues in order, advisory only: the request goes out; the provider's refusal keeps the form.
// With a vehicle number it is generated and the row shows the bill.
void TestEwayBills::issuesThenGenerate()
{
    connectGsp();
    // The empty address and HSN code cause two of the issues; the missing vehicle number causes
    // the third.
    save("INV-7", QString(), QString());
    auto screen = openScreen(QStringLiteral("INV-7"));
    QVERIFY(screen);
    QTRY_VERIFY(screen->picker()->isOpen());
    screen->picker()->generateButton()->click();
    EWayForm* form = screen->form();
    QTRY_VERIFY(form->isOpen());
    QCOMPARE(form->issues(), (QStringList{"HSN Code is missing for few items.", "\"Dispatch From\" address is missing.",
                                          "Either of Transporter Id or Vehicle Number is required."}));
    QCOMPARE(form->shippingTo()->currentText(), QStringLiteral("4 Park Street, Mysuru 570001"));
    // Entry 0 is the prompt, shown because the company has no address. Choosing entry 1 further
    // down is what removes this issue.
    QCOMPARE(form->dispatchFrom()->currentText(), QStringLiteral("Select address"));
    QCOMPARE(form->transporterDocDate()->date(), QDate::fromString(todayIso(), Qt::ISODate));
    QCOMPARE(form->documentDate()->text(), QStringLiteral("20/04/2026"));

    // The fake GSP is shared by the tests, so the count is compared with its value before the
    // click and not with a fixed number.
    const int before = m_gsp.calls();
    form->createButton()->click();
    // The request arrives although three issues are listed, which shows that they do not block it.
    QTRY_COMPARE(m_gsp.calls(), before + 1);
    QTRY_VERIFY(!screen->isBusy());
    QVERIFY2(screen->errorText().contains("GSP refused"), qPrintable(screen->errorText()));
    // The form stays open after the refusal, so the entries can be corrected and sent again.
    QVERIFY(form->isOpen());

    form->dispatchFrom()->setCurrentIndex(1);
    form->vehicleNumber()->setText("KA01AB1234");
    form->distance()->setText("85");
    // The dispatch address and the vehicle number remove two issues. The HSN issue stays, and the
    // bill is still generated with it.
    QCOMPARE(form->issues(), QStringList{"HSN Code is missing for few items."});
    QCOMPARE(form->values().value("distanceKm").toInt(), 85);
    form->createButton()->click();
    QTRY_VERIFY(!form->isOpen());
    // The dialog may close before the list has been loaded again, so the row's status is waited
    // for separately.
    QTRY_COMPARE(screen->rows().first().toObject().value("status").toString(), QStringLiteral("generated"));
    const QJsonObject row = screen->rows().first().toObject();
    QVERIFY(!row.value("ewayNumber").toString().isEmpty());
    QCOMPARE(row.value("vehicleNumber").toString(), QStringLiteral("KA01AB1234"));
    // Checks what the provider received, not just what the row shows.
    QCOMPARE(m_gsp.lastCall().body.value("vehicleNo").toString(), QStringLiteral("KA01AB1234"));
    QCOMPARE(screen->tabs().at(2)->text(), QStringLiteral("Generated 1"));
}

// Barcode bills are listed with the invoices; a bill cancelled in the register is listed but not
// offered for a new e-way bill, and its amount is not in the value.
void TestEwayBills::barcodeAndCancelledBills()
{
    save("INV-1");
    QJsonObject barcode = document("BC-2026-001", "12 MG Road, Bengaluru 560001", "7318");
    barcode.insert("documentType", "barcode");
    saveDocument(barcode);
    QJsonObject voided = document("INV-2", "12 MG Road, Bengaluru 560001", "7318");
    // value() returns a copy, so the changed invoice has to be inserted back into the document.
    QJsonObject invoice = voided.value("invoice").toObject();
    invoice.insert("status", "Cancelled");
    voided.insert("invoice", invoice);
    saveDocument(voided);
    auto screen = openScreen(QStringLiteral("BC-2026-001"));
    QVERIFY(screen);
    QTRY_VERIFY(screen->picker()->isOpen()); // the register's "Create E-way Bill" on a barcode bill
    QCOMPARE(screen->picker()->selected(), QStringLiteral("BC-2026-001"));
    QCOMPARE(screen->rows().size(), 3);
    // Sorted because the test is about which bills are offered, not about their order.
    QStringList listed = screen->picker()->listed();
    listed.sort();
    QCOMPARE(listed, (QStringList{"BC-2026-001", "INV-1"}));
    const QString each = formatRupees(screen->rows().first().toObject().value("amount").toDouble());
    // The three documents have the same lines, so the first row's amount fits each of them. Two
    // bills count: 2 x 3,776 = 7,552. The cancelled third would have made it 11,328.
    QVERIFY2(screen->summaryLabel()->text().endsWith(QStringLiteral("Value ") + formatRupees(2 * screen->rows().first().toObject().value("amount").toDouble())),
             qPrintable(screen->summaryLabel()->text() + QStringLiteral(" / each ") + each));
}

// The total box shows the taxable value, the total and what is still to be paid; the goods show
// their HSN codes. The form fits a 1024x640 window without sideways scrolling.
void TestEwayBills::formTotalsAndHsnCodes()
{
    QJsonObject doc = document("INV-8", "12 MG Road, Bengaluru 560001", "7318");
    QJsonArray items = doc.value("items").toArray();
    QJsonObject line = items.at(0).toObject();
    // A long name is the case most likely to push the goods table wider than the window.
    line.insert("productName", "Heavy duty galvanised steel storage rack with five adjustable shelves");
    items[0] = line;
    doc.insert("items", items);
    saveDocument(doc);
    auto screen = openScreen(QStringLiteral("INV-8"), QSize(1024, 640));
    QVERIFY(screen);
    QTRY_VERIFY(screen->picker()->isOpen());
    screen->picker()->generateButton()->click();
    EWayForm* form = screen->form();
    QTRY_VERIFY(form->isOpen());
    // 2 × 1500 + 10 × 20 taxable; 18% on it makes the stored total.
    QCOMPARE(form->totalValues().at(0)->text(), QStringLiteral("₹3,200.00"));
    QCOMPARE(form->totalValues().at(1)->text(), QStringLiteral("₹3,776.00"));
    // The third value is what is still to be paid. The bill is sent but not paid, so it equals the
    // total.
    QCOMPARE(form->totalValues().at(2)->text(), QStringLiteral("₹3,776.00"));
    QStringList codes;
    // The labels are found by object name and sorted, so the check does not depend on the order in
    // which the rows were built.
    for (QLabel* l : form->findChildren<QLabel*>(QStringLiteral("goodsHsn")))
        codes << l->text();
    codes.sort();
    QCOMPARE(codes, (QStringList{"7318", "9403"}));
    auto* scroll = form->findChild<QScrollArea*>();
    // Lets the layout settle, since the next check reads widths.
    QTest::qWait(50);
    // The scroll area moves sideways once its content's minimum width exceeds the viewport, so
    // comparing the two tests for that directly.
    QVERIFY2(scroll->widget()->minimumSizeHint().width() <= scroll->viewport()->width(),
             qPrintable(QStringLiteral("%1 > %2").arg(scroll->widget()->minimumSizeHint().width()).arg(scroll->viewport()->width())));
    form->requestClose();

    // Paid: nothing is pending.
    {
        QJsonObject inv = doc.value("invoice").toObject();
        inv.insert("status", "Paid");
        doc.insert("invoice", inv);
    }
    // The number is the same, so this updates the stored bill and does not add another.
    saveDocument(doc);
    screen->openForm(QStringLiteral("INV-8"));
    QTRY_VERIFY(form->isOpen());
    QCOMPARE(form->totalValues().at(2)->text(), QStringLiteral("₹0.00"));
}

// "Cancel" asks for the portal's reason; "Keep" sends nothing. The request goes to the GSP through
// the service; a refusal keeps the bill generated and says why in the dialog; an accepted one reads
// cancelled.
void TestEwayBills::cancelGoesThroughTheGsp()
{
    connectGsp();
    save("INV-9");
    generate("INV-9");
    auto screen = openScreen();
    QVERIFY(screen);
    QTRY_COMPARE(screen->rows().size(), 1);
    // Read before cancelling, to compare with the number sent to the GSP.
    const QString ewbNo = screen->rows().first().toObject().value("ewayNumber").toString();
    screen->askCancel(0);
    EWayCancelDialog* dialog = screen->cancelDialog();
    QVERIFY(dialog->isOpen());
    QVERIFY2(dialog->question().startsWith("Cancel E-way bill for invoice INV-9?"), qPrintable(dialog->question()));
    QVERIFY(dialog->question().contains("within 24 hours"));
    // The focus is on the button that changes nothing, so a stray Enter does not cancel a bill.
    QVERIFY(dialog->keepButton()->hasFocus());
    const QLabel* question = dialog->findChild<QLabel*>(QStringLiteral("ewayCancelQuestion"));
    // The button's position is mapped into the panel's coordinates so that it can be compared with
    // the panel's rectangle; its own geometry is relative to its direct parent.
    const QRect button(dialog->cancelButton()->mapTo(dialog->panel(), QPoint()), dialog->cancelButton()->size());
    QVERIFY(dialog->panel()->rect().contains(button)); // sized to its text
    // A wrapped label needs at least the height its text takes at the current width; with less,
    // the last lines would be cut off.
    QVERIFY(question->height() >= question->heightForWidth(question->width()));
    dialog->keepButton()->click();
    QVERIFY(!dialog->isOpen());
    // An absolute count, which holds because the tests declared before this one send no
    // cancellation to the shared GSP. A test that cancels has to come after it.
    QCOMPARE(m_gsp.cancelCalls(), 0);

    m_gsp.setMode(FakeGsp::Mode::Refuse);
    screen->askCancel(0);
    dialog->reasonField()->setCurrentIndex(1);
    QTest::keyClicks(dialog->remarkField(), QStringLiteral("Buyer cancelled the order"));
    dialog->cancelButton()->click();
    QTRY_VERIFY(!screen->isBusy());
    QVERIFY(dialog->isOpen());
    QVERIFY2(dialog->messageLine()->errorText().contains("not generated by you or cancelled"), qPrintable(dialog->messageLine()->errorText()));
    QCOMPARE(m_gsp.cancelCalls(), 1);
    // Reads the status from the service and not from the screen, so the test sees whether the
    // refusal or the cancellation was really stored.
    const auto storedStatus = [&] {
        return m_api->get("/api/invoices/INV-9", m_account.token).object().value("invoice").toObject().value("payload").toObject()
            .value("ewayBill").toObject().value("status").toString();
    };
    QCOMPARE(storedStatus(), QStringLiteral("generated"));
    QCOMPARE(screen->rows().first().toObject().value("status").toString(), QStringLiteral("generated"));

    m_gsp.setMode(FakeGsp::Mode::Success);
    // Reason and remark are not entered again: the dialog kept them after the refusal, and the
    // request checked below carries them.
    dialog->cancelButton()->click();
    QTRY_VERIFY(!dialog->isOpen());
    QTRY_COMPARE(screen->rows().first().toObject().value("status").toString(), QStringLiteral("cancelled"));
    QCOMPARE(storedStatus(), QStringLiteral("cancelled"));
    const FakeGsp::Call call = m_gsp.lastCancel();
    QVERIFY2(call.problems.isEmpty(), qPrintable(call.problems.join("; ")));
    // The GSP gets the number as a JSON integer, while the row holds it as text, so it is
    // converted before comparing.
    QCOMPARE(QString::number(call.body.value("ewbNo").toInteger()), ewbNo);
    // The codes count from 1 and the list from 0, so the entry at index 1 is sent as 2.
    QCOMPARE(call.body.value("cancelRsnCode").toInt(), 2);
    QCOMPARE(call.body.value("cancelRmrk").toString(), QStringLiteral("Buyer cancelled the order"));
    QCOMPARE(screen->errorText(), QString());
    // An empty rectangle means the row has no such action. A cancelled e-way bill cannot be
    // cancelled again, but it still offers "send".
    QCOMPARE(screen->table()->actionRect(0, "cancel"), QRect());
    QVERIFY(!screen->table()->actionRect(0, "send").isEmpty());
}

// Step 1 needs its three fields; step 2 its login; the service's refusal stays on step 2; success
// goes to step 3 and turns the pill green. Reopening a connected GSP starts at step 3.
void TestEwayBills::connectSteps()
{
    auto screen = openScreen();
    QVERIFY(screen);
    // The button becomes enabled once the connection's state is known, so the pill and the message
    // are checked after that.
    QTRY_VERIFY(screen->connectButton()->isEnabled());
    QCOMPARE(screen->connectionPill()->text(), QStringLiteral("GSP Not Connected"));
    QCOMPARE(screen->connectionPill()->backgroundColor(), QColor("#fff1f1"));
    QVERIFY2(screen->gspMessage().startsWith("GSP setup incomplete: GSP base URL, generate path"), qPrintable(screen->gspMessage()));
    screen->connectButton()->click();
    GspConnectDialog* d = screen->connectDialog();
    QVERIFY(d->isOpen());
    QCOMPARE(d->step(), 1);
    QCOMPARE(d->baseUrlField()->text(), QStringLiteral("https://sandbox.gsp.example/ewb")); // the service's setting
    d->gstinField()->setText("29ABCDE1234F1ZW");
    // The generate path is still empty here, so the dialog stays on step 1.
    d->proceedButton()->click();
    QCOMPARE(d->step(), 1);
    QCOMPARE(d->message(), QStringLiteral("Enter GSP base URL, generate path, and GSTIN."));
    QVERIFY(d->messageIsError());
    QCOMPARE(screen->gspMessage(), d->message());
    d->baseUrlField()->setText(m_gsp.baseUrl());
    d->pathField()->setText(FakeGsp::path());
    d->cancelPathField()->setText(FakeGsp::cancelPath());
    d->proceedButton()->click();
    QCOMPARE(d->step(), 2);
    QCOMPARE(d->stepMarks().first()->text(), QStringLiteral("✓"));
    d->usernameField()->setText("shop_api");
    // The password is missing, so the dialog answers by itself and sends nothing.
    d->connectButton()->click();
    QCOMPARE(d->message(), QStringLiteral("Enter GSP username and password."));
    d->passwordField()->setText("Gsp#Secret-9d1");
    QCOMPARE(d->passwordField()->echoMode(), QLineEdit::Password);
    d->passwordToggle()->click();
    QCOMPARE(d->passwordField()->echoMode(), QLineEdit::Normal);
    QCOMPARE(d->passwordToggle()->text(), QStringLiteral("Hide"));

    d->backButton()->click();
    // 11 characters where a GSTIN has 15. Step 1 only asks for a value, so the dialog moves on and
    // the service is the one to refuse it.
    d->gstinField()->setText("29ABCDE1234");
    d->proceedButton()->click();
    d->connectButton()->click();
    // Checked without waiting: the reply cannot be handled until the event loop runs, so the
    // dialog must be in its connecting state right after the click.
    QVERIFY(d->isConnecting());
    QCOMPARE(d->connectButton()->text(), QStringLiteral("Connecting..."));
    QTRY_VERIFY(!d->isConnecting());
    QCOMPARE(d->step(), 2);
    QVERIFY2(d->message().startsWith("GSTIN must be"), qPrintable(d->message()));

    d->backButton()->click();
    d->gstinField()->setText("29ABCDE1234F1ZW");
    d->proceedButton()->click();
    d->passwordField()->setText("Gsp#Secret-9d1");
    d->connectButton()->click();
    QTRY_COMPARE(d->step(), 3);
    // Saved, not yet known to work: nothing has asked the provider.
    QCOMPARE(d->message(), QStringLiteral("E-way Bill GSP details saved. The GSP checks them with the first e-way bill."));
    QVERIFY(!d->messageIsError());
    QCOMPARE(d->doneHeading()->text(), QStringLiteral("E-way Bill GSP Details Saved"));
    QCOMPARE(d->connectedText()->text(),
             QStringLiteral("ClearTax is configured for 29ABCDE1234F1ZW. ClearTax checks the username and password with the first e-way bill."));
    // The details are stored but no e-way bill has been sent with them, so the pill does not claim
    // a connection yet.
    QCOMPARE(screen->connectionPill()->text(), QStringLiteral("GSP Details Saved"));
    d->doneButton()->click();
    QVERIFY(!d->isOpen());
    screen->connectButton()->click();
    QCOMPARE(d->step(), 3);
    QCOMPARE(screen->gspMessage(), QString());
}

// The service gone: one sentence on the screen, not the same one twice and an empty-list line.
void TestEwayBills::serviceDown()
{
    // Points to a port where nothing listens, with the session's tokens, and is made before the
    // screen so that the first load already fails.
    ServiceClient dead(QUrl(QStringLiteral("http://127.0.0.1:%1").arg(freePort())), m_session->tokens());
    auto screen = openScreen();
    QVERIFY(screen);
    QTRY_VERIFY(!screen->isLoading() && screen->connectButton()->isEnabled());
    QCOMPARE(screen->errorText(), kUnreachableMessage);
    // The error line already tells the user what is wrong, so the GSP message is hidden and the
    // table's empty text, checked next, is blank. An empty-list text would wrongly suggest that
    // there are no bills.
    QVERIFY(!screen->gspMessageLabel()->isVisible());
    QCOMPARE(screen->table()->placeholderText(), QString());
    QVERIFY(!grabToPng(screen.get(), "eway-service-down-1024x640").isEmpty());
}

void TestEwayBills::pictures_data()
{
    // Each row runs the whole test once at that window size, with its own init() and so its own
    // account.
    QTest::addColumn<QSize>("window");
    QTest::newRow("1280x800") << QSize(1280, 800);
    QTest::newRow("1024x640") << QSize(1024, 640);
}

// The list with each status, the picker, the form with issues, the connect dialog's steps.
void TestEwayBills::pictures()
{
    QFETCH(QSize, window);
    connectGsp();
    save("INV-2026-041");
    save("INV-2026-042");
    generate("INV-2026-042");
    save("INV-2026-043");
    // Sets the validity the fake GSP gives to the bills generated after this line. A date two days
    // back makes INV-2026-043 show as expired, and the later call returns to a valid one.
    m_gsp.setValidUpto(QDateTime::currentDateTime().addDays(-2).toString("dd/MM/yyyy hh:mm:ss AP"));
    generate("INV-2026-043");
    m_gsp.setValidUpto(QDateTime::currentDateTime().addDays(1).toString("dd/MM/yyyy hh:mm:ss AP"));
    save("INV-2026-044");
    generate("INV-2026-044");
    QCOMPARE(m_api->post("/api/eway-bills/INV-2026-044/cancel", {{"reasonCode", 3}, {"remark", "Wrong vehicle"}}, m_account.token).status, 200);
    // Has no dispatch address and one line without an HSN code, so the picture of the form shows
    // its issues.
    save("INV-2026-045", QString(), QString());

    auto screen = openScreen({}, window);
    QVERIFY(screen);
    QTRY_COMPARE(screen->rows().size(), 5);
    QTest::qWait(100);
    const QString size = QStringLiteral("%1x%2").arg(window.width()).arg(window.height());
    QVERIFY(!grabToPng(screen.get(), "eway-list-" + size).isEmpty());
    screen->openPicker("INV-2026-045");
    QTest::qWait(50);
    QVERIFY(!grabToPng(screen.get(), "eway-picker-" + size).isEmpty());
    screen->picker()->generateButton()->click();
    QTRY_VERIFY(screen->form()->isOpen());
    QTest::qWait(50);
    QVERIFY(!grabToPng(screen.get(), "eway-form-" + size).isEmpty());
    auto* scroll = screen->form()->findChild<QScrollArea*>();
    // The goods are at the bottom of the form, out of sight in the picture before.
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QVERIFY(!grabToPng(screen.get(), "eway-form-goods-" + size).isEmpty());
    screen->form()->requestClose();
    // The row is looked up by its number, because the position depends on the list's order.
    screen->askCancel(eway::indexOfInvoice(screen->rows(), "INV-2026-042"));
    QTest::qWait(50);
    QVERIFY(!grabToPng(screen.get(), "eway-cancel-" + size).isEmpty());
    screen->cancelDialog()->requestClose();
    // This account's GSP details are stored, so the dialog opens at step 3 directly.
    screen->connectButton()->click();
    QTest::qWait(50);
    QVERIFY(!grabToPng(screen.get(), "eway-connect-step3-" + size).isEmpty());
    screen->connectDialog()->requestClose();
    // A fresh account shows the first steps.
    m_session.reset();
    // Called by hand to register another account within the same test. That one has no GSP
    // details, so the dialog starts at step 1.
    init();
    screen = openScreen({}, window);
    QTRY_VERIFY(screen->connectButton()->isEnabled());
    screen->connectButton()->click();
    screen->connectDialog()->gstinField()->setText("29ABCDE1234F1ZW");
    // Step 1 needs three values, and the base URL is already filled in from the service's setting,
    // so these two are enough to go on.
    screen->connectDialog()->pathField()->setText("/ewaybill/generate");
    QVERIFY(!grabToPng(screen.get(), "eway-connect-step1-" + size).isEmpty());
    screen->connectDialog()->proceedButton()->click();
    // Clicked with the login left empty, so the picture of step 2 includes the message asking for
    // it.
    screen->connectDialog()->connectButton()->click();
    QVERIFY(!grabToPng(screen.get(), "eway-connect-step2-" + size).isEmpty());
}

// As the class with Q_OBJECT is defined in this .cpp file, its moc output is included below it.
QTEST_MAIN(TestEwayBills)
#include "tst_eway_bills.moc"
