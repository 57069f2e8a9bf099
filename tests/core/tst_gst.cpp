/*
 * Checks the tax figures computed for a single document, and the helpers for GSTINs, State codes
 * and places of supply that go with them. Fixtures are JSON text: json() parses them, compute()
 * turns them into figures in paise, and checkFooting() tests that lines, groups and totals agree
 * before documents() compares the expected amounts. The document rows cover the choice between
 * CGST + SGST, CGST + UTGST, IGST and no tax, and how discounts, inclusive prices and the rounding
 * to whole rupees fall out. The remaining tests call the helpers directly.
 */
#include "gst/Engine.h"
#include "gst/Gstin.h"
#include "gst/States.h"

#include <QJsonDocument>
#include <QTest>

using namespace qv::gst;

namespace {

QJsonObject json(const QString& text)
{
    // A broken fixture stops the whole program. QCOMPARE can't be used here, because it returns
    // without a value and this function has to return an object.
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &error);
    if (error.error != QJsonParseError::NoError)
        qFatal("bad fixture %s: %s", qPrintable(text), qPrintable(error.errorString()));
    return doc.object();
}

// Every printed sum is the sum of the printed figures it adds.
void checkFooting(const DocumentFigures& d)
{
    // Sums are kept in whole paise, so they are compared exactly. A failing QCOMPARE normally
    // leaves just this function; the calling test goes on, although the failure is recorded.
    qint64 taxable = 0, cgst = 0, sgst = 0, igst = 0, tax = 0, amount = 0, discount = 0;
    for (const LineFigures& l : d.lines) {
        QCOMPARE(l.cgst + l.sgst + l.igst, l.tax);
        QCOMPARE(l.taxable + l.tax, l.amount);
        // This holds for inter-State lines too, where both halves are 0.
        QCOMPARE(l.cgst, l.sgst); // the two halves are equal amounts
        taxable += l.taxable;
        cgst += l.cgst;
        sgst += l.sgst;
        igst += l.igst;
        tax += l.tax;
        amount += l.amount;
        discount += l.discount;
    }
    QCOMPARE(d.taxable, taxable);
    QCOMPARE(d.cgst, cgst);
    QCOMPARE(d.sgst, sgst);
    QCOMPARE(d.igst, igst);
    QCOMPARE(d.tax, tax);
    QCOMPARE(d.lineTotal, amount);
    QCOMPARE(d.discount, discount);
    // The discount entered may include tax on inclusive prices, so it is the part falling on the
    // taxable value that leads from the list value to the taxable value.
    QCOMPARE(d.listTaxable - d.discountOnTaxable(), d.taxable);
    qint64 gTaxable = 0, gTax = 0;
    for (const TaxGroup& g : d.groups) {
        QCOMPARE(g.cgst + g.sgst + g.igst, g.tax);
        gTaxable += g.taxable;
        gTax += g.tax;
    }
    // The groups have to cover the document's taxable value and tax where there is a tax head.
    // With Head::None nothing is asked of their sums.
    if (d.head != Head::None) {
        QCOMPARE(gTaxable, d.taxable);
        QCOMPARE(gTax, d.tax);
    }
    QCOMPARE(d.payable % 100, 0);
    // Under reverse charge the buyer doesn't pay the tax to the seller, so the rounding starts
    // from the taxable value and not from the line total.
    QCOMPARE((d.reverseCharge ? d.taxable : d.lineTotal) + d.roundOff, d.payable);
    QVERIFY(d.roundOff >= -50 && d.roundOff < 50);
}

// A JSON fragment without the outer braces, which the rows put around it. It ends with the brace
// that closes "company"; a row that adds a company field must cut that brace off first.
const char* const kPune = R"("company":{"name":"Pune Traders","gstin":"27AAPFU0939F1ZV"})";

} // namespace

class TestGst : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void documents_data();
    void documents();
    void groupsByHsnAndRate();
    void billOfSupply_data();
    void billOfSupply();
    void placeOfSupply_data();
    void placeOfSupply();
    void gstin_data();
    void gstin();
    void states();
};

