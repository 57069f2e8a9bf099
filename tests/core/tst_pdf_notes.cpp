// Credit notes name the invoice they adjust, their reason and the buyer's registration; bills of
// supply print no tax at all. Read back with poppler's pdftotext; pictures go to build/screens/.
#include "pdf/DocumentPaper.h"
#include "pdf/DocumentPdf.h"
#include "support/PdfReadBack.h"

#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace qv;

namespace {

// Parses a raw string into an object. Malformed text yields an empty object and no error, so a
// typo in a literal shows up only as missing words in the printed page.
QJsonObject json(const char* text) { return QJsonDocument::fromJson(text).object(); }

QJsonObject record(const QJsonObject& payload) { return {{"payload", payload}, {"billNumber", "X"}, {"date", "2026-04-12"}}; }

// Builds a one-line sale whose figures stay fixed: 2 x 1000 at 12% to a buyer registered in State
// 29. Tests vary only the seller, the document type and the invoice head, so a difference in print
// comes from those three.
QJsonObject saleTo(const QJsonObject& company, const QString& kind, const QJsonObject& invoice)
{
    return {{"documentType", kind},
            {"company", company},
            {"client", json(R"({"name":"Ravi Kumar","gstin":"29AAGCB7383J1Z4","address":"4 Brigade Road, Bengaluru"})")},
            {"invoice", invoice},
            {"payment", json(R"({"taxRate":12})")},
            {"items", QJsonArray{json(R"({"productName":"Kurta","hsnSac":"6204","quantity":2,"rate":1000,"taxRate":12})")}}};
}

// State 27 against the buyer's 29 makes the sale inter-State, so a taxed document shows IGST. It
// is kept as text and parsed at each use, which lets a test add a registrationType to its own
// copy.
const char* const kPune = R"({"name":"Pune Traders","gstin":"27AAPFU0939F1ZV","stateCode":"27","address":"12 FC Road, Pune"})";

QString allText(const test::PdfReadBack& back)
{
    QStringList pages;
    // Pages count from 1, so the loop includes back.pages itself.
    for (int p = 1; p <= back.pages; ++p)
        pages << back.pageText(p);
    return pages.join(QLatin1Char('\n'));
}

} // namespace

class TestPdfNotes : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void creditNote();
    void billOfSupply_data();
    void billOfSupply();
    void billOfSupplyOnARoll();
};

// 2 x 1000 gives 2,000.00 taxable, 12% IGST adds 240.00, and the words spell out the sum, 2,240.
// The payload carries a due date on purpose, so that its absence from the print can be checked.
void TestPdfNotes::creditNote()
{
    const QJsonObject payload = saleTo(json(kPune), QStringLiteral("credit-note"), json(R"({"number":"CN-2026-001","issueDate":"2026-04-12",
        "originalNumber":"INV-2026-001","originalDate":"2026-04-10","reason":"Sales return","placeOfSupply":"29","dueDate":"2026-04-26"})"));
    const test::PdfReadBack back = test::readPdf(renderDocumentPdf(record(payload), QString(), BankDetails{}), QStringLiteral("pdf-credit-note"), 100);
    QCOMPARE(back.pages, 1);
    for (const char* line :
         {"CREDIT NOTE", "Credit Note #:", "CN-2026-001", "Credit Note Date:", "Original Invoice #:", "INV-2026-001", "Original Invoice Date:", "2026-04-10",
          "Reason: Sales return", "Place of Supply: 29-Karnataka", "GSTIN: 29AAGCB7383J1Z4", "State: Karnataka (29)", "IGST 12%", "240.00",
          "Authorized Signatory", "Total amount (in words): INR Two Thousand Two Hundred Forty Rupees Only."})
        QVERIFY2(back.hasLine(QString::fromUtf8(line)), line);
    // The original's number and date stand under the note's own, in the cells of the invoice's place of supply and due date.
    const test::PdfWord* number = back.find(QStringLiteral("CN-2026-001"));
    const test::PdfWord* original = back.find(QStringLiteral("INV-2026-001"));
    // find gives a null pointer for a word that did not print, so both are checked before their
    // positions are read.
    QVERIFY(number && original);
    // Positions grow downwards: a top greater than the other word's bottom means a lower row, and
    // nearly equal left edges mean the same column.
    QVERIFY(original->top > number->bottom && qAbs(original->left - number->left) < 0.5);
    QVERIFY(!allText(back).contains(QStringLiteral("Due Date")));
    QVERIFY(!allText(back).contains(QStringLiteral("TAX INVOICE")));
}

