// GST returns from books: the sample month against its golden files (the service test holds the
// same files), the sections adding up to the documents' own figures, the checks, periods, document
// series, notes to unregistered buyers and unit codes.
#include "gst/Engine.h"
#include "gst/Returns.h"
#include "gst/ReturnsSheets.h"
#include "support/Golden.h"

#include <QJsonArray>
#include <QTest>

using namespace qv::gst;
using namespace qv::gst::returns;

namespace {

// Reads a string one level down. A missing group or key gives an empty string, so a bill without a
// status simply compares unequal to "Cancelled".
QString text(const QJsonObject& o, const char* group, const char* key) { return o.value(QLatin1String(group)).toObject().value(QLatin1String(key)).toString(); }

// The books the sample month's fixture describes, as the service would read them back.
Books sampleBooks()
{
    const QJsonObject fixture = qv::test::fixtureObject(QStringLiteral("returns/month.json"));
    const QJsonObject profile = fixture.value(QLatin1String("profile")).toObject();
    Books books;
    books.seller = {profile.value(QLatin1String("gstin")).toString(), profile.value(QLatin1String("stateCode")).toString(), false};
    // parsePeriod() returns an optional that is dereferenced unchecked, so the fixture must hold a
    // valid period.
    books.period = *parsePeriod(fixture.value(QLatin1String("period")).toString());
    for (const QJsonValue& v : fixture.value(QLatin1String("documents")).toArray()) {
        const QJsonObject payload = v.toObject().value(QLatin1String("payload")).toObject();
        // The last member is "invoice" for notes and quotations as well. What a document really is
        // stands in the payload's documentType, which the tests below read.
        const Document doc{v.toObject().value(QLatin1String("number")).toString(), QDate::fromString(text(payload, "invoice", "issueDate"), Qt::ISODate),
                           payload, QStringLiteral("invoice")};
        books.documents << doc;
        // Documents are also filed by number, because a credit or debit note names its invoice by
        // number and that invoice has to be found.
        books.originals.insert(doc.number, doc);
    }
    for (const QJsonValue& v : fixture.value(QLatin1String("customers")).toArray())
        books.partyGstins.insert(v.toObject().value(QLatin1String("fullName")).toString().toCaseFolded(), v.toObject().value(QLatin1String("gstin")).toString());
    qint64 id = 0;
    for (const QJsonValue& v : fixture.value(QLatin1String("purchases")).toArray()) {
        QJsonObject payload = v.toObject();
        // The fixture's purchases are given the seller's own State as place of supply, which makes
        // them supplies within the State.
        payload.insert(QStringLiteral("placeOfSupply"), books.seller.state);
        // Ids are handed out in the order of the fixture, starting at 1.
        books.purchases << Purchase{++id, payload.value(QLatin1String("supplierName")).toString(),
                                    QDate::fromString(payload.value(QLatin1String("billDate")).toString(), Qt::ISODate), payload};
    }
    return books;
}

// Builds a bill from the seller's State 29, with status "Sent" and a document rate of 18%. The
// date stands both in the payload and in the Document; change both together, and keep them inside
// the month that booksOf() uses.
Document invoice(const QString& number, const QJsonObject& client, const QJsonArray& items, const QJsonObject& invoiceExtra = {},
                 const QString& kind = QStringLiteral("invoice"))
{
    QJsonObject inv{{QStringLiteral("number"), number}, {QStringLiteral("issueDate"), QStringLiteral("2025-05-10")}, {QStringLiteral("status"), QStringLiteral("Sent")}};
    // The extras go in last and insert() replaces an existing key, so a test can turn "Sent" into
    // "Cancelled" or add fields such as originalNumber.
    for (auto it = invoiceExtra.begin(); it != invoiceExtra.end(); ++it)
        inv.insert(it.key(), it.value());
    return Document{number, QDate(2025, 5, 10),
                    QJsonObject{{QStringLiteral("company"), QJsonObject{{QStringLiteral("stateCode"), QStringLiteral("29")}}},
                                {QStringLiteral("documentType"), kind},
                                {QStringLiteral("client"), client},
                                {QStringLiteral("invoice"), inv},
                                {QStringLiteral("payment"), QJsonObject{{QStringLiteral("taxRate"), 18}}},
                                {QStringLiteral("items"), items}},
                    QStringLiteral("invoice")};
}

// The tax rate is written on the line, so it decides there and the document's 18% does not. The
// default of 18 makes a line of 100 worth 118.
QJsonObject item(const QString& hsn, double quantity, double rate, const QJsonValue& taxRate = 18)
{
    return {{QStringLiteral("productName"), QStringLiteral("Goods")}, {QStringLiteral("hsnSac"), hsn}, {QStringLiteral("unit"), QStringLiteral("PCS")},
            {QStringLiteral("quantity"), quantity}, {QStringLiteral("rate"), rate}, {QStringLiteral("taxRate"), taxRate}};
}

// The GSTIN starts with 29, the seller's State, so sales to this buyer are within the State.
const QJsonObject kRegistered{{QStringLiteral("name"), QStringLiteral("Sharma Traders")}, {QStringLiteral("gstin"), QStringLiteral("29AAACS1234K1ZD")}};
// With neither GSTIN nor State there is nothing to place this buyer elsewhere, so the sales count
// as local and unregistered.
const QJsonObject kWalkIn{{QStringLiteral("name"), QStringLiteral("Walk-in")}};

Books booksOf(const QList<Document>& documents)
{
    Books books;
    // The third member is the turnover flag: false means the business is below five crore, where
    // shorter HSN codes are accepted. checks() switches it on per row.
    books.seller = {QStringLiteral("29ABCDE1234F1ZW"), QStringLiteral("29"), false};
    books.period = *parsePeriod(QStringLiteral("2025-05"));
    books.documents = documents;
    // The documents of the period are also the invoices that notes may refer to. A note whose
    // invoice isn't passed in is therefore reported as pointing nowhere.
    for (const Document& d : documents)
        books.originals.insert(d.number, d);
    return books;
}

// Keeps the order of the answer, which matters because checks() looks at the first problem.
QStringList problemTexts(const QJsonObject& answer)
{
    QStringList out;
    for (const QJsonValue& v : answer.value(QLatin1String("problems")).toArray())
        out << v.toObject().value(QLatin1String("problem")).toString();
    return out;
}

// Adds rupees as doubles, and a row without the key adds 0. Callers multiply by 100 and round, so
// that binary fractions don't upset a comparison in paise.
double sumOf(const QJsonArray& rows, const char* key)
{
    double s = 0;
    for (const QJsonValue& v : rows)
        s += v.toObject().value(QLatin1String(key)).toDouble();
    return s;
}

} // namespace