void TestGst::documents_data()
{
    // The head travels as an int, so a failed comparison prints a number. There is no column for
    // SGST, because checkFooting() already demands that it equals CGST on the lines and in the
    // totals.
    QTest::addColumn<QString>("document");
    QTest::addColumn<int>("head");
    QTest::addColumn<qint64>("taxable"); // paise
    QTest::addColumn<qint64>("cgst");
    QTest::addColumn<qint64>("igst");
    QTest::addColumn<qint64>("payable");
    QTest::addColumn<qint64>("roundOff");

    const QString pune = QString::fromLatin1(kPune);
    // 9% of 7,038.44 is 633.4596, so 633.46 for each half and 1,266.92 of tax. The total of
    // 8,305.36 is rounded to 8,305, which leaves a round-off of -36 paise.
    QTest::newRow("intra-State: Pune to Pune")
        << "{" + pune + R"(,"client":{"gstin":"27AAACR5055K1ZZ"},"payment":{"taxRate":18},
              "items":[{"productName":"A","quantity":1,"rate":7038.44}]})"
        << int(Head::CgstSgst) << 703844LL << 63346LL << 0LL << 830500LL << -36LL;
    QTest::newRow("inter-State: Pune to Bengaluru by the buyer's GSTIN")
        << "{" + pune + R"(,"client":{"gstin":"29AAGCB7383J1Z4"},"payment":{"taxRate":18},
              "items":[{"productName":"A","quantity":1,"rate":7038.44}]})"
        << int(Head::Igst) << 703844LL << 0LL << 126692LL << 830500LL << -36LL;
    // The buyer has no GSTIN, so the State code 33 decides. It differs from the seller's 27 and
    // the 5% on 200.00 becomes 10.00 of IGST.
    QTest::newRow("unregistered buyer with a State is inter-State")
        << "{" + pune + R"(,"client":{"stateCode":"33"},"payment":{"taxRate":5},
              "items":[{"productName":"A","quantity":2,"rate":100}]})"
        << int(Head::Igst) << 20000LL << 0LL << 1000LL << 21000LL << 0LL;
    // The buyer's GSTIN says 29, but the document's own 27 equals the seller's State, so the 10.00
    // of tax splits into 5.00 and 5.00.
    QTest::newRow("place of supply on the document wins over the buyer")
        << "{" + pune + R"(,"client":{"gstin":"29AAGCB7383J1Z4"},"invoice":{"placeOfSupply":"27"},"payment":{"taxRate":5},
              "items":[{"productName":"A","quantity":2,"rate":100}]})"
        << int(Head::CgstSgst) << 20000LL << 500LL << 0LL << 21000LL << 0LL;
    // The buyer's "4" has to match the seller's "04", so a single-digit code is padded before the
    // States are compared.
    QTest::newRow("Union Territory without legislature: CGST + UTGST")
        << R"({"company":{"gstin":"04AABCU9603R1ZV"},"client":{"stateCode":"4"},"payment":{"taxRate":12},
              "items":[{"productName":"A","quantity":1,"rate":1000}]})"
        << int(Head::CgstUtgst) << 100000LL << 6000LL << 0LL << 112000LL << 0LL;
    QTest::newRow("no GSTINs at all: CGST + SGST")
        << R"({"payment":{"taxRate":18},"items":[{"productName":"A","quantity":1,"rate":1000}]})"
        << int(Head::CgstSgst) << 100000LL << 9000LL << 0LL << 118000LL << 0LL;
    // 11,279.90 of lines less 112.92 of discount over 18% and 5%: every line's figures after its share.
    QTest::newRow("discount shared over mixed rates")
        << R"({"payment":{"taxRate":18,"discount":112.92},"items":[
              {"productName":"A","quantity":3,"rate":2499.99,"taxRate":18},
              {"productName":"B","quantity":7,"rate":539.99,"taxRate":5},
              {"productName":"C","quantity":1,"rate":0.0,"taxRate":0}]})"
        << int(Head::CgstSgst) << 1116698LL << 0LL << 0LL << 0LL << 0LL;
    // 450 / 1.05 is 428.571..., so 428.57 taxable and 21.43 of IGST, which add up to exactly
    // 450.00.
    QTest::newRow("tax-inclusive price, inter-State: the buyer pays the price")
        << "{" + pune + R"(,"client":{"gstin":"29AAGCB7383J1Z4"},"payment":{"taxRate":18},
              "items":[{"productName":"Rice","quantity":1,"rate":450,"taxRate":5,"taxInclusive":true}]})"
        << int(Head::Igst) << 42857LL << 0LL << 2143LL << 45000LL << 0LL;
    // Half the tax is 10.714..., rounded to 10.71. Two halves make 21.42, and the taxable value
    // takes the rest: 428.58, a paisa more than in the inter-State row, so that the buyer still
    // pays 450.00.
    QTest::newRow("tax-inclusive price, intra-State: equal halves")
        << R"({"payment":{"taxRate":18},"items":[{"productName":"Rice","quantity":1,"rate":450,"taxRate":5,"taxInclusive":true}]})"
        << int(Head::CgstSgst) << 42858LL << 1071LL << 0LL << 45000LL << 0LL;
    // An explicit rate of 0 differs from a missing one. Milk (54.00) stays untaxed; Soap has no
    // rate of its own, takes the document's 18% and bears 7.20, so 101.20 is rounded to 101.
    QTest::newRow("0% line stays untaxed on an 18% document")
        << R"({"payment":{"taxRate":18},"items":[{"productName":"Milk","quantity":2,"rate":27,"taxRate":0},
              {"productName":"Soap","quantity":1,"rate":40}]})"
        << int(Head::CgstSgst) << 9400LL << 360LL << 0LL << 10100LL << -20LL;
    // 18% of 1,000.40 is 180.07 and is shown as IGST, but the payable amount is 1,000.40 rounded
    // to 1,000.
    QTest::newRow("reverse charge: tax shown, not payable")
        << "{" + pune + R"(,"client":{"gstin":"29AAGCB7383J1Z4"},"invoice":{"reverseCharge":true},"payment":{"taxRate":18},
              "items":[{"productName":"Freight","quantity":1,"rate":1000.4}]})"
        << int(Head::Igst) << 100040LL << 0LL << 18007LL << 100000LL << -40LL;
    // Halves rounded on their own (94.365 each) used to print CGST 94.37 + SGST 94.37 against a tax of 188.73.
    QTest::newRow("halves rounded once each")
        << R"({"payment":{"taxRate":18},"items":[{"productName":"A","quantity":1,"rate":1048.5}]})"
        << int(Head::CgstSgst) << 104850LL << 9437LL << 0LL << 123700LL << -24LL;
    // 99.99 less the discount of 0.50 is 99.49, which goes down to 99. The 18% on the document has
    // no effect.
    QTest::newRow("untaxed kind")
        << R"({"documentType":"kacha","payment":{"taxRate":18,"discount":0.5},"items":[{"productName":"A","quantity":3,"rate":33.33}]})"
        << int(Head::None) << 9949LL << 0LL << 0LL << 9900LL << -49LL;
    // A composition dealer or an unregistered business collects no tax, whatever the lines' rates.
    QTest::newRow("composition dealer") << "{" + pune.chopped(1) + R"(,"registrationType":"Composition"},"client":{"gstin":"29AAGCB7383J1Z4"},"payment":{"taxRate":18},
              "items":[{"productName":"A","quantity":2,"rate":100.3}]})"
                                        << int(Head::None) << 20060LL << 0LL << 0LL << 20100LL << 40LL;
    // With no tax to collect, the inclusive 450.00 is not split and stays the taxable value. The
    // blanks and small letters check that the registration type is matched loosely.
    QTest::newRow("unregistered business, tax-inclusive line: the price as it is")
        << R"({"company":{"registrationType":" unregistered "},"items":[{"productName":"A","quantity":1,"rate":450,"taxRate":5,"taxInclusive":true}]})"
        << int(Head::None) << 45000LL << 0LL << 0LL << 45000LL << 0LL;
    // Exports: IGST whatever the buyer's State; under a bond no tax, even on a price said to include it.
    QTest::newRow("export with IGST")
        << "{" + pune + R"(,"client":{"stateCode":"27"},"invoice":{"exportType":"WPAY","reverseCharge":true},"payment":{"taxRate":18},
              "items":[{"productName":"A","quantity":2,"rate":1000}]})"
        << int(Head::Igst) << 200000LL << 0LL << 36000LL << 236000LL << 0LL;
    // The inclusive 450.00 is not reduced by 5% here, so the taxable value is 450.00 + 100.40 =
    // 550.40, rounded to 550.
    QTest::newRow("export under bond")
        << "{" + pune + R"(,"invoice":{"exportType":" wopay "},"payment":{"taxRate":18},
              "items":[{"productName":"A","quantity":1,"rate":450,"taxRate":5,"taxInclusive":true},{"productName":"B","quantity":1,"rate":100.4}]})"
        << int(Head::Igst) << 55040LL << 0LL << 0LL << 55000LL << -40LL;
    // The discount of 5,000 is cut to the 1,000 on the lines, so the figures stop at zero and
    // don't turn negative.
    QTest::newRow("discount above the lines")
        << R"({"payment":{"taxRate":18,"discount":5000},"items":[{"productName":"A","quantity":1,"rate":1000}]})"
        << int(Head::CgstSgst) << 0LL << 0LL << 0LL << 0LL << 0LL;
}

