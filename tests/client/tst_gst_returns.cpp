// The GST Returns screen against the real service holding the sample month: the figures, the checks
// (a row asks for its document's register, which opens it), the section tables, Export JSON (the
// golden file without what the service adds), Export Excel opened by LibreOffice when it is
// installed, the accountant's pack; the purchase drawer's GST details reaching the service. Saves
// pictures with problems and without.
#include "billing/InvoiceGateway.h"
#include "billing/InvoiceStore.h"
#include "common/Branding.h"
#include "common/MetricCard.h"
#include "common/RecordTable.h"
#include "gst/Returns.h"
#include "purchases/PurchaseForm.h"
#include "purchases/PurchaseLines.h"
#include "purchases/PurchaseTaxFields.h"
#include "service/PurchasesApi.h"
#include "service/Request.h"
#include "returns/GstReturnsDashboard.h"
#include "returns/ReturnsRules.h"
#include "returns/Workbook.h"
#include "sales/RegisterOverlays.h"
#include "sales/SalesDashboard.h"
#include "shell/ScreenRegistry.h"
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/Golden.h"
#include "support/ReturnsMonth.h"
#include "support/Screens.h"
#include "support/SignedInSession.h"
#include "support/TestService.h"

#include <QApplication>
#include <QComboBox>
#include <QCheckBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <unzip.h>

#include <memory>

using namespace qv;
using namespace qv::test;

namespace {

// The entries of a zip archive by name.
QMap<QString, QByteArray> unzipAll(const QString& path)
{
    // An archive that cannot be opened gives an empty map, so callers fail on the entries they
    // look for. The map also sorts by name, which accountantPack() relies on when it compares the
    // key list.
    QMap<QString, QByteArray> out;
    unzFile zip = unzOpen64(QFile::encodeName(path).constData());
    if (!zip)
        return out;
    for (int r = unzGoToFirstFile(zip); r == UNZ_OK; r = unzGoToNextFile(zip)) {
        char name[512];
        unz_file_info64 info{};
        unzGetCurrentFileInfo64(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0);
        // The buffer is sized from the entry's uncompressed length before reading, so one read
        // call can take the whole entry.
        QByteArray bytes(qsizetype(info.uncompressed_size), '\0');
        if (unzOpenCurrentFile(zip) == UNZ_OK) {
            unzReadCurrentFile(zip, bytes.data(), unsigned(bytes.size()));
            unzCloseCurrentFile(zip);
        }
        out.insert(QString::fromUtf8(name), bytes);
    }
    unzClose(zip);
    return out;
}

// Reads the display text, which is what the user sees in the table, not the record behind it.
QString cell(RecordTable* table, int row, int column)
{
    return table->model()->data(table->model()->index(row, column)).toString();
}

} // namespace

// One service and two accounts are set up once and shared by the tests, while each test opens its
// own screen through openScreen(). Tests that change an account on the service must put it back or
// use a fresh one, because later tests sign in to the same accounts.
class TestGstReturns : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void cleanup();

    void rules();
    void figuresChecksAndSections();
    void problemRowsOpenTheirDocuments();
    void exportJson();
    void workbookOpensInLibreOffice();
    void accountantPack();
    void purchaseDrawerSendsTheGstDetails();
    void pictures();

private:
    // Returns null when sign-in, showing or loading fails, since QVERIFY cannot be used in a
    // function that returns a value. Callers must check the pointer before using it.
    std::unique_ptr<GstReturnsDashboard> openScreen(const Account& account, QSize size = QSize(1280, 800));
    QString chooseInto(GstReturnsDashboard& screen, const QString& name);

    // Declared first and so destroyed last, after the API client and the session that were given
    // its address.
    TestService m_svc;
    std::unique_ptr<ApiClient> m_api;
    Account m_shop;  // the sample month
    Account m_clean; // the sample month's good bills only
    // Replaced by each openScreen() call and dropped by cleanup(), so there is one signed-in
    // session at a time.
    std::unique_ptr<SignedInSession> m_session;
    QTemporaryDir m_dir;
};

