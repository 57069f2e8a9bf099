// The e-way bills screen against the real service and a fake GSP: the row rules, the register's
// target opening the picker, the form's issues and generating, cancelling, the connect dialog's
// steps. Saves pictures at 1280x800 and 1024x640.
#include "common/Branding.h"
#include "common/ModalDialog.h"
#include "common/Pill.h"
#include "common/RecordTable.h"
#include "eway/EWayBillsDashboard.h"
#include "eway/EWayForm.h"
#include "eway/EWayPicker.h"
#include "eway/EWayRules.h"
#include "eway/GspConnectDialog.h"
#include "format/Format.h"
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/FakeGsp.h"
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

QJsonObject details(const QString& vehicle)
{
    return QJsonObject{{"transporterName", "Speed Logistics"}, {"transporterId", ""}, {"vehicleNumber", vehicle}, {"distanceKm", 140},
                       {"supplyType", "O"}, {"transportMode", "1"}, {"subSupplyType", "Supply"}, {"transactionType", "Regular"},
                       {"vehicleType", "Regular"}, {"transporterDocNo", ""}, {"transporterDocDate", "2026-04-21"},
                       {"dispatchFrom", "12 MG Road, Bengaluru 560001"}, {"shippingTo", "4 Park Street, Mysuru 570001"}};
}

QString encoded(const QString& n) { return QString::fromLatin1(QUrl::toPercentEncoding(n)); }

} // namespace

class TestEwayBills : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();
    void rowRules();
    void targetOpensThePicker();
    void issuesThenGenerate();
    void cancelMarksOnlyTheSnapshot();
    void connectSteps();
    void pictures_data();
    void pictures();

private:
    std::unique_ptr<EWayBillsDashboard> openScreen(const QString& target = {}, QSize size = QSize(1280, 800));
    void save(const QString& number, const QString& companyAddress = QStringLiteral("12 MG Road, Bengaluru 560001"),
              const QString& hsn = QStringLiteral("7318"));
    void connectGsp();
    void generate(const QString& number);

    FakeGsp m_gsp;
    TestService m_svc;
    std::unique_ptr<ApiClient> m_api;
    Account m_account;
    std::unique_ptr<SignedInSession> m_session;
};