// Lets QTest carry a Document in a data column and QFETCH take it out again. The macro has to
// stand outside the namespaces and before the first use of the type as a column.
Q_DECLARE_METATYPE(qv::gst::returns::Document)

class GstReturnsTest : public QObject {
    Q_OBJECT

private slots:
    void sampleMonthMatchesGoldenFiles();
    void sectionsAddUpToTheDocuments();
    void checks_data();
    void checks();
    void periods_data();
    void periods();
    void documentSeries();
    void notesToUnregisteredBuyers();
    void unitCodes_data();
    void unitCodes();
};

void GstReturnsTest::sampleMonthMatchesGoldenFiles()
{
    const Books books = sampleBooks();
    const QJsonObject g1 = gstr1(books);
    // compareGolden() returns a description of the differences, and an empty string means a match.
    // QVERIFY2 prints that description on failure.
    QString diff = qv::test::compareGolden(QStringLiteral("returns/gstr1.json"), g1);
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // GSTR-3B is built from the same books and the GSTR-1 already at hand, so both returns are
    // tested against one set of figures.
    diff = qv::test::compareGolden(QStringLiteral("returns/gstr3b.json"), gstr3b(books, g1));
    QVERIFY2(diff.isEmpty(), qPrintable(diff));
    // The name is put together from the seller's GSTIN and the period as month and year: 052025
    // for May 2025.
    QCOMPARE(gstr1FileName(g1), QStringLiteral("GSTR1_29ABCDE1234F1ZW_052025.json"));
    const QJsonObject file = portalFile(g1);
    // The answer of gstr1() carries extra keys for the user's eyes. The file for upload must lose
    // "problems" and "summary" but keep sections such as "b2b".
    QVERIFY(!file.contains(QLatin1String("problems")) && !file.contains(QLatin1String("summary")) && file.contains(QLatin1String("b2b")));
}