void TestGstReturns::initTestCase()
{
    // The cast holds because QTEST_MAIN creates a QApplication before this runs.
    applyInterfaceResources(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
    m_shop = registerAccount(*m_api, QStringLiteral("returns-shop"));
    m_clean = registerAccount(*m_api, QStringLiteral("returns-clean"));
    QVERIFY2(m_shop.ok() && m_clean.ok(), qPrintable(m_shop.error + m_clean.error));
    // saveSampleMonth() reports failure as text, and an empty string means the whole month was
    // stored.
    const QString error = saveSampleMonth(*m_api, m_shop);
    QVERIFY2(error.isEmpty(), qPrintable(error));

    // The clean account gets its month entry by entry, so that the ones causing problems can be
    // left out. Its company profile goes in first, as the documents and purchases that follow
    // belong to that company.
    const QJsonObject month = sampleMonth();
    QCOMPARE(m_api->put(QStringLiteral("/api/company-profile"), month.value(QLatin1String("profile")).toObject(), m_clean.token).status, 200);
    for (const QJsonValue& d : month.value(QLatin1String("documents")).toArray()) {
        const QString number = d.toObject().value(QLatin1String("number")).toString();
        if (number == QLatin1String("INV-2025-007") || number == QLatin1String("INV-2025-008"))
            continue; // the two bills with problems
        QCOMPARE(m_api->put(QStringLiteral("/api/invoices/") + number, QJsonObject{{QStringLiteral("payload"), d.toObject().value(QLatin1String("payload"))}},
                            m_clean.token)
                     .status,
                 200);
    }
    // A full GSTIN has 15 characters. Purchases with a missing or shorter one are skipped, because
    // such a purchase is what makes the third row in the problems table of the other account.
    for (const QJsonValue& p : month.value(QLatin1String("purchases")).toArray())
        if (p.toObject().value(QLatin1String("supplierGstin")).toString().size() == 15)
            QCOMPARE(m_api->post(QStringLiteral("/api/purchases"), p.toObject(), m_clean.token).status, 201);
}

// Runs after the test function has returned, when its local screens are already destroyed, so the
// session outlives the screens still open at the end of a test.
void TestGstReturns::cleanup() { m_session.reset(); }

std::unique_ptr<GstReturnsDashboard> TestGstReturns::openScreen(const Account& account, QSize size)
{
    // The new session is built first, then the assignment destroys the one before it.
    m_session = std::make_unique<SignedInSession>(m_svc.baseUrl(), account.token);
    if (!m_session->waitSignedIn())
        return nullptr;
    auto screen = std::make_unique<GstReturnsDashboard>(m_session->auth());
    screen->setActiveScreen(QStringLiteral("gst-returns"));
    screen->resize(size);
    screen->show();
    if (!QTest::qWaitForWindowExposed(screen.get()))
        return nullptr;
    screen->setPeriod(QStringLiteral("2025-05"));
    // Both returns must have arrived: a load that ended without figures does not count as ready.
    // The wait gives up after the default five seconds of qWaitFor().
    if (!QTest::qWaitFor([&] { return !screen->isLoading() && !screen->gstr1().isEmpty() && !screen->gstr3b().isEmpty(); }))
        return nullptr;
    return screen;
}

QString TestGstReturns::chooseInto(GstReturnsDashboard& screen, const QString& name)
{
    const QString path = m_dir.filePath(name);
    // Stands in for the save dialog. The path is captured by value because the screen keeps the
    // function after this one returns. A proposal outside Downloads gets an empty path, as if the
    // user had cancelled, and the caller then finds no file. The proposed file name itself is not
    // compared.
    screen.setSaveChooser([path](QWidget*, const QString& proposed, const QString&) {
        // The file the portal expects, proposed in the Downloads folder.
        return proposed.startsWith(QStandardPaths::writableLocation(QStandardPaths::DownloadLocation)) ? path : QString();
    });
    return path;
}

void TestGstReturns::rules()
{
    // Choices run backwards from the given day, starting with the period it falls in: June, May,
    // April for 10 June 2025, so index 1 is May. Quarters follow the calendar year, not the Indian
    // financial year, which makes April to June Q2.
    const QList<returns::PeriodChoice> months = returns::monthChoices(QDate(2025, 6, 10), 3);
    QCOMPARE(months.size(), 3);
    QCOMPARE(months[1].key, QStringLiteral("2025-05"));
    QCOMPARE(months[1].label, QStringLiteral("May 2025"));
    const QList<returns::PeriodChoice> quarters = returns::quarterChoices(QDate(2025, 6, 10), 2);
    QCOMPARE(quarters[0].key, QStringLiteral("2025-Q2"));
    QCOMPARE(quarters[1].key, QStringLiteral("2025-Q1"));
    QCOMPARE(returns::registerScreenFor(QStringLiteral("invoice")), QStringLiteral("sales"));
    QCOMPARE(returns::registerScreenFor(QStringLiteral("barcode")), QStringLiteral("barcode"));
    QCOMPARE(returns::registerScreenFor(QStringLiteral("credit-note")), QStringLiteral("credit-notes"));
    QCOMPARE(workbook::columnName(0), QStringLiteral("A"));
    // Column 25 is the last with a single letter, so 25 and 26 test the step to two letters.
    QCOMPARE(workbook::columnName(25), QStringLiteral("Z"));
    QCOMPARE(workbook::columnName(26), QStringLiteral("AA"));
}

void TestGstReturns::figuresChecksAndSections()
{
    auto screen = openScreen(m_shop);
    QVERIFY(screen);
    QVERIFY2(screen->messageText().isEmpty(), qPrintable(screen->messageText()));
    QCOMPARE(screen->cards()[0]->value(), QStringLiteral("₹2,10,680.00"));
    // The sum is 720 + 2 × 860 = 2,440, shown like the other amounts with Indian digit grouping.
    QCOMPARE(screen->cards()[1]->value(), QStringLiteral("₹2,440.00")); // IGST 720, CGST and SGST 810 + 50 each
    QCOMPARE(screen->cards()[2]->value(), QStringLiteral("3"));
    QCOMPARE(screen->cards()[2]->tone(), MetricCard::Tone::Red);
    RecordTable* problems = screen->problemsTable();
    // The order matters beyond this test: problemRowsOpenTheirDocuments() opens rows 0 and 2 by
    // number, expecting an invoice and a purchase there.
    QCOMPARE(problems->model()->rowCount(), 3);
    QCOMPARE(cell(problems, 0, 0), QStringLiteral("INV-2025-007"));
    QCOMPARE(cell(problems, 1, 0), QStringLiteral("INV-2025-008"));
    QCOMPARE(cell(problems, 2, 0), QStringLiteral("Purchase · Local Hardware"));
    QCOMPARE(screen->summaryTable()->model()->rowCount(), 10);
    QCOMPARE(screen->gstr3bTable()->model()->rowCount(), 10);

    // The B2B section by default, then B2C large: one invoice to Tamil Nadu.
    QCOMPARE(screen->sectionTable()->model()->rowCount(), 4);
    // Tabs are found by their label, so renaming one would leave the section unchanged and fail
    // the comparison after the loop.
    for (QPushButton* tab : screen->sectionTabs())
        if (tab->text() == QLatin1String("B2CL"))
            tab->click();
    QCOMPARE(screen->section(), QStringLiteral("b2cl"));
    QCOMPARE(screen->sectionTable()->model()->rowCount(), 1);
    QCOMPARE(cell(screen->sectionTable(), 0, 0), QStringLiteral("INV-2025-003"));
    QCOMPARE(cell(screen->sectionTable(), 0, 3), QStringLiteral("33-Tamil Nadu"));
    for (QPushButton* tab : screen->sectionTabs())
        if (tab->text() == QLatin1String("EXP"))
            tab->click();
    QCOMPARE(screen->sectionTable()->model()->rowCount(), 3); // per export and rate

    // Another month: nothing, and nothing to export until it has answered.
    screen->setPeriod(QStringLiteral("2025-06"));
    // Checked before the event loop runs again, so no answer for June can have arrived yet and the
    // button must have been disabled by setPeriod() itself.
    QVERIFY(!screen->exportJsonButton()->isEnabled());
    // A month without documents still gives a filled gstr1() object with zero figures, so an empty
    // object means that the answer is still outstanding.
    QTRY_VERIFY(!screen->isLoading() && !screen->gstr1().isEmpty());
    QCOMPARE(screen->cards()[0]->value(), QStringLiteral("₹0.00"));
    QCOMPARE(screen->sectionTable()->model()->rowCount(), 0);
    QVERIFY(screen->exportJsonButton()->isEnabled());

    screen->frequencyChoice()->setCurrentIndex(1);
    // setCurrentIndex() does not emit activated(), which Qt keeps for choices made by the user, so
    // the test emits it to act as one.
    Q_EMIT screen->frequencyChoice()->activated(1);
    QVERIFY(screen->quarterly());
    screen->setPeriod(QStringLiteral("2025-Q2"));
    QTRY_VERIFY(!screen->isLoading() && !screen->gstr1().isEmpty());
    // A quarter is named by its last month, here June as 06 followed by 2025. The total below
    // equals the one for May because the quarter's other months add nothing.
    QCOMPARE(screen->gstr1().value(QLatin1String("fp")).toString(), QStringLiteral("062025"));
    QCOMPARE(screen->periodChoice()->currentText(), QStringLiteral("Apr–Jun 2025"));
    QCOMPARE(screen->cards()[0]->value(), QStringLiteral("₹2,10,680.00"));
}

// A document's row asks for its register with its number; a purchase's for the purchases; the
// register then opens the document in its editor.
void TestGstReturns::problemRowsOpenTheirDocuments()
{
    auto screen = openScreen(m_shop);
    QVERIFY(screen);
    // The signal carries the target screen first and a JSON object second, which holds the number
    // of the document to open.
    QSignalSpy navigate(screen.get(), &ScreenView::navigate);
    screen->openProblem(0);
    QCOMPARE(navigate.size(), 1);
    QCOMPARE(navigate[0][0].toString(), QStringLiteral("sales"));
    QCOMPARE(navigate[0][1].toJsonObject().value(QLatin1String("invoiceNumber")).toString(), QStringLiteral("INV-2025-007"));
    screen->openProblem(2);
    QCOMPARE(navigate[1][0].toString(), QStringLiteral("purchases"));

    // The register asked for it opens that document in its editor.
    ServiceInvoiceGateway gateway;
    // The store works through the gateway pointer, so the gateway is declared first and destroyed
    // last.
    InvoiceStore store(&gateway);
    std::unique_ptr<ScreenView> sales(screens::createView(QStringLiteral("sales"), QStringLiteral("INV-2025-007"), ViewContext(m_session->auth(), &store), nullptr));
    // The trailing underscore is needed because `register` is a reserved word in C++.
    auto* register_ = qobject_cast<SalesDashboard*>(sales.get());
    QVERIFY(register_);
    sales->resize(1280, 800);
    sales->show();
    QTRY_VERIFY(register_->drawer() && register_->drawer()->isOpen());
    // An open drawer alone does not show which document it holds, so the store is asked for the
    // number it has loaded.
    QCOMPARE(store.snapshot().value(QLatin1String("invoice")).toObject().value(QLatin1String("number")).toString(), QStringLiteral("INV-2025-007"));
    // The view goes while the store and session it was given still exist; the session is dropped a
    // few lines below.
    sales.reset();

    // An account without the sales menu is told so instead.
    saveMenus(m_svc, m_clean, {QStringLiteral("reports")});
    m_session.reset();
    auto limited = openScreen(m_clean);
    QVERIFY(limited);
    // The limit is replaced as soon as the screen is up, so a failing check below cannot leave it
    // on the account that pictures() signs in to later.
    saveMenus(m_svc, m_clean, {});
    QSignalSpy nowhere(limited.get(), &ScreenView::navigate);
    // This account has no problem rows of its own, so one is put in by hand. Its type `invoice`
    // leads to the sales register, as rules() shows, which this user may not open.
    limited->problemsTable()->setRecords(QJsonArray{QJsonObject{{"number", "INV-2025-001"}, {"documentType", "invoice"}}});
    limited->openProblem(0);
    QCOMPARE(nowhere.size(), 0);
    QVERIFY(limited->messageText().contains(QLatin1String("cannot open Invoices")));
}

void TestGstReturns::exportJson()
{
    auto screen = openScreen(m_shop);
    QVERIFY(screen);
    const QString path = chooseInto(*screen, QStringLiteral("GSTR1_29ABCDE1234F1ZW_052025.json"));
    screen->exportJsonButton()->click();
    // The file is read right after the click, so the JSON export has to finish within the click
    // handler.
    QFile file(path);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QJsonObject saved = QJsonDocument::fromJson(file.readAll()).object();
    // The golden file goes through portalFile() before comparing, because it holds the full answer
    // of the service. An empty difference means that the two match, otherwise the text goes into
    // the failure message.
    const QString diff = jsonDifference(gst::returns::portalFile(fixtureObject(QStringLiteral("returns/gstr1.json"))), saved);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    QVERIFY(!saved.contains(QLatin1String("problems")));
    // Problems warn but do not block: the file has been written and the message still asks for the
    // three to be fixed.
    QVERIFY2(screen->messageText().contains(QLatin1String("Fix the 3 problem(s)")), qPrintable(screen->messageText()));
}

// Every sheet converted to CSV by LibreOffice, with the expected rows.
void TestGstReturns::workbookOpensInLibreOffice()
{
    auto screen = openScreen(m_shop);
    QVERIFY(screen);
    const QString path = chooseInto(*screen, QStringLiteral("GSTR1_29ABCDE1234F1ZW_052025.xlsx"));
    screen->exportExcelButton()->click();
    QVERIFY(QFile::exists(path));
    // These checks need nothing but the zip reader, so the workbook's structure is tested even
    // where the rest is skipped.
    const QMap<QString, QByteArray> parts = unzipAll(path);
    QVERIFY(parts.contains(QStringLiteral("xl/workbook.xml")));
    QVERIFY(parts.value(QStringLiteral("xl/workbook.xml")).contains("name=\"hsn(b2c)\""));

    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty())
        QSKIP("soffice (LibreOffice) is not installed: apt-get install libreoffice-calc");
    QTemporaryDir out;
    QTemporaryDir profile; // a LibreOffice profile of the test's own
    QProcess convert;
    // The -1 that ends the CSV options asks for all sheets, each in a file named after the
    // workbook and the sheet, which is the name the lambda below puts together. The separate
    // profile keeps the run apart from a LibreOffice that is already open.
    convert.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + profile.path(), QStringLiteral("--headless"), QStringLiteral("--convert-to"),
                            QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"), QStringLiteral("--outdir"),
                            out.path(), path});
    QVERIFY(convert.waitForFinished(120000));
    QCOMPARE(convert.exitCode(), 0);
    // A sheet that was not written gives an empty list, so the size check after the call fails.
    // Skipping empty parts drops the piece after the last line break, which would otherwise count
    // as a row.
    const auto sheet = [&](const QString& name) {
        QFile f(QDir(out.path()).filePath(QStringLiteral("GSTR1_29ABCDE1234F1ZW_052025-%1.csv").arg(name)));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts) : QStringList();
    };
    const QStringList b2b = sheet(QStringLiteral("b2b,sez,de"));
    QCOMPARE(b2b.size(), 4 + 4); // title, summary labels and figures, headings; four rows (invoice and rate)
    QVERIFY2(b2b[3].startsWith(QLatin1String("GSTIN/UIN of Recipient,Receiver Name,Invoice Number")), qPrintable(b2b[3]));
    // The 5640 is the value of the whole invoice, while 2000 is just the part taxed at 5%, which
    // comes to 2100 with its tax. An invoice with several rates therefore repeats its value on
    // several rows.
    QVERIFY2(b2b[4].startsWith(QLatin1String("27AAACP5678L1ZU,,INV-2025-002,08-May-2025,5640,27-Maharashtra,N,,Regular B2B,,5,2000,0")), qPrintable(b2b[4]));
    const QStringList b2cl = sheet(QStringLiteral("b2cl"));
    QCOMPARE(b2cl.size(), 5);
    // Here one rate covers the whole invoice: 150000 × 1.18 = 177000.
    QVERIFY2(b2cl[4].startsWith(QLatin1String("INV-2025-003,10-May-2025,177000,33-Tamil Nadu,,18,150000,0")), qPrintable(b2cl[4]));
    const QStringList b2cs = sheet(QStringLiteral("b2cs"));
    QCOMPARE(b2cs.size(), 6);
    QVERIFY2(b2cs[5].startsWith(QLatin1String("OE,29-Karnataka,,18,980,0")), qPrintable(b2cs[5]));
    QCOMPARE(sheet(QStringLiteral("cdnr")).size(), 5);
    QCOMPARE(sheet(QStringLiteral("cdnur")).size(), 5);
    const QStringList exp = sheet(QStringLiteral("exp"));
    QCOMPARE(exp.size(), 4 + 3); // per export and rate
    // Looked up by content, so the order of the rows does not matter, but the whole line must
    // match. The figures agree as 35000 × 1.18 = 41300.
    QVERIFY2(exp.contains(QStringLiteral("WPAY,INV-2025-009,26-May-2025,41300,INNSA1,4403921,27-May-2025,18,35000,0")), qPrintable(exp.join(QLatin1Char('|'))));
    const QStringList hsn = sheet(QStringLiteral("hsn(b2b)"));
    QCOMPARE(hsn.size(), 4 + 5);
    // Tax of 18% on 2000 is 360, split evenly into 180 and 180 for a sale within the state, which
    // gives the total of 2360.
    QVERIFY2(hsn.contains(QStringLiteral("3209,Paint,LTR-LITRES,8,2360,18,2000,0,180,180,0")), qPrintable(hsn.join(QLatin1Char('|'))));
    const QStringList docs = sheet(QStringLiteral("docs"));
    QCOMPARE(docs.size(), 6);
    QCOMPARE(docs[4], QStringLiteral("Invoices for outward supply,INV-2025-001,INV-2025-010,10,1"));
}

