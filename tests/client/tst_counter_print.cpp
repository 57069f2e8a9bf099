// Counter printing against the real service: the Printing settings page keeps its choices per user;
// with "Print without asking" a barcode bill scanned and saved with Enter goes to the configured
// printer (a PDF file here) on its kind's paper without a dialog, and a reprint says "DUPLICATE";
// without it, "Print" opens the dialog, and a cancelled dialog counts no print.
#include "billing/DocumentPrint.h"
#include "billing/DocumentPrintSettings.h"
#include "billing/EditorBarcode.h"
#include "billing/InvoiceEditor.h"
#include "billing/InvoiceGateway.h"
#include "billing/InvoiceStore.h"
#include "common/Branding.h"
#include "common/FormLayout.h"
#include "common/RecordTable.h"
#include "sales/SalesDashboard.h"
#include "settings/PrintingPage.h"
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/PdfReadBack.h"
#include "support/Screens.h"
#include "support/SignedInSession.h"
#include "support/TestService.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace qv;
using namespace qv::test;

namespace {

// Waits for row 0 to grow past 30 pixels, whichever row is asked for, because the button's
// rectangle is useful only once the rows have their final height. On a timeout it returns the null
// point. The point is in the coordinates of the table view's viewport, which is where the callers
// send their click.
QPoint moreButton(SalesDashboard* screen, int row)
{
    if (!QTest::qWaitFor([&] { return screen->table()->view()->rowHeight(0) > 30; }))
        return {};
    return screen->table()->actionRect(row, QStringLiteral("more")).center();
}

// The page's width and height in millimetres.
QSizeF pageSizeMm(const QString& pdf)
{
    // pdfinfo prints a box as left, bottom, right, top in points. The first two numbers are
    // matched but not captured, so the captures are the width and height for a page whose box
    // starts at 0 0.
    const auto m = QRegularExpression(QStringLiteral(R"(MediaBox:\s+[\d.]+\s+[\d.]+\s+([\d.]+)\s+([\d.]+))"))
                       .match(runTool(QStringLiteral("pdfinfo"), {QStringLiteral("-box"), pdf}));
    // Without a match the default QSizeF is -1 x -1, which fails the callers' size checks: |-1 -
    // 80| is 81, far over their 0.5 mm.
    return m.hasMatch() ? QSizeF(m.captured(1).toDouble() * kMmPerPt, m.captured(2).toDouble() * kMmPerPt) : QSizeF();
}

// The final "-" sends the text to standard output, and -layout keeps words printed on one line
// together, so a phrase such as "1 PCS x 160.00" can be searched for as a whole.
QString pdfText(const QString& pdf) { return runTool(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), pdf, QStringLiteral("-")}); }

} // namespace

// Each test runs between init() and cleanup(): it gets its own account, session and store, and the
// global print devices are swapped for hooks that write PDF files. The tests then drive the real
// screens and judge the outcome by those files, by the hooks' records and by the message on the
// screen.
class TestCounterPrint : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init();
    void cleanup();

    void settingsPage();
    void printWithoutAsking();
    void printThroughTheDialog();

private:
    std::unique_ptr<SalesDashboard> openScreen(const QString& key, const QString& type);
    void save(const QJsonObject& payload);
    // The configured printer writes job n to <dir>/job-n.pdf; the dialog answers `m_answer`.
    void captureJobs();

    // Holds both the redirected settings and the printed PDFs. As the first member it is destroyed
    // last, after the objects that may still use it.
    QTemporaryDir m_dir;
    TestService m_svc;
    std::unique_ptr<ApiClient> m_api;
    Account m_account;
    std::unique_ptr<SignedInSession> m_session;
    // The store is given a pointer to this gateway, so it is declared before m_store and outlives
    // it.
    ServiceInvoiceGateway m_gateway;
    std::unique_ptr<InvoiceStore> m_store;
    // A copy of the devices taken before the first captureJobs(); cleanup() puts it back.
    printing::PrintDevices m_realDevices;
    QStringList m_selected; // the printer name of each job
    QStringList m_jobs;     // the files written
    // Counts the calls of the dialog hook, cancelled ones included.
    int m_asked = 0;
    bool m_answer = true;
};

