// The table of document kinds and what its readers make of it: the PDF's texts and layout, the
// lookup of a key, and the rows every reader relies on being whole.
#include "pdf/DocumentLayout.h"
#include "rules/DocumentKinds.h"
#include "rules/Numbering.h"

#include <QSet>
#include <QTest>

using namespace qv;
using namespace qv::billing;

// facts and pdfTexts check chosen keys against literal values, while everyRowWhole walks the table
// itself. A new kind is therefore covered by the last one at once, but its own facts and texts
// need new rows.
class TestDocumentKinds : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void facts_data();
    void facts();
    void pdfTexts_data();
    void pdfTexts();
    void everyRowWhole();
};

void TestDocumentKinds::facts_data()
{
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("label");
    QTest::addColumn<bool>("taxed");
    QTest::addColumn<bool>("movesStock");
    QTest::addColumn<int>("saleSign");
    QTest::addColumn<bool>("eway");

    // In the saleSign column 1 adds to sales, -1 subtracts and 0 leaves them alone. It is
    // independent of the other columns: a quotation is taxed yet counts as no sale, and a debit
    // note counts as one without moving stock.
    QTest::newRow("invoice") << "invoice" << "Invoice" << true << true << 1 << true;
    QTest::newRow("quotation: not a sale") << "quotation" << "Quotation" << true << false << 0 << false;
    QTest::newRow("receipt") << "receipt" << "Receipt" << false << true << 1 << false;
    QTest::newRow("kacha") << "kacha" << "Kachaa Bill" << false << true << 1 << false;
    QTest::newRow("barcode") << "barcode" << "Barcode Invoice" << true << true << 1 << true;
    QTest::newRow("credit note: a sale that subtracts") << "credit-note"
                                                        << "Credit Note" << true << true << -1 << false;
    QTest::newRow("debit note: adds, moves no stock") << "debit-note"
                                                      << "Debit Note" << true << false << 1 << false;
    // Blanks around a key are ignored but letter case is not: " kacha " finds its row, while
    // "Quotation" below matches nothing and reads as the invoice.
    QTest::newRow("blanks around a key") << " kacha " << "Kachaa Bill" << false << true << 1 << false;
    QTest::newRow("unknown is the invoice") << "estimate" << "Invoice" << true << true << 1 << true;
    QTest::newRow("a key differs by case") << "Quotation" << "Invoice" << true << true << 1 << true;
    QTest::newRow("none is the invoice") << QString() << "Invoice" << true << true << 1 << true;
}

void TestDocumentKinds::facts()
{
    QFETCH(QString, key);
    QFETCH(QString, label);
    QFETCH(bool, taxed);
    QFETCH(bool, movesStock);
    QFETCH(int, saleSign);
    QFETCH(bool, eway);
    const DocumentKind& kind = documentKind(key);
    QCOMPARE(kind.label, label);
    QCOMPARE(kind.taxed, taxed);
    // Takes the raw key and not the row, so it must treat blanks and unknown keys just as the
    // lookup does: " kacha " is untaxed, "estimate" is taxed.
    QCOMPARE(isUntaxedKind(key), !taxed);
    QCOMPARE(kind.movesStock, movesStock);
    QCOMPARE(kind.saleSign, saleSign);
    QCOMPARE(kind.ewayEligible, eway);
}

void TestDocumentKinds::pdfTexts_data()
{
    QTest::addColumn<QString>("documentType");
    QTest::addColumn<bool>("taxLayout");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("numberLabel");
    QTest::addColumn<QString>("lowerLabel");
    QTest::addColumn<QString>("lowerValue");

    QTest::newRow("invoice: place of supply") << "invoice" << true << "TAX INVOICE" << "Invoice #:" << "Place of Supply:" << "Kolkata";
    QTest::newRow("barcode prints as an invoice") << "barcode" << true << "TAX INVOICE" << "Invoice #:" << "Place of Supply:" << "Kolkata";
    QTest::newRow("quotation") << "quotation" << true << "QUOTATION" << "Quotation #:" << "Place of Supply:" << "Kolkata";
    // The simple layouts print a fixed text in the lower field, so the address passed in
    // pdfTexts() has no effect on it.
    QTest::newRow("receipt: simple, fixed value") << "receipt" << false << "RECEIPT" << "Receipt #:" << "Payment For:" << "Receipt";
    QTest::newRow("kacha: simple, fixed value") << "kacha" << false << "KACHAA BILL" << "Bill #:" << "Bill Type:" << "Kachaa Bill";
    QTest::newRow("credit note: the original invoice below") << "credit-note" << true << "CREDIT NOTE"
                                                             << "Credit Note #:"
                                                             << "Original Invoice #:"
                                                             << "Kolkata";
    QTest::newRow("debit note") << "debit-note" << true << "DEBIT NOTE"
                                << "Debit Note #:"
                                << "Original Invoice #:"
                                << "Kolkata";
    // The layout follows the kind the rest of the program reads, so totals and layout agree.
    QTest::newRow("kacha with blanks") << " kacha " << false << "KACHAA BILL" << "Bill #:" << "Bill Type:" << "Kachaa Bill";
    QTest::newRow("unknown") << "estimate" << true << "TAX INVOICE" << "Invoice #:" << "Place of Supply:" << "Kolkata";
}