// Σ txval and tax over the sections (notes signed) equal what the engine gives the month's sales;
// GSTR-3B 3.1(a) and (c) hold the same figures; the workbook's sheets hold the same rows.
void GstReturnsTest::sectionsAddUpToTheDocuments()
{
    const Books books = sampleBooks();
    // The expected totals come straight from compute(), document by document and in paise, and so
    // don't depend on how the return sorts documents into sections.
    qint64 taxable = 0, tax = 0;
    for (const Document& d : books.documents) {
        const QString kind = d.payload.value(QLatin1String("documentType")).toString();
        // Quotations and untaxed "kacha" papers are no supplies to report, and a cancelled bill
        // has no value.
        if (kind == QLatin1String("quotation") || kind == QLatin1String("kacha") || text(d.payload, "invoice", "status") == QLatin1String("Cancelled"))
            continue;
        // A credit note takes back part of a sale, so it is subtracted. Debit notes add, like
        // invoices.
        const int sign = kind == QLatin1String(kCreditNote) ? -1 : 1;
        const DocumentFigures f = compute(d.payload);
        taxable += sign * f.taxable;
        tax += sign * f.tax;
    }
    const QJsonObject g1 = gstr1(books);
    const QJsonObject totals = g1.value(QLatin1String("totals")).toObject();
    QCOMPARE(totals.value(QLatin1String("taxable")).toDouble(), taxable / 100.0);
    QCOMPARE(totals.value(QLatin1String("tax")).toDouble(), tax / 100.0);
    const QJsonArray summary = g1.value(QLatin1String("summary")).toArray();
    // The HSN rows of the summary are left out, because they list the same supplies a second time
    // and would double the sum.
    double sections = 0;
    for (const QJsonValue& v : summary)
        if (!v.toObject().value(QLatin1String("section")).toString().startsWith(QLatin1String("hsn")))
            sections += v.toObject().value(QLatin1String("taxable")).toDouble();
    QCOMPARE(qRound64(sections * 100), taxable);
    // The HSN summary covers the same supplies (no line of the sample lacks a code).
    const QJsonObject hsn = g1.value(QLatin1String("hsn")).toObject();
    QCOMPARE(qRound64((sumOf(hsn.value(QLatin1String("hsn_b2b")).toArray(), "txval") + sumOf(hsn.value(QLatin1String("hsn_b2c")).toArray(), "txval")) * 100),
             taxable);

    const QJsonObject sup = gstr3b(books, g1).value(QLatin1String("sup_details")).toObject();
    const QJsonObject a = sup.value(QLatin1String("osup_det")).toObject();
    const QJsonObject zero = sup.value(QLatin1String("osup_zero")).toObject();
    // The taxable value of GSTR-3B is spread over three rows: taxed, zero-rated, and nil-rated or
    // exempt. Together they have to give the month's sales.
    QCOMPARE(qRound64((a.value(QLatin1String("txval")).toDouble() + zero.value(QLatin1String("txval")).toDouble()
                       + sup.value(QLatin1String("osup_nil_exmp")).toObject().value(QLatin1String("txval")).toDouble()) * 100),
             taxable);
    // Zero-rated supplies can bear IGST when exported with payment of tax, so that amount is
    // added. The nil-rated row has no tax to add.
    QCOMPARE(qRound64((a.value(QLatin1String("iamt")).toDouble() + a.value(QLatin1String("camt")).toDouble() + a.value(QLatin1String("samt")).toDouble()
                       + zero.value(QLatin1String("iamt")).toDouble()) * 100),
             tax);
    // Makes sure that the sample really has exports; without them the sums above would hold with
    // an empty zero-rated row and prove less.
    QVERIFY(zero.value(QLatin1String("txval")).toDouble() > 0);

    const QList<Sheet> sheets = gstr1Sheets(g1);
    QStringList names;
    for (const Sheet& s : sheets) {
        names << s.name;
        // Labels, values and data rows must be as wide as the headers, or the cells would stand
        // under the wrong column.
        QCOMPARE(s.summaryLabels.size(), s.headers.size());
        QCOMPARE(s.summaryValues.size(), s.headers.size());
        for (const auto& row : s.rows)
            QCOMPARE(row.size(), s.headers.size());
    }
    // The order of the sheets is fixed as well. The next checks reach for sheets by position, and
    // a failure here returns before they do.
    QCOMPARE(names, (QStringList{"b2b,sez,de", "b2cl", "b2cs", "cdnr", "cdnur", "exp", "exemp", "hsn(b2b)", "hsn(b2c)", "docs"}));
    QCOMPARE(sheets[5].rows.size(), 3); // per export and rate: 009 at 18%, 010 at 0% and 18%
    QCOMPARE(sheets[0].rows.size(), 4); // per invoice and rate: 001 at 18% (its 0% line is nil rated), 002 at 5% and 18%, 008 at 18%
}