void TestCounterPrint::initTestCase()
{
    // The names and paths have to be set before the first default-constructed QSettings, which
    // takes its location from them. Where settings are files, both formats then land in the
    // temporary directory and not among the user's own.
    QCoreApplication::setOrganizationName(QStringLiteral("QuorvixTest"));
    QCoreApplication::setApplicationName(QStringLiteral("tst_counter_print"));
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, m_dir.path());
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, m_dir.path());
    applyInterfaceResources(*qobject_cast<QApplication*>(QCoreApplication::instance()));
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
    m_realDevices = printing::devices();
}

void TestCounterPrint::init()
{
    QSettings().clear();
    // Static, so the number goes on from test to test and gives the accounts counter1, counter2
    // and so on. With a fresh account, a test finds no bills left by an earlier one.
    static int n = 0;
    m_account = registerAccount(*m_api, QStringLiteral("counter%1").arg(++n));
    QVERIFY2(m_account.ok(), qPrintable(m_account.error));
    // The bill's header comes from this profile. printWithoutAsking() looks for the GSTIN on the
    // paper, and for the place of supply that its first two digits, 27, stand for.
    QCOMPARE(m_api->put(QStringLiteral("/api/company-profile"),
                        {{"companyName", "Annapurna Stores"}, {"gstin", "27AAPFU0939F1ZV"}, {"phone", "98220 11111"},
                         {"billingAddress", "Laxmi Road, Pune"}},
                        m_account.token).status, 200);
    // The barcode is the text the test types as a scan. The price of 160 is treated as including
    // the 5% tax, which the amounts checked on the printed bill depend on.
    QCOMPARE(m_api->post(QStringLiteral("/api/items"),
                         {{"productName", "Toor Dal 1 kg"}, {"sellingPrice", 160}, {"taxRate", 5}, {"hsnSac", "0713"},
                          {"primaryUnit", "PCS"}, {"barcode", "8906001234567"}, {"openingQuantity", 50}},
                         m_account.token).status, 201);
    m_session = std::make_unique<SignedInSession>(m_svc.baseUrl(), m_account.token);
    QVERIFY(m_session->waitSignedIn());
    m_store = std::make_unique<InvoiceStore>(&m_gateway);
    m_selected.clear();
    m_jobs.clear();
    m_asked = 0;
    m_answer = true;
    captureJobs();
}

void TestCounterPrint::cleanup()
{
    // The hooks capture `this`, so they must not stay in the global devices after the test. QtTest
    // runs cleanup() after a failed test too. The screens are locals of the tests, so they are
    // gone before the store and session they point to.
    printing::devices() = m_realDevices;
    m_store.reset();
    m_session.reset();
}

void TestCounterPrint::captureJobs()
{
    // Names the file after the running test and the job's number, for example
    // job-printWithoutAsking-1.pdf. A cancelled job leaves the list, so the next one gets the same
    // number again; removing the old file keeps a stale PDF from passing for a new print. The .pdf
    // suffix makes QPrinter write PDF.
    const auto toFile = [this](QPrinter& printer) {
        const QString file = m_dir.filePath(QStringLiteral("job-%1-%2.pdf").arg(QTest::currentTestFunction()).arg(m_jobs.size() + 1));
        QFile::remove(file);
        printer.setOutputFileName(file);
        m_jobs << file;
    };
    // Records the name and returns true whatever it is, so the configured printer need not be
    // installed on the test machine.
    printing::devices().select = [this, toFile](QPrinter& printer, const QString& name) {
        m_selected << name;
        toFile(printer);
        return true;
    };
    // Relies on the select hook having run first for the same job: removeLast() takes back the
    // entry made there and needs a list that is not empty.
    printing::devices().ask = [this](QWidget*, QPrinter& printer) {
        ++m_asked;
        if (!m_answer)
            m_jobs.removeLast(); // nothing goes to the file chosen before the dialog
        // printThroughTheDialog() reads this 2 back from the saved settings at its end.
        printer.setCopyCount(2);
        return m_answer;
    };
}