void TestGst::documents()
{
    QFETCH(QString, document);
    QFETCH(int, head);
    QFETCH(qint64, taxable);
    QFETCH(qint64, cgst);
    QFETCH(qint64, igst);
    QFETCH(qint64, payable);
    QFETCH(qint64, roundOff);

    const DocumentFigures d = compute(json(document));
    // The sums are tested for every row, also for the discount row that returns early below.
    checkFooting(d);
    QCOMPARE(int(d.head), head);
    QCOMPARE(d.taxable, taxable);
    // The tag is wrapped in a QByteArray so that == compares the text and not two pointers. This
    // row returns before its last four columns are compared, so the zeros in them say nothing
    // about the result.
    if (QByteArray(QTest::currentDataTag()) == "discount shared over mixed rates") {
        // Shares in proportion to 7,499.97 and 3,779.93, adding up to the discount.
        QCOMPARE(d.gross, 1127990LL);
        QCOMPARE(d.discount, 11292LL);
        // The exact shares are about 75.08 and 37.84. The test asks for their sum, so no paisa may
        // be lost or added in the rounding, and the zero-priced line gets none.
        QCOMPARE(d.lines[0].discount + d.lines[1].discount, 11292LL);
        QCOMPARE(d.lines[2].discount, 0LL);
        return;
    }
    QCOMPARE(d.cgst, cgst);
    QCOMPARE(d.igst, igst);
    QCOMPARE(d.payable, payable);
    QCOMPARE(d.roundOff, roundOff);
    if (QByteArray(QTest::currentDataTag()).startsWith("export")) {
        // An export goes to code 96, other countries, even in the row whose buyer has State code
        // 27. Reverse charge is dropped although that row asks for it.
        QCOMPARE(d.placeOfSupply, QStringLiteral("96"));
        QVERIFY(!d.reverseCharge);
        // The bonded row's first line has its own 5%, the other takes the document's 18%. The rate
        // stays on the line even when no tax is charged at it.
        QCOMPARE(d.lines.first().taxRate, QByteArray(QTest::currentDataTag()) == "export under bond" ? 5.0 : 18.0); // kept for the return
    }
}