void GstReturnsTest::checks_data()
{
    QTest::addColumn<Document>("document");
    QTest::addColumn<bool>("aboveFiveCrore");
    QTest::addColumn<QString>("problem"); // a part of the one problem expected; empty: none

    // One line with a 4-digit code at 18%, which satisfies the checks of a business below five
    // crore. Since checks() demands exactly one problem, a row should break a single rule and
    // leave the rest of the bill in order.
    const QJsonArray good{item(QStringLiteral("7214"), 1, 100)};
    QTest::newRow("clean B2B bill") << invoice(QStringLiteral("INV-1"), kRegistered, good) << false << QString();
    // Below five crore an unregistered buyer's bill may lack the HSN code. The same line is a
    // problem for a registered buyer further down.
    QTest::newRow("clean B2C bill without HSN") << invoice(QStringLiteral("INV-1"), kWalkIn, QJsonArray{item({}, 1, 100)}) << false << QString();
    // The number is 17 characters long, one more than the 16 that GST allows.
    QTest::newRow("number of 17 characters") << invoice(QStringLiteral("INV-2025-0000001A"), kRegistered, good) << false << QStringLiteral("has 17 characters");
    QTest::newRow("number with a blank") << invoice(QStringLiteral("INV 1"), kRegistered, good) << false << QStringLiteral("characters other than");
    QTest::newRow("buyer GSTIN invalid")
        << invoice(QStringLiteral("INV-1"), {{QStringLiteral("name"), QStringLiteral("X")}, {QStringLiteral("gstin"), QStringLiteral("29AAACS1234K1ZA")}}, good) << false
        << QStringLiteral("The buyer's GSTIN 29AAACS1234K1ZA");
    // The bill has a name and no GSTIN. checks() files a GSTIN under "gupta stores", so the name
    // has to be matched past its blanks and capitals.
    QTest::newRow("registered buyer billed without GSTIN")
        << invoice(QStringLiteral("INV-1"), {{QStringLiteral("name"), QStringLiteral(" gupta STORES ")}}, good) << false << QStringLiteral("without the buyer's GSTIN");
    QTest::newRow("reverse charge without GSTIN")
        << invoice(QStringLiteral("INV-1"), kWalkIn, good, {{QStringLiteral("reverseCharge"), true}}) << false << QStringLiteral("reverse charge");
    QTest::newRow("B2B line without HSN") << invoice(QStringLiteral("INV-1"), kRegistered, QJsonArray{item({}, 1, 100)}) << false << QStringLiteral("has no HSN/SAC");
    // A code may be left out on such a bill, but one that is given must still have 4 digits.
    QTest::newRow("2-digit HSN on a B2C bill") << invoice(QStringLiteral("INV-1"), kWalkIn, QJsonArray{item(QStringLiteral("73"), 1, 100)}) << false
                                             << QStringLiteral("has 2 digits; 4 are needed");
    QTest::newRow("HSN with letters") << invoice(QStringLiteral("INV-1"), kRegistered, QJsonArray{item(QStringLiteral("72A4"), 1, 100)}) << false
                                      << QStringLiteral("not all digits");
    // The bill that passes in the first row fails here solely because of the turnover, which
    // raises the need from 4 digits to 6.
    QTest::newRow("4 digits above 5 crore") << invoice(QStringLiteral("INV-1"), kRegistered, good) << true << QStringLiteral("has 4 digits; 6 are needed");
    QTest::newRow("B2C line without HSN above 5 crore") << invoice(QStringLiteral("INV-1"), kWalkIn, QJsonArray{item({}, 1, 100)}) << true
                                                      << QStringLiteral("has no HSN/SAC");
    QTest::newRow("rate that is no GST rate") << invoice(QStringLiteral("INV-1"), kRegistered, QJsonArray{item(QStringLiteral("7214"), 1, 100, 7)}) << false
                                              << QStringLiteral("7% is not a GST rate");
    // The note is the one document in the books, so INV-404 can't be found among the originals.
    QTest::newRow("note on an invoice that does not exist")
        << invoice(QStringLiteral("CN-1"), kRegistered, good, {{QStringLiteral("originalNumber"), QStringLiteral("INV-404")}}, QString::fromLatin1(kCreditNote))
        << false << QStringLiteral("INV-404 is in no period");
    // The bill breaks several rules at once: a number of 24 characters with blanks, a 1-digit code
    // and a rate of 7%. An empty expectation shows that the cancellation comes before those
    // checks.
    QTest::newRow("cancelled bills are not checked")
        << invoice(QStringLiteral("INV 1 of many characters"), kRegistered, QJsonArray{item(QStringLiteral("7"), 1, 100, 7)},
                   {{QStringLiteral("status"), QStringLiteral("Cancelled")}})
        << false << QString();
}