// The caller owns the screen and must destroy it before the session and store, to which it holds
// plain pointers. The result is null when the window is not exposed in time, so callers check it
// first.
std::unique_ptr<SalesDashboard> TestCounterPrint::openScreen(const QString& key, const QString& type)
{
    auto screen = std::make_unique<SalesDashboard>(ViewContext{m_session->auth(), m_store.get()});
    screen->setActiveScreen(key);
    screen->setDocumentType(type);
    screen->resize(1280, 800);
    screen->show();
    if (!QTest::qWaitForWindowExposed(screen.get()))
        return nullptr;
    return screen;
}

void TestCounterPrint::save(const QJsonObject& payload)
{
    // The number in the URL is taken from the document itself, so the two cannot differ. It is
    // appended unescaped and must not contain characters with a meaning in a URL, such as a slash.
    const QString number = payload.value("invoice").toObject().value("number").toString();
    const Reply reply = m_api->put(QStringLiteral("/api/invoices/") + number, QJsonObject{{"payload", payload}}, m_account.token);
    QVERIFY2(reply.status == 200, qPrintable(reply.describe()));
}

// The page shows and keeps each kind's paper, the printer and "Print without asking"; a printer
// no longer installed stays chosen and says so.
void TestCounterPrint::settingsPage()
{
    printing::PrintSettings before;
    before.printer = QStringLiteral("Counter TM-T82");
    before.save();
    {
        // The block destroys the page before the settings are loaded again, so the checks below
        // see what was stored and not what the page holds.
        PrintingPage page(ViewContext{m_session->auth(), m_store.get()});
        page.resize(1280, 800);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QCOMPARE(page.paperChoice("invoice")->currentText(), QStringLiteral("A4"));
        QCOMPARE(page.printerChoice()->currentText(), QStringLiteral("Counter TM-T82 (not available now)"));
        QVERIFY(!page.withoutAsking()->isChecked());
        QCOMPARE(page.paperChoice("barcode")->count(), 4);
        // findText() gives -1 for a missing entry, which would clear the choice; the check of the
        // stored paper would then fail.
        page.paperChoice("barcode")->setCurrentIndex(page.paperChoice("barcode")->findText(QStringLiteral("80 mm roll")));
        page.paperChoice("quotation")->setCurrentIndex(page.paperChoice("quotation")->findText(QStringLiteral("A5")));
        page.withoutAsking()->setChecked(true);
        page.saveButton()->click();
        QCOMPARE(page.successText(), QStringLiteral("Printing settings saved."));
        grabToPng(&page, QStringLiteral("settings-printing"));
    }
    const printing::PrintSettings after = printing::PrintSettings::load();
    QCOMPARE(after.paperFor("barcode"), Paper::Roll80);
    QCOMPARE(after.paperFor("quotation"), Paper::A5);
    // A kind not touched on the page keeps its A4.
    QCOMPARE(after.paperFor("receipt"), Paper::A4);
    // The stored name is the plain one, without the "(not available now)" that the page adds for
    // display.
    QCOMPARE(after.printer, QStringLiteral("Counter TM-T82"));
    QVERIFY(after.withoutAsking);

    PrintingPage again(ViewContext{m_session->auth(), m_store.get()});
    QCOMPARE(again.paperChoice("barcode")->currentText(), QStringLiteral("80 mm roll"));
    QVERIFY(again.withoutAsking()->isChecked());
}