void TestGstReturns::accountantPack()
{
    auto screen = openScreen(m_shop);
    QVERIFY(screen);
    const QString path = chooseInto(*screen, QStringLiteral("GST_Returns_29ABCDE1234F1ZW_052025.zip"));
    screen->packButton()->click();
    // Unlike the JSON and Excel exports, the pack is waited for, as it need not be there when the
    // click returns.
    QTRY_VERIFY(QFile::exists(path));
    const QMap<QString, QByteArray> entries = unzipAll(path);
    // The list must be in sorted order to equal the map's keys: `R` sorts before `_`, so the GSTR
    // files precede the GST_ ones. Comparing whole lists also catches an extra entry.
    QCOMPARE(entries.keys(), (QStringList{"GSTR1_29ABCDE1234F1ZW_052025.json", "GSTR1_29ABCDE1234F1ZW_052025.xlsx", "GSTR3B_29ABCDE1234F1ZW_052025.json",
                                          "GST_Returns_Summary_052025.pdf", "Sales_Register_2025-05.csv"}));
    const QString diff = jsonDifference(gst::returns::portalFile(fixtureObject(QStringLiteral("returns/gstr3b.json"))),
                                        QJsonDocument::fromJson(entries.value(QStringLiteral("GSTR3B_29ABCDE1234F1ZW_052025.json"))).object());
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    QVERIFY(entries.value(QStringLiteral("GST_Returns_Summary_052025.pdf")).startsWith("%PDF"));
    // Splitting keeps empty parts, so a count of 14 also means that no line break follows the last
    // row.
    const QStringList csv = QString::fromUtf8(entries.value(QStringLiteral("Sales_Register_2025-05.csv"))).split(QStringLiteral("\r\n"));
    QCOMPARE(csv.size(), 14); // the heading and thirteen documents: no quotation
    QVERIFY2(csv[0].startsWith(QLatin1String("Date,Number,Kind,Customer,GSTIN,Place of supply,Taxable value,CGST,SGST/UTGST,IGST,Tax,Total,Status")),
             qPrintable(csv[0]));
    // Credit notes count against sales, so all amounts are negative: −500 − 45 − 45 = −590.
    QVERIFY2(csv.contains(QStringLiteral("2025-05-20,CN-2025-001,Credit Note,Sharma Traders,29AAACS1234K1ZD,29-Karnataka,-500,-45,-45,0,-90,-590,Sent")),
             qPrintable(csv.join(QLatin1Char('|'))));
    QFile pdf(QStringLiteral(QUORVIX_SCREENS_DIR "/gst-returns-summary.pdf")); // to look at
    // Opening for writing does not create folders, so the screens folder has to exist already.
    QVERIFY(pdf.open(QIODevice::WriteOnly));
    pdf.write(entries.value(QStringLiteral("GST_Returns_Summary_052025.pdf")));
}