void GstReturnsTest::checks()
{
    QFETCH(Document, document);
    QFETCH(bool, aboveFiveCrore);
    QFETCH(QString, problem);
    Books books = booksOf({document});
    books.seller.turnoverAboveFiveCrore = aboveFiveCrore;
    // Needed by the row for the registered buyer billed without GSTIN. The other rows use
    // different names and are not touched by it.
    books.partyGstins.insert(QStringLiteral("gupta stores"), QStringLiteral("29AAACG4321M1ZJ"));
    const QJsonObject answer = gstr1(books);
    const QStringList problems = problemTexts(answer);
    // Rows without an expected problem end here, so the checks on the seller below run for the
    // faulty bills alone.
    if (problem.isEmpty()) {
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(QLatin1Char('\n'))));
        return;
    }
    // The exact count matters: a second message about the same bill would fail the row, even if
    // the expected one came first.
    QCOMPARE(problems.size(), 1);
    QVERIFY2(problems.first().contains(problem), qPrintable(problems.first()));
    const QJsonObject first = answer.value(QLatin1String("problems")).toArray().first().toObject();
    // The problem names its document and says how to mend it, so neither field may be empty.
    QCOMPARE(first.value(QLatin1String("number")).toString(), document.number);
    QVERIFY(!first.value(QLatin1String("fix")).toString().isEmpty());

    // A business without a GSTIN hears of it before anything else.
    books.seller.gstin.clear();
    // The bill's own problem is still in the list, so looking at the first entry tests the order
    // and not just the presence.
    QVERIFY(problemTexts(gstr1(books)).first().contains(QLatin1String("no GSTIN")));
    // So does a composition dealer, who files other returns.
    books.seller.registration = qv::gst::Registration::Composition;
    // The GSTIN is still cleared at this point, so the notice about the composition scheme also
    // goes ahead of the one about the missing GSTIN.
    QVERIFY(problemTexts(gstr1(books)).first().contains(QLatin1String("CMP-08")));
}