void TestEwayBills::initTestCase()
{
    applyInterfaceResources(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    m_svc.config().gspBaseUrlCleartax = QStringLiteral("https://sandbox.gsp.example/ewb");
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
}

// A fresh account for each test: its own invoices and GSP connection.
void TestEwayBills::init()
{
    static int n = 0;
    m_svc.forgetRateLimits();
    m_account = registerAccount(*m_api, QStringLiteral("eway-%1").arg(++n));
    QVERIFY2(m_account.ok(), qPrintable(m_account.error));
    m_session = std::make_unique<SignedInSession>(m_svc.baseUrl(), m_account.token);
    QVERIFY(m_session->waitSignedIn());
}

void TestEwayBills::cleanup() { m_session.reset(); }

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

void TestEwayBills::connectGsp()
{
    const QJsonObject form{{"provider", "cleartax"}, {"baseUrl", m_gsp.baseUrl()}, {"generatePath", FakeGsp::path()},
                           {"gstin", "29ABCDE1234F1ZW"}, {"username", "shop_api"}, {"password", "Gsp#Secret-9d1"}};
    QCOMPARE(m_api->post(QStringLiteral("/api/eway-bills/gsp/connect"), form, m_account.token).status, 200);
}

void TestEwayBills::generate(const QString& number)
{
    const Reply r = m_api->post(QStringLiteral("/api/eway-bills/%1/generate").arg(encoded(number)), details(QStringLiteral("KA01AB1234")), m_account.token);
    QVERIFY2(r.status == 200, qPrintable(r.describe()));
}

// A record without e-way details, the status texts and tones, the search and the eligible bills.
void TestEwayBills::rowRules()
{
    const QJsonObject bare = eway::ewayRow(QJsonObject{{"invoiceNumber", "INV-1"}, {"total", 118}, {"payload", QJsonObject{}}}, "ZEROZAD TRADERS");
    QCOMPARE(bare.value("status").toString(), QStringLiteral("not-created"));
    QCOMPARE(bare.value("transportMode").toString(), QStringLiteral("1"));
    QCOMPARE(bare.value("customer").toString(), QStringLiteral("Walk-in customer"));
    QCOMPARE(eway::statusText("not-created"), QStringLiteral("not created"));
    QCOMPARE(eway::statusTone("submitted"), int(Pill::Tone::Success));
    QCOMPARE(eway::statusTone("expired"), int(Pill::Tone::Danger));
    QCOMPARE(eway::transportModeName("3"), QStringLiteral("Air"));
    QCOMPARE(eway::transportModeName("9"), QStringLiteral("9"));
    QCOMPARE(eway::transportModeName(""), QStringLiteral("Road"));

    QJsonObject generated = bare;
    generated.insert("invoiceNumber", "INV-2");
    generated.insert("status", "generated");
    generated.insert("vehicleNumber", "KA01AB1234");
    QJsonObject cancelled = bare;
    cancelled.insert("invoiceNumber", "INV-3");
    cancelled.insert("status", "cancelled");
    const QJsonArray rows{bare, generated, cancelled};
    QCOMPARE(eway::filterRows(rows, "all", " ka01 "), QList<int>{1});
    QCOMPARE(eway::filterRows(rows, "not-created", ""), QList<int>{0});
    QCOMPARE(eway::eligibleRows(rows, ""), QList<int>{0});
    QCOMPARE(eway::eligibleRows(rows, "118"), QList<int>{0});
    QCOMPARE(eway::sumAmounts(rows, {0, 1}), 236.0);

    // Goods skip lines without a name or description; the unit falls back to "NOS".
    const QJsonObject payload{{"items", QJsonArray{QJsonObject{{"productName", " "}, {"hsnSac", "1"}},
                                                   QJsonObject{{"description", " Bolts "}, {"quantity", 3}, {"rate", 2.5}}}}};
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
    auto screen = openScreen(QStringLiteral(" INV-2 "));
    QVERIFY(screen);
    QTRY_VERIFY(screen->picker()->isOpen());
    QCOMPARE(screen->picker()->selected(), QStringLiteral("INV-2"));
    QCOMPARE(screen->picker()->listed(), QStringList{"INV-1"});
    QVERIFY(screen->picker()->generateButton()->isEnabled());
    QCOMPARE(screen->filter(), QStringLiteral("all"));
    QCOMPARE(screen->connectionPill()->text(), QStringLiteral("GSP Connected"));
    QCOMPARE(screen->gspMessage(), QStringLiteral("Connected to cleartax for 29ABCDE1234F1ZW"));

    screen->picker()->requestClose();
    screen->setFilter("generated");
    screen->searchField()->setText("zzz");
    screen->load();
    QTRY_VERIFY(!screen->isLoading());
    QTest::qWait(50);
    QVERIFY(!screen->picker()->isOpen()); // handled already

    screen->setTargetInvoiceNumber("INV-1");
    QTRY_VERIFY(screen->picker()->isOpen());
    QCOMPARE(screen->picker()->selected(), QStringLiteral("INV-1"));
    QCOMPARE(screen->searchField()->text(), QString());

    // "Create E-Way Bill" keeps an eligible selection, and the picker's search narrows the list.
    screen->picker()->requestClose();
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
    QCOMPARE(form->dispatchFrom()->currentText(), QStringLiteral("Select address"));
    QCOMPARE(form->transporterDocDate()->date(), QDate::fromString(todayIso(), Qt::ISODate));
    QCOMPARE(form->documentDate()->text(), QStringLiteral("20/04/2026"));

    const int before = m_gsp.calls();
    form->createButton()->click();
    QTRY_COMPARE(m_gsp.calls(), before + 1);
    QTRY_VERIFY(!screen->isBusy());
    QVERIFY2(screen->errorText().contains("GSP refused"), qPrintable(screen->errorText()));
    QVERIFY(form->isOpen());

    form->dispatchFrom()->setCurrentIndex(1);
    form->vehicleNumber()->setText("KA01AB1234");
    form->distance()->setText("85");
    QCOMPARE(form->issues(), QStringList{"HSN Code is missing for few items."});
    QCOMPARE(form->values().value("distanceKm").toInt(), 85);
    form->createButton()->click();
    QTRY_VERIFY(!form->isOpen());
    QTRY_COMPARE(screen->rows().first().toObject().value("status").toString(), QStringLiteral("generated"));
    const QJsonObject row = screen->rows().first().toObject();
    QVERIFY(!row.value("ewayNumber").toString().isEmpty());
    QCOMPARE(row.value("vehicleNumber").toString(), QStringLiteral("KA01AB1234"));
    QCOMPARE(m_gsp.lastCall().body.value("vehicleNo").toString(), QStringLiteral("KA01AB1234"));
    QCOMPARE(screen->tabs().at(2)->text(), QStringLiteral("Generated 1"));
}

// Cancelling asks first and says the portal must be told too; only the stored status changes.
void TestEwayBills::cancelMarksOnlyTheSnapshot()
{
    connectGsp();
    save("INV-9");
    generate("INV-9");
    auto screen = openScreen();
    QVERIFY(screen);
    QTRY_COMPARE(screen->rows().size(), 1);
    screen->askCancel(0);
    QPointer<ConfirmDialog> dialog = screen->findChild<ConfirmDialog*>();
    QVERIFY(dialog);
    QVERIFY(dialog->question().startsWith("Cancel E-way bill for invoice INV-9?"));
    QVERIFY(dialog->question().contains("within 24 hours"));
    dialog->noButton()->click();
    QTRY_VERIFY(!dialog);
    screen->askCancel(0);
    dialog = screen->findChild<ConfirmDialog*>();
    dialog->yesButton()->click();
    QTRY_COMPARE(screen->rows().first().toObject().value("status").toString(), QStringLiteral("cancelled"));
    const QJsonObject stored = m_api->get("/api/invoices/INV-9", m_account.token).object().value("invoice").toObject().value("payload").toObject();
    QCOMPARE(stored.value("ewayBill").toObject().value("status").toString(), QStringLiteral("cancelled"));
    QVERIFY(!stored.value("ewayBill").toObject().value("number").toString().isEmpty());
    QCOMPARE(stored.value("items").toArray().size(), 2);
    QCOMPARE(screen->table()->actionRect(0, "cancel"), QRect());
    QVERIFY(!screen->table()->actionRect(0, "send").isEmpty());
}

// Step 1 needs its three fields; step 2 its login; the service's refusal stays on step 2; success
// goes to step 3 and turns the pill green. Reopening a connected GSP starts at step 3.
void TestEwayBills::connectSteps()
{
    auto screen = openScreen();
    QVERIFY(screen);
    QTRY_VERIFY(screen->connectButton()->isEnabled());
    QCOMPARE(screen->connectionPill()->text(), QStringLiteral("GSP Not Connected"));
    QCOMPARE(screen->connectionPill()->backgroundColor(), QColor("#fff1f1"));
    QVERIFY(screen->gspMessage().startsWith("GSP setup incomplete: baseUrl, generatePath"));
    screen->connectButton()->click();
    GspConnectDialog* d = screen->connectDialog();
    QVERIFY(d->isOpen());
    QCOMPARE(d->step(), 1);
    QCOMPARE(d->baseUrlField()->text(), QStringLiteral("https://sandbox.gsp.example/ewb")); // the service's setting
    d->gstinField()->setText("29ABCDE1234F1ZW");
    d->proceedButton()->click();
    QCOMPARE(d->step(), 1);
    QCOMPARE(d->message(), QStringLiteral("Enter GSP base URL, generate path, and GSTIN."));
    QCOMPARE(screen->gspMessage(), d->message());
    d->baseUrlField()->setText(m_gsp.baseUrl());
    d->pathField()->setText(FakeGsp::path());
    d->proceedButton()->click();
    QCOMPARE(d->step(), 2);
    QCOMPARE(d->stepMarks().first()->text(), QStringLiteral("✓"));
    d->usernameField()->setText("shop_api");
    d->connectButton()->click();
    QCOMPARE(d->message(), QStringLiteral("Enter GSP username and password."));
    d->passwordField()->setText("Gsp#Secret-9d1");
    QCOMPARE(d->passwordField()->echoMode(), QLineEdit::Password);
    d->passwordToggle()->click();
    QCOMPARE(d->passwordField()->echoMode(), QLineEdit::Normal);
    QCOMPARE(d->passwordToggle()->text(), QStringLiteral("Hide"));

    d->backButton()->click();
    d->gstinField()->setText("29ABCDE1234");
    d->proceedButton()->click();
    d->connectButton()->click();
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
    QCOMPARE(d->message(), QStringLiteral("E-way Bill GSP connected."));
    QCOMPARE(d->connectedText()->text(), QStringLiteral("cleartax is configured for 29ABCDE1234F1ZW."));
    QCOMPARE(screen->connectionPill()->text(), QStringLiteral("GSP Connected"));
    d->doneButton()->click();
    QVERIFY(!d->isOpen());
    screen->connectButton()->click();
    QCOMPARE(d->step(), 3);
    QCOMPARE(screen->gspMessage(), QString());
}

void TestEwayBills::pictures_data()
{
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
    m_gsp.setValidUpto(QDateTime::currentDateTime().addDays(-2).toString("dd/MM/yyyy hh:mm:ss AP"));
    generate("INV-2026-043");
    m_gsp.setValidUpto(QDateTime::currentDateTime().addDays(1).toString("dd/MM/yyyy hh:mm:ss AP"));
    save("INV-2026-044");
    generate("INV-2026-044");
    QJsonObject doc = m_api->get("/api/invoices/INV-2026-044", m_account.token).object().value("invoice").toObject().value("payload").toObject();
    QCOMPARE(m_api->put("/api/invoices/INV-2026-044", {{"payload", eway::cancelledSnapshot(doc)}}, m_account.token).status, 200);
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
    scroll->verticalScrollBar()->setValue(scroll->verticalScrollBar()->maximum());
    QVERIFY(!grabToPng(screen.get(), "eway-form-goods-" + size).isEmpty());
    screen->form()->requestClose();
    screen->connectButton()->click();
    QTest::qWait(50);
    QVERIFY(!grabToPng(screen.get(), "eway-connect-step3-" + size).isEmpty());
    screen->connectDialog()->requestClose();
    // A fresh account shows the first steps.
    m_session.reset();
    init();
    screen = openScreen({}, window);
    QTRY_VERIFY(screen->connectButton()->isEnabled());
    screen->connectButton()->click();
    screen->connectDialog()->gstinField()->setText("29ABCDE1234F1ZW");
    screen->connectDialog()->pathField()->setText("/ewaybill/generate");
    QVERIFY(!grabToPng(screen.get(), "eway-connect-step1-" + size).isEmpty());
    screen->connectDialog()->proceedButton()->click();
    screen->connectDialog()->connectButton()->click();
    QVERIFY(!grabToPng(screen.get(), "eway-connect-step2-" + size).isEmpty());
}

QTEST_MAIN(TestEwayBills)
#include "tst_eway_bills.moc"