// The drawer's GST details and line rates go to the service, which totals the bill with its tax.
void TestGstReturns::purchaseDrawerSendsTheGstDetails()
{
    PurchaseForm form;
    // The GSTIN is given in lowercase on purpose: its first two digits select the state, and the
    // body checked below must carry it in capitals.
    form.taxFields()->fillFromVendor(customers::Party::fromJson({{"gstin", "27aaacm2222b1z8"}}));
    QCOMPARE(form.taxFields()->stateChoice()->currentData().toString(), QStringLiteral("27"));
    form.taxFields()->billNumberField()->setText(QStringLiteral(" MP-79 "));
    form.taxFields()->billDateField()->setDate(QDate(2025, 5, 9));
    // The price includes tax, so 10 × 236 = 2,360 splits into 2,000 taxable and 360 tax at 18%.
    // The second line has no rate, which leaves nothing to include and keeps its box disabled.
    form.lines()->addLine(QJsonValue(), QStringLiteral("Paint"), 10, 236, 18, true);
    form.lines()->addLine(QJsonValue(), QStringLiteral("Brush"), 5, 40);
    QCOMPARE(form.lines()->rateChoice(0)->currentText(), QStringLiteral("18%"));
    QVERIFY(!form.lines()->inclusiveBox(1)->isEnabled());
    QCOMPARE(form.total(), 2560.0); // 2,360 with its tax and 200 without any
    purchases::Purchase typed = form.purchase();
    typed.supplierName = QStringLiteral("Mumbai Paints");
    // The body as the client sends it.
    const QJsonObject body = QJsonDocument::fromJson(api::JsonBody::pick(typed.body(), purchases::bodyFields()).text()).object();
    QCOMPARE(body.value(QLatin1String("supplierGstin")).toString(), QStringLiteral("27AAACM2222B1Z8"));
    QCOMPARE(body.value(QLatin1String("billNumber")).toString(), QStringLiteral("MP-79"));
    QCOMPARE(body.value(QLatin1String("billDate")).toString(), QStringLiteral("2025-05-09"));
    // A line without a rate leaves the key out instead of sending a zero.
    QVERIFY(!body[QStringLiteral("items")][1].toObject().contains(QLatin1String("taxRate")));

    // A fresh account is used so that its profile and purchase do not change the figures of the
    // shared ones.
    QV_ACCOUNT(me, *m_api, "returns-drawer");
    // The buyer's state has to be saved before the purchase. With the buyer in 29 and the supplier
    // in 27 the bill crosses states, so the whole 360 is expected as IGST.
    QCOMPARE(m_api->put(QStringLiteral("/api/company-profile"), {{"companyName", "Me"}, {"stateCode", "29"}}, me.token).status, 200);
    const Reply r = m_api->post(QStringLiteral("/api/purchases"), body, me.token);
    QCOMPARE(r.status, 201);
    const QJsonObject saved = r.object().value(QLatin1String("purchase")).toObject();
    QCOMPARE(saved.value(QLatin1String("total")).toDouble(), form.total());
    QCOMPARE(saved[QStringLiteral("payload")][QStringLiteral("igst")].toDouble(), 360.0);

    // Read back into the drawer for an edit, the details and rates come with it.
    PurchaseForm edit;
    // The form is filled from the service's answer, not from the body sent, so the test covers the
    // full round trip. Index 0 of the rate choice stands for no rate.
    edit.fill(purchases::Purchase::fromJson(saved));
    QCOMPARE(edit.taxFields()->gstinField()->text(), QStringLiteral("27AAACM2222B1Z8"));
    QCOMPARE(edit.taxFields()->billDateField()->date(), QDate(2025, 5, 9));
    QCOMPARE(edit.lines()->rateChoice(0)->currentText(), QStringLiteral("18%"));
    QVERIFY(edit.lines()->inclusiveBox(0)->isChecked());
    QCOMPARE(edit.lines()->rateChoice(1)->currentIndex(), 0);
    QCOMPARE(edit.total(), 2560.0);
}