void TestDocumentKinds::pdfTexts()
{
    QFETCH(QString, documentType);
    QFETCH(bool, taxLayout);
    QFETCH(QString, title);
    QFETCH(QString, numberLabel);
    QFETCH(QString, lowerLabel);
    QFETCH(QString, lowerValue);
    // The "Kolkata" of the invoice, barcode and quotation rows is taken from the end of this
    // address.
    const pdf::DocumentTexts t = pdf::documentTexts(documentType, QStringLiteral("12 Park St, Kolkata"));
    QCOMPARE(t.taxLayout, taxLayout);
    // Compares with the table as well as with the literal, so a kind whose tax flag changes cannot
    // keep its old layout unnoticed.
    QCOMPARE(t.taxLayout, documentKind(documentType).taxed);
    QCOMPARE(t.title, title);
    QCOMPARE(t.numberLabel, numberLabel);
    QCOMPARE(t.lowerLabel, lowerLabel);
    QCOMPARE(t.lowerValue, lowerValue);
    // The caption and date label are checked only for being present; their wording is free to
    // change without touching the rows.
    QVERIFY(!t.caption.isEmpty() && !t.dateLabel.isEmpty());
    // An empty address prints a dash, so the field after "Place of Supply:" is not left blank.
    QCOMPARE(pdf::documentTexts(QStringLiteral("invoice"), QString()).lowerValue, QStringLiteral("-"));
}

// A row with a blank text would print or show an empty label somewhere; two rows with one key or
// prefix would number or file documents of one kind as the other.
void TestDocumentKinds::everyRowWhole()
{
    const QList<DocumentKind>& kinds = documentKinds();
    // Pins the invoice as the head of the table, and first() needs at least one row. Put new kinds
    // after it.
    QCOMPARE(kinds.first().key, QStringLiteral("invoice"));
    QSet<QString> keys;
    QSet<QString> prefixes;
    for (const DocumentKind& k : kinds) {
        // Both sets are checked before this row is added to them; the other way round, each row
        // would collide with itself.
        QVERIFY2(!keys.contains(k.key), qPrintable(k.key));
        QVERIFY2(!prefixes.contains(k.prefix), qPrintable(k.prefix));
        keys.insert(k.key);
        prefixes.insert(k.prefix);
        // Compares addresses, not contents: looking up a key must return that very row of the
        // table. A lookup that handed out a copy, or stopped at another row, would fail here.
        QCOMPARE(&documentKind(k.key), &k);
        // A text made only of blanks counts as empty because of trimmed(). The failure message
        // gives the key of the row, not which of its texts is blank.
        for (const QString& text : {k.key, k.prefix, k.label, k.editorName, k.listTitle, k.plural, k.numberColumn, k.linesTitle,
                                    k.pdf.title, k.pdf.caption, k.pdf.numberLabel, k.pdf.dateLabel, k.pdf.lowerLabel})
            QVERIFY2(!text.trimmed().isEmpty(), qPrintable(k.key));
        // The first number must be the prefix followed by a dash, so a prefix of "ABC" needs a
        // number starting with "ABC-". Changing one means changing the other.
        QVERIFY2(k.firstNumber.startsWith(k.prefix + QLatin1Char('-')), qPrintable(k.firstNumber));
        // Within these bounds the sign can be multiplied into a total without scaling it.
        QVERIFY(k.saleSign >= -1 && k.saleSign <= 1);
        // A note must name a document that takes notes, and such a document is no note itself.
        QVERIFY2(!(k.refersToOriginal && k.takesNotes), qPrintable(k.key));
    }
}

// Creates no application object, so tests added here cannot rely on an event loop, fonts or
// widgets.
QTEST_APPLESS_MAIN(TestDocumentKinds)
#include "tst_document_kinds.moc"