void TestGst::billOfSupply_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<bool>("billOfSupply");

    QTest::newRow("regular invoice") << R"({"items":[{"productName":"A","quantity":1,"rate":10,"taxRate":5}]})" << false;
    // The seller's registration alone makes this a bill of supply: the invoice doesn't ask for it,
    // and the line's 5% doesn't prevent it.
    QTest::newRow("composition invoice") << R"({"company":{"registrationType":"Composition"},"items":[{"productName":"A","quantity":1,"rate":10,"taxRate":5}]})"
                                         << true;
    QTest::newRow("composition credit note") << R"({"documentType":"credit-note","company":{"registrationType":"Composition"},"items":[]})" << true;
    QTest::newRow("a receipt is no bill of supply") << R"({"documentType":"receipt","company":{"registrationType":"Composition"},"items":[]})" << false;
    // A business that may collect tax gets a bill of supply on request, provided that no line is
    // taxable. The line's own 0 wins over the document's 18%.
    QTest::newRow("chosen, every line exempt") << R"({"invoice":{"billOfSupply":true},"payment":{"taxRate":18},"items":[{"productName":"Milk","quantity":1,"rate":27,"taxRate":0}]})"
                                               << true;
    // The document rate applies to a line without its own: not exempt.
    QTest::newRow("chosen, a line taxed by the document rate")
        << R"({"invoice":{"billOfSupply":true},"payment":{"taxRate":18},"items":[{"productName":"Milk","quantity":1,"rate":27,"taxRate":0},
              {"productName":"Soap","quantity":1,"rate":40}]})"
        << false;
}