// Scan, Enter on the empty field: the bill is saved and goes to the configured printer on an 80 mm
// roll with the dialog's last copies, no dialog. "Print" in the register prints it again as a
// DUPLICATE; "Print with dialog..." still asks.
void TestCounterPrint::printWithoutAsking()
{
    // Saved before the screen opens, so the bill is printed with these choices from the start.
    printing::PrintSettings settings;
    settings.papers.insert(QStringLiteral("barcode"), Paper::Roll80);
    settings.printer = QStringLiteral("Counter TM-T82");
    settings.withoutAsking = true;
    settings.copies = 2;
    settings.save();

    auto screen = openScreen("barcode", "barcode");
    QVERIFY(screen);
    QTRY_VERIFY(!screen->isLoading());
    screen->createButton()->click();
    InvoiceEditor* editor = screen->editor();
    QVERIFY(editor && editor->savePrintButton());
    // The printed bill is checked for the company's details, so the test waits for them before
    // going on.
    QTRY_VERIFY(editor->businessDetailsReady());
    editor->printButton()->click(); // nothing is stored yet
    QVERIFY(editor->saveMessage()->errorText().contains(QStringLiteral("not saved yet")));
    // A barcode scanner acts as a keyboard: it types the digits and ends with Return.
    QTest::keyClicks(editor->barcode()->field(), QStringLiteral("8906001234567"));
    QTest::keyClick(editor->barcode()->field(), Qt::Key_Return);
    QTRY_COMPARE(m_store->items().size(), 1);
    // The next Return means "save" only on an empty field, so the scan must have been taken and
    // cleared first.
    QTRY_VERIFY(editor->barcode()->field()->text().isEmpty());
    grabToPng(screen.get(), QStringLiteral("counter-print-barcode-editor"));
    QTest::keyClick(editor->barcode()->field(), Qt::Key_Return);

    // The job is listed as soon as the printer is selected, before its pages are written. The
    // success message is what shows that the file can be read.
    QTRY_COMPARE(m_jobs.size(), 1);
    QTRY_VERIFY(screen->successText().startsWith(QStringLiteral("Printed BINV-")));
    QCOMPARE(m_asked, 0);
    QCOMPARE(m_selected, QStringList{QStringLiteral("Counter TM-T82")});
    QTRY_COMPARE(screen->list().size(), 1);
    // The service's number is not known beforehand, so it is read from the register and then
    // looked for in the message and on the paper.
    const QString number = screen->list().row(0).value("billNumber").toString();
    QVERIFY(number.startsWith(QStringLiteral("BINV-")));
    QVERIFY(screen->successText().contains(number + QStringLiteral(" on ")));
    QVERIFY(screen->successText().endsWith(QStringLiteral("(80 mm roll).")));
    // The width alone is checked, since a roll has no fixed length. The 0.5 mm leaves room for
    // rounding to whole points: 80 mm is 226.77 points, and 227 points are 80.08 mm.
    const QSizeF size = pageSizeMm(m_jobs.first());
    QVERIFY2(qAbs(size.width() - 80) <= 0.5, qPrintable(QString::number(size.width())));
    const QString first = pdfText(m_jobs.first());
    // The price includes the tax: 160 / 1.05 = 152.38 taxable, leaving 7.62 of GST. Half of that,
    // 3.81, is the CGST at 2.5%.
    for (const QString& expected : {QStringLiteral("27AAPFU0939F1ZV"), number, QStringLiteral("Toor Dal 1 kg"),
                                    QStringLiteral("1 PCS x 160.00"), QStringLiteral("Place of Supply: 27-Maharashtra"), QStringLiteral("GST 5% incl."), QStringLiteral("152.38"),
                                    QStringLiteral("CGST 2.5%"), QStringLiteral("3.81")})
        QVERIFY2(first.contains(expected), qPrintable(expected + QStringLiteral("\n") + first));
    QVERIFY(!first.contains(QStringLiteral("DUPLICATE")));

    QTest::mouseClick(screen->table()->view()->viewport(), Qt::LeftButton, {}, moreButton(screen.get(), 0));
    // The separate dialog entry is shown because "Print" itself no longer asks;
    // printThroughTheDialog() expects it hidden.
    QVERIFY(screen->menuEntry("printDialog")->isVisible());
    screen->menuEntry("print")->click();
    QTRY_COMPARE(m_jobs.size(), 2);
    QTRY_VERIFY(screen->successText().startsWith(QStringLiteral("Printed %1 (duplicate)").arg(number)));
    QCOMPARE(m_asked, 0);
    const QString second = pdfText(m_jobs.last());
    QVERIFY2(second.contains(QStringLiteral("DUPLICATE")), qPrintable(second));
    QVERIFY(second.contains(QStringLiteral("Toor Dal 1 kg")));
    const PdfReadBack back = readPdf([&] {
        QFile f(m_jobs.last());
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }(), QStringLiteral("counter-print-duplicate-80mm"), 203);
    const PdfWord* mark = back.find(QStringLiteral("DUPLICATE"));
    const PdfWord* title = back.find(QStringLiteral("INVOICE"));
    // Positions grow down the page, so the mark has to start below the title's bottom edge, with
    // 0.2 allowed for touching boxes. The null checks come first because find() is used here as
    // possibly finding nothing.
    QVERIFY(mark && title && mark->top > title->bottom - 0.2);

    QTest::mouseClick(screen->table()->view()->viewport(), Qt::LeftButton, {}, moreButton(screen.get(), 0));
    screen->menuEntry("printDialog")->click();
    QTRY_COMPARE(m_asked, 1);
    QTRY_COMPARE(m_jobs.size(), 3);
    QTRY_VERIFY(screen->successText().startsWith(QStringLiteral("Printed %1 (duplicate)").arg(number)));
    // The dialog hook set 2 copies as well, so the stored number is unchanged.
    QCOMPARE(printing::PrintSettings::load().copies, 2);
}