void TestGstReturns::pictures()
{
    auto screen = openScreen(m_shop);
    QVERIFY(screen);
    // Gives the window time to finish layout and painting before the picture is taken; the waits
    // after each resize do the same.
    QTest::qWait(100);
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("gst-returns-problems-1280x800")).isEmpty());
    screen->resize(1280, 2200);
    QTest::qWait(150);
    QVERIFY(!grabToPng(screen.get(), QStringLiteral("gst-returns-problems-whole")).isEmpty());
    // The first screen is destroyed before the session it was built with, and both are gone before
    // the other account signs in.
    screen.reset();
    m_session.reset();

    auto clean = openScreen(m_clean, QSize(1280, 2000));
    QVERIFY(clean);
    QCOMPARE(clean->cards()[2]->value(), QStringLiteral("0"));
    for (QPushButton* tab : clean->sectionTabs())
        if (tab->text() == QLatin1String("HSN B2C"))
            tab->click();
    QTest::qWait(150);
    QVERIFY(!grabToPng(clean.get(), QStringLiteral("gst-returns-clean-whole")).isEmpty());
    // The smallest size the main window normally allows, to see the layout at its tightest.
    clean->resize(1024, 640);
    QTest::qWait(150);
    QVERIFY(!grabToPng(clean.get(), QStringLiteral("gst-returns-clean-1024x640")).isEmpty());
}

QTEST_MAIN(TestGstReturns)
#include "tst_gst_returns.moc"