// The declaration and sellerGstin columns vary separately: a composition seller has both, an
// unregistered one neither, and a regular dealer only the GSTIN.
void TestPdfNotes::billOfSupply_data()
{
    QTest::addColumn<QJsonObject>("payload");
    QTest::addColumn<QString>("title");
    QTest::addColumn<bool>("declaration");
    QTest::addColumn<bool>("sellerGstin");

    QJsonObject composition = json(kPune);
    composition.insert("registrationType", "Composition");
    QJsonObject unregistered = json(kPune);
    unregistered.insert("registrationType", "Unregistered");
    const QJsonObject head = json(R"({"number":"INV-2026-004","issueDate":"2026-04-12"})");
    QTest::newRow("composition invoice") << saleTo(composition, "invoice", head) << "BILL OF SUPPLY" << true << true;
    QTest::newRow("composition barcode bill") << saleTo(composition, "barcode", head) << "BILL OF SUPPLY" << true << true;
    QTest::newRow("unregistered business") << saleTo(unregistered, "invoice", head) << "BILL OF SUPPLY" << false << false;
    // A composition seller's credit note keeps its own title, yet must still carry the declaration
    // and leave out the tax heads.
    QTest::newRow("composition credit note") << saleTo(composition, "credit-note", json(R"({"number":"CN-2026-001","originalNumber":"INV-2026-004",
        "originalDate":"2026-04-12","reason":"Sales return"})"))
                                             << "CREDIT NOTE" << true << true;
    // A regular dealer's bill of exempt goods, printed as a bill of supply by choice.
    QJsonObject exempt = saleTo(json(kPune), "invoice", json(R"({"number":"INV-2026-005","billOfSupply":true})"));
    // insert replaces the whole items array, so the 12% line is gone and only the zero-rated one
    // remains.
    exempt.insert("items", QJsonArray{json(R"({"productName":"Fresh milk","hsnSac":"0401","quantity":4,"rate":27,"taxRate":0})")});
    QTest::newRow("exempt lines, chosen") << exempt << "BILL OF SUPPLY" << false << true;
}

void TestPdfNotes::billOfSupply()
{
    QFETCH(QJsonObject, payload);
    QFETCH(QString, title);
    QFETCH(bool, declaration);
    QFETCH(bool, sellerGstin);
    // The row's tag goes into the picture's name, for example
    // pdf-bill-of-supply-composition-invoice; with one shared name the rows would overwrite each
    // other's picture.
    const QString png = QStringLiteral("pdf-bill-of-supply-") + QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('-'));
    const test::PdfReadBack back = test::readPdf(renderDocumentPdf(record(payload), QString(), BankDetails{}), png, 100);
    const QString text = allText(back);
    QVERIFY2(back.hasLine(title), qPrintable(text));
    for (const char* absent : {"TAX INVOICE", "CGST", "SGST", "IGST", "Taxable Value", "Tax Amount", "Central Tax", "Reverse Charge"})
        QVERIFY2(!text.contains(QLatin1String(absent)), absent);
    // Comparing with the expected flag also fails when the declaration prints for a seller who
    // should not make it.
    QCOMPARE(back.hasLine(QStringLiteral("composition taxable person, not eligible to collect tax on supplies")), declaration);
    // The unregistered row still has a gstin in its company data, so false here shows that the
    // registration type holds it back.
    QCOMPARE(back.hasLine(QStringLiteral("GSTIN: 27AAPFU0939F1ZV")), sellerGstin);
    QVERIFY(back.hasLine(QStringLiteral("GSTIN: 29AAGCB7383J1Z4"))); // the buyer's, when registered
    QVERIFY(back.hasLine(QStringLiteral("Amount Payable:")));
}

// A counter's barcode bill on an 80 mm roll: the same title, declaration and GSTIN, no tax lines.
void TestPdfNotes::billOfSupplyOnARoll()
{
    QJsonObject composition = json(kPune);
    composition.insert("registrationType", "Composition");
    const QJsonObject payload = saleTo(composition, "barcode", json(R"({"number":"BINV-2026-004","issueDate":"2026-04-12"})"));
    const test::PdfReadBack back =
        test::readPdf(renderDocumentPdf(record(payload), QString(), BankDetails{}, Paper::Roll80), QStringLiteral("pdf-bill-of-supply-roll"), 150);
    const QString text = allText(back);
    QVERIFY2(back.hasLine(QStringLiteral("BILL OF SUPPLY")), qPrintable(text));
    // Only the start of the declaration is looked for, so a line break after these words on the
    // narrow roll does no harm.
    QVERIFY(text.contains(QStringLiteral("composition taxable person")));
    QVERIFY(back.hasLine(QStringLiteral("GSTIN: 27AAPFU0939F1ZV")));
    for (const char* absent : {"TAX INVOICE", "CGST", "SGST", "IGST"})
        QVERIFY2(!text.contains(QLatin1String(absent)), absent);
}

QTEST_MAIN(TestPdfNotes)
#include "tst_pdf_notes.moc"