// Without "Print without asking", "Print" asks first and prints on the kind's paper; a cancelled
// dialog prints and counts nothing, so the next print is still the original.
void TestCounterPrint::printThroughTheDialog()
{
    // init() cleared the settings, so "Print without asking" is at its default, off, as
    // settingsPage() confirms; only the invoice paper is chosen here.
    printing::PrintSettings settings;
    settings.papers.insert(QStringLiteral("invoice"), Paper::A5);
    settings.save();
    // Seller and buyer have GSTINs of different states, 27 and 29, so the tax is printed as IGST.
    // The total is 2 x 1000 = 2000 plus 5%, which is 2,100.00.
    save({{"documentType", "invoice"},
          {"company", QJsonObject{{"name", "Annapurna Stores"}, {"gstin", "27AAPFU0939F1ZV"}}},
          {"client", QJsonObject{{"name", "Asha Textiles"}, {"gstin", "29AAGCB7383J1Z4"}}},
          {"invoice", QJsonObject{{"number", "INV-0101"}, {"issueDate", "2026-12-20"}, {"status", "Sent"}}},
          {"items", QJsonArray{QJsonObject{{"productName", "Cotton saree"}, {"hsnSac", "5208"}, {"quantity", 2}, {"rate", 1000},
                                           {"taxRate", 5}}}}});
    auto screen = openScreen("sales", "invoice");
    QVERIFY(screen);
    QTRY_COMPARE(screen->list().size(), 1);

    m_answer = false;
    QTest::mouseClick(screen->table()->view()->viewport(), Qt::LeftButton, {}, moreButton(screen.get(), 0));
    QVERIFY(!screen->menuEntry("printDialog")->isVisible());
    screen->menuEntry("print")->click();
    QTRY_COMPARE(m_asked, 1);
    // Gives a job that wrongly went on after the cancelled dialog time to show up before the list
    // is checked.
    QTest::qWait(100);
    QVERIFY(m_jobs.isEmpty());
    // Cancelling is the user's choice and is not reported as an error.
    QCOMPARE(screen->errorText(), QString());

    m_answer = true;
    QTest::mouseClick(screen->table()->view()->viewport(), Qt::LeftButton, {}, moreButton(screen.get(), 0));
    screen->menuEntry("print")->click();
    QTRY_COMPARE(m_asked, 2);
    QTRY_COMPARE(m_jobs.size(), 1);
    // A counted print would have made this one read "Printed INV-0101 (duplicate)", so the words
    // right after the number show that the cancelled one was not counted.
    QTRY_VERIFY(screen->successText().startsWith(QStringLiteral("Printed INV-0101 on ")));
    const QSizeF size = pageSizeMm(m_jobs.first());
    // A5 upright is 148 x 210 mm. Unlike the roll, a sheet has a fixed height, so both sides are
    // checked.
    QVERIFY2(qAbs(size.width() - 148) <= 0.5 && qAbs(size.height() - 210) <= 0.5, qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
    const QString text = pdfText(m_jobs.first());
    for (const char* expected : {"27AAPFU0939F1ZV", "Cotton saree", "IGST", "2,100.00"})
        QVERIFY2(text.contains(QLatin1String(expected)), expected);
    QVERIFY(!text.contains(QStringLiteral("DUPLICATE")));
    // The dialog's copies are kept for prints without asking.
    QCOMPARE(printing::PrintSettings::load().copies, 2);
}

// The test class has Q_OBJECT in a .cpp file, so its moc output must be included after the class.
QTEST_MAIN(TestCounterPrint)
#include "tst_counter_print.moc"