void GstReturnsTest::periods_data()
{
    // A row with an invalid "first" date stands for text that must be refused; periods() derives
    // the expected verdict from it.
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::addColumn<QString>("fp");
    QTest::addColumn<QString>("label");
    QTest::newRow("month") << "2025-05" << QDate(2025, 5, 1) << QDate(2025, 5, 31) << "052025" << "May 2025";
    QTest::newRow("February of a leap year") << " 2024-02 " << QDate(2024, 2, 1) << QDate(2024, 2, 29) << "022024" << "Feb 2024";
    // Quarters are those of the calendar year, so Q2 is April to June. The code in the return is
    // that of the last month: 062025.
    QTest::newRow("quarter") << "2025-Q2" << QDate(2025, 4, 1) << QDate(2025, 6, 30) << "062025" << "Apr–Jun 2025";
    QTest::newRow("last quarter") << "2025-Q4" << QDate(2025, 10, 1) << QDate(2025, 12, 31) << "122025" << "Oct–Dec 2025";
    // Months need two digits and a range of 01 to 12, quarters end at Q4, and a full date is no
    // period. 2016-12 is well formed but lies before GST began in July 2017.
    for (const char* bad : {"2025-13", "2025-00", "2025-5", "052025", "2025-Q5", "2016-12", "", "2025-05-01"})
        QTest::newRow(bad) << bad << QDate() << QDate() << "" << "";
}

void GstReturnsTest::periods()
{
    QFETCH(QString, text);
    QFETCH(QDate, first);
    const auto p = parsePeriod(text);
    // Both directions are tested: valid text must give a period, and refused text must give none.
    QCOMPARE(p.has_value(), first.isValid());
    if (!p)
        return;
    QCOMPARE(p->first, first);
    // QTEST compares with the named column directly, so "last", "fp" and "label" need no QFETCH.
    QTEST(p->last, "last");
    QTEST(p->fp(), "fp");
    QTEST(p->label(), "label");
    // The key must be readable again and lead to the same start, also for the row typed with
    // blanks around it.
    QCOMPARE(parsePeriod(p->key())->first, first);
}