void TestGst::billOfSupply()
{
    QFETCH(QString, document);
    QFETCH(bool, billOfSupply);
    const DocumentFigures d = compute(json(document));
    QCOMPARE(d.billOfSupply, billOfSupply);
    // Tax is compared for the positive rows, since a bill of supply can't carry any. The negative
    // rows differ: the regular invoice has tax.
    if (billOfSupply)
        QCOMPARE(d.tax, 0LL);
}

void TestGst::groupsByHsnAndRate()
{
    // Lines A and C share both code and rate and merge into one group. B has no rate and takes the
    // document's 18%; E has no code and forms a group of its own, although its 5% occurs
    // elsewhere.
    const DocumentFigures d = compute(json(R"({"payment":{"taxRate":18},"items":[
        {"productName":"A","hsnSac":"1006","quantity":1,"rate":100,"taxRate":5},
        {"productName":"B","hsnSac":"3401","quantity":1,"rate":100},
        {"productName":"C","hsnSac":"1006","quantity":2,"rate":100,"taxRate":5},
        {"productName":"D","hsnSac":"0401","quantity":1,"rate":100,"taxRate":5},
        {"productName":"E","quantity":1,"rate":100,"taxRate":5}]})"));
    checkFooting(d);
    QCOMPARE(d.groups.size(), 4);
    // Groups follow the order in which their code and rate first appear, not the order of the
    // codes: 0401 comes after 3401. The first group holds A's 100 and C's 200.
    QCOMPARE(d.groups[0].hsnSac, QStringLiteral("1006"));
    QCOMPARE(d.groups[0].taxable, 30000LL);
    QCOMPARE(d.groups[1].hsnSac, QStringLiteral("3401"));
    QCOMPARE(d.groups[1].taxRate, 18.0);
    QCOMPARE(d.groups[2].hsnSac, QStringLiteral("0401"));
    QCOMPARE(d.groups[3].hsnSac, QString());
}

void TestGst::placeOfSupply_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("place");
    // The rows run down the order of precedence: the document's place, then the State in the
    // buyer's GSTIN, then the buyer's State code. "7" comes back padded as "07".
    QTest::newRow("document") << R"({"invoice":{"placeOfSupply":"7"},"client":{"gstin":"29AAGCB7383J1Z4"}})" << "07";
    QTest::newRow("buyer's GSTIN") << R"({"client":{"gstin":" 29aagcb7383j1z4 ","stateCode":"33"}})" << "29";
    QTest::newRow("buyer's State") << R"({"client":{"stateCode":"33"}})" << "33";
    // 55 is no State code, so the search moves on to the buyer's State and neither fails nor
    // returns 55.
    QTest::newRow("unknown code ignored") << R"({"invoice":{"placeOfSupply":"55"},"client":{"stateCode":"33"}})" << "33";
    // An address is not used as a source here, although it names a city with a PIN code; the
    // result is an empty string.
    QTest::newRow("none") << R"({"client":{"address":"Chickpet, Bengaluru 560053"}})" << "";
}