// A series runs from its lowest to its highest number as numbers (INV-9 before INV-10); cancelled
// bills count in it and in nothing else; another prefix is another series; notes are their own types.
void GstReturnsTest::documentSeries()
{
    const QJsonArray items{item(QStringLiteral("7214"), 1, 100)};
    const QJsonObject cancelled{{QStringLiteral("status"), QStringLiteral("Cancelled")}};
    const QJsonObject ofOriginal{{QStringLiteral("originalNumber"), QStringLiteral("INV-9")}};
    // The documents are passed in neither number nor series order, with INV-10 ahead of INV-9, so
    // a result in the order of entry would fail.
    const QJsonObject g1 = gstr1(booksOf({invoice(QStringLiteral("INV-10"), kRegistered, items), invoice(QStringLiteral("INV-9"), kRegistered, items),
                                          invoice(QStringLiteral("INV-11"), kRegistered, items, cancelled), invoice(QStringLiteral("B/7"), kWalkIn, items),
                                          invoice(QStringLiteral("QT-1"), kWalkIn, items, {}, QStringLiteral("quotation")),
                                          invoice(QStringLiteral("CN-1"), kRegistered, items, ofOriginal, QString::fromLatin1(kCreditNote)),
                                          invoice(QStringLiteral("DN-1"), kRegistered, items, ofOriginal, QString::fromLatin1(kDebitNote))}));
    const QJsonArray det = g1.value(QLatin1String("doc_issue")).toObject().value(QLatin1String("doc_det")).toArray();
    // Three types remain: invoices, debit notes and credit notes. The quotation QT-1 is in none of
    // them.
    QCOMPARE(det.size(), 3);
    const QJsonObject invoices = det.at(0).toObject();
    QCOMPARE(invoices.value(QLatin1String("doc_num")).toInt(), 1);
    const QJsonArray docs = invoices.value(QLatin1String("docs")).toArray();
    // Two series among the invoices, "B/" and "INV-". B/7 comes first although it was entered
    // after the others.
    QCOMPARE(docs.size(), 2);
    const QJsonObject b = docs.at(0).toObject();
    QCOMPARE(b.value(QLatin1String("from")).toString(), QStringLiteral("B/7"));
    const QJsonObject inv = docs.at(1).toObject();
    QCOMPARE(inv.value(QLatin1String("from")).toString(), QStringLiteral("INV-9"));
    QCOMPARE(inv.value(QLatin1String("to")).toString(), QStringLiteral("INV-11"));
    // INV-9, INV-10 and INV-11 make 3 numbers used; one is cancelled, so 2 were issued. INV-11
    // still ends the series.
    QCOMPARE(inv.value(QLatin1String("totnum")).toInt(), 3);
    QCOMPARE(inv.value(QLatin1String("cancel")).toInt(), 1);
    QCOMPARE(inv.value(QLatin1String("net_issue")).toInt(), 2);
    QCOMPARE(det.at(1).toObject().value(QLatin1String("doc_num")).toInt(), 4); // debit notes
    QCOMPARE(det.at(2).toObject().value(QLatin1String("doc_num")).toInt(), 5); // credit notes
    // Both notes to the registered buyer, each with its type; they cancel out in the totals.
    const QJsonArray notes = g1.value(QLatin1String("cdnr")).toArray().first().toObject().value(QLatin1String("nt")).toArray();
    QCOMPARE(notes.size(), 2);
    QCOMPARE(notes.at(0).toObject().value(QLatin1String("ntty")).toString(), QStringLiteral("C"));
    QCOMPARE(notes.at(1).toObject().value(QLatin1String("ntty")).toString(), QStringLiteral("D"));
    QCOMPARE(g1.value(QLatin1String("totals")).toObject().value(QLatin1String("taxable")).toDouble(), 300.0); // 100 × 3 documents, less and plus 100
    // The cancelled bill is in no section: two invoices of ₹100 for Sharma, less the note.
    const QJsonArray b2b = g1.value(QLatin1String("b2b")).toArray();
    // The section has one entry per registered buyer, with the invoices inside it. The walk-in's
    // B/7 doesn't belong here.
    QCOMPARE(b2b.size(), 1);
    QCOMPARE(b2b.at(0).toObject().value(QLatin1String("inv")).toArray().size(), 2);
}