void TestGst::placeOfSupply()
{
    QFETCH(QString, document);
    QFETCH(QString, place);
    // The full name is needed, because inside the class a plain placeOfSupply means the test
    // method of the same name.
    QCOMPARE(qv::gst::placeOfSupply(json(document)), place);
}

void TestGst::gstin_data()
{
    QTest::addColumn<QString>("gstin");
    QTest::addColumn<int>("problem");
    QTest::newRow("valid") << "27AAPFU0939F1ZV" << int(GstinProblem::None);
    QTest::newRow("valid, Chandigarh") << "04AABCU9603R1ZV" << int(GstinProblem::None);
    QTest::newRow("check digit") << "27AAPFU0939F1ZA" << int(GstinProblem::CheckDigit);
    QTest::newRow("short") << "27AAPFU0939F1Z" << int(GstinProblem::Length);
    // The fifth letter of the PAN part is replaced by 0; the length is still right, so the problem
    // lies in the pattern.
    QTest::newRow("pattern") << "27AAPF00939F1ZV" << int(GstinProblem::Pattern);
    QTest::newRow("unknown State") << "55AAPFU0939F1ZV" << int(GstinProblem::State);
    // The check character is worked out for this number, so the State code 96 is what remains to
    // be refused.
    QTest::newRow("other countries is no GSTIN State") << "96AAPFU0939F1Z" + QString(gstinCheckCharacter("96AAPFU0939F1Z")) << int(GstinProblem::State);
}

void TestGst::gstin()
{
    QFETCH(QString, gstin);
    QFETCH(int, problem);
    QCOMPARE(int(checkGstin(gstin)), problem);
    QCOMPARE(gstinCheckCharacter(QStringLiteral("29AAGCB7383J1Z")), QLatin1Char('4'));
    QCOMPARE(cleanGstin(QStringLiteral(" 27aapfu0939f1zv ")), QStringLiteral("27AAPFU0939F1ZV"));
}

void TestGst::states()
{
    QCOMPARE(stateLabel(QStringLiteral("29")), QStringLiteral("29-Karnataka"));
    QCOMPARE(stateName(QStringLiteral("38")), QStringLiteral("Ladakh"));
    QCOMPARE(stateName(QStringLiteral("97")), QStringLiteral("Other Territory"));
    QCOMPARE(stateLabel(QStringLiteral("96")), QStringLiteral("96-Other Countries"));
    for (const char* ut : {"04", "26", "31", "35", "38"})
        QVERIFY(isUtWithoutLegislature(QLatin1String(ut)));
    // 07, 34 and 01 are Union Territories too, but they have legislatures, so they count with the
    // States here and take SGST.
    for (const char* state : {"07", "34", "01", "29"})
        QVERIFY(!isUtWithoutLegislature(QLatin1String(state)));
    // The addresses grow harder: a State name, a city run together with the word before it, a PIN
    // code with a blank inside, a city with a PIN code, and a city alone. An address abroad gives
    // an empty string and no guess.
    QCOMPARE(stateFromAddress(QStringLiteral("12 MG Road\nChickpet, Bengaluru, Karnataka 560053")), QStringLiteral("29"));
    QCOMPARE(stateFromAddress(QStringLiteral("ChickpetBengaluru 560053")), QStringLiteral("29"));
    QCOMPARE(stateFromAddress(QStringLiteral("Anna Salai, Chennai 600 002")), QStringLiteral("33"));
    QCOMPARE(stateFromAddress(QStringLiteral("Panaji 403001")), QStringLiteral("30"));
    QCOMPARE(stateFromAddress(QStringLiteral("Connaught Place, New Delhi")), QStringLiteral("07"));
    QCOMPARE(stateFromAddress(QStringLiteral("San Francisco, California, USA")), QString());
}

QTEST_APPLESS_MAIN(TestGst)
#include "tst_gst.moc"