// A note to an unregistered buyer is listed (cdnur) when its invoice was a large inter-State sale;
// otherwise it lowers the summed small sales.
void GstReturnsTest::notesToUnregisteredBuyers()
{
    // No GSTIN, and State 33 against the seller's 29: an unregistered buyer in another State, so
    // the tax is IGST.
    const QJsonObject tamil{{QStringLiteral("name"), QStringLiteral("Meera")}, {QStringLiteral("stateCode"), QStringLiteral("33")}};
    // With 18% this bill comes to 1,77,000 and counts as large, while the next one comes to 1,180
    // and is summed with the small sales.
    const Document large = invoice(QStringLiteral("INV-1"), tamil, QJsonArray{item(QStringLiteral("8502"), 1, 150000)});
    const Document small = invoice(QStringLiteral("INV-2"), tamil, QJsonArray{item(QStringLiteral("8502"), 1, 1000)});
    const QString credit = QString::fromLatin1(kCreditNote);
    // The note itself comes to 11,800. What decides its section is the size of INV-1, so the
    // invoice must be in the books along with it.
    const Document onLarge = invoice(QStringLiteral("CN-1"), tamil, QJsonArray{item(QStringLiteral("8502"), 1, 10000)},
                                     {{QStringLiteral("originalNumber"), QStringLiteral("INV-1")}}, credit);
    const Document onSmall = invoice(QStringLiteral("CN-2"), tamil, QJsonArray{item(QStringLiteral("8502"), 1, 400)},
                                     {{QStringLiteral("originalNumber"), QStringLiteral("INV-2")}}, credit);
    const QJsonObject g1 = gstr1(booksOf({large, small, onLarge, onSmall}));
    const QJsonArray cdnur = g1.value(QLatin1String("cdnur")).toArray();
    // CN-1 alone is listed. CN-2 refers to the small INV-2 and shows up as a reduction of "b2cs"
    // instead.
    QCOMPARE(cdnur.size(), 1);
    const QJsonObject note = cdnur.first().toObject();
    QCOMPARE(note.value(QLatin1String("nt_num")).toString(), QStringLiteral("CN-1"));
    QCOMPARE(note.value(QLatin1String("typ")).toString(), QStringLiteral("B2CL"));
    QCOMPARE(note.value(QLatin1String("ntty")).toString(), QStringLiteral("C"));
    // The value is positive and includes the tax, 10,000 + 1,800; that it is a credit is told by
    // the type "C" alone.
    QCOMPARE(note.value(QLatin1String("val")).toDouble(), 11800.0);
    const QJsonArray b2cs = g1.value(QLatin1String("b2cs")).toArray();
    QCOMPARE(b2cs.size(), 1);
    QCOMPARE(b2cs.first().toObject().value(QLatin1String("txval")).toDouble(), 600.0); // 1,000 less the note's 400
    // The tax is netted like the value: 180 on the sale less 72 on the note.
    QCOMPARE(b2cs.first().toObject().value(QLatin1String("iamt")).toDouble(), 108.0);
    // GSTR-3B 3.2: Tamil Nadu's unregistered sales net of both notes.
    const QJsonArray unreg = gstr3b(booksOf({large, small, onLarge, onSmall})).value(QLatin1String("inter_sup")).toObject().value(QLatin1String("unreg_details")).toArray();
    QCOMPARE(unreg.size(), 1);
    // Here large and small sales are in one row for the State: 1,51,000 of sales less 10,400 of
    // notes is 1,40,600.
    QCOMPARE(unreg.first().toObject().value(QLatin1String("txval")).toDouble(), 150000.0 + 1000 - 10000 - 400);
}

void GstReturnsTest::unitCodes_data()
{
    QTest::addColumn<QString>("unit");
    QTest::addColumn<QString>("hsn");
    QTest::addColumn<QString>("code");
    // A blank unit falls back to pieces for goods.
    QTest::newRow("default") << "" << "7214" << "PCS";
    QTest::newRow("pcs") << "pcs" << "7214" << "PCS";
    // The dot and the capitals don't matter, and "Sq Ft" below shows the same for a blank inside
    // the unit.
    QTest::newRow("Kg.") << "Kg." << "7214" << "KGS";
    QTest::newRow("litre") << "Litre" << "3209" << "LTR";
    QTest::newRow("sq ft") << "Sq Ft" << "6907" << "SQF";
    // A unit without a known code is reported as "OTH", not passed through as typed.
    QTest::newRow("unknown") << "bucket" << "3209" << "OTH";
    // Codes starting with 99 are for services, which have no unit of quantity, so the HSN decides
    // here and "hrs" is ignored.
    QTest::newRow("service") << "hrs" << "998314" << "NA";
}

void GstReturnsTest::unitCodes()
{
    QFETCH(QString, unit);
    QFETCH(QString, hsn);
    QTEST(uqc(unit, hsn), "code");
}

// The guiless main sets up a QCoreApplication, so the tests run without a display.
QTEST_GUILESS_MAIN(GstReturnsTest)
#include "tst_gst_returns.moc"
