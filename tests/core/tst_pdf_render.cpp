/*
 * Renders invoices, kacha bills and receipts to PDF bytes, reads them back, and checks the words,
 * their positions in millimetres, and the page and image counts. A test builds a payload, wraps it
 * with record or loads a whole record through fixture, passes it to renderDocumentPdf, and queries
 * the result of readBack. WORD fetches a word and stops the test if it is missing; NEAR then
 * compares an edge or baseline with the expected place. The tests share no state, so they can run
 * alone or in any order. Image decoding is also tested directly, without a page.
 */
#include "support/PdfReadBack.h"
#include "pdf/DocumentPdf.h"
#include "pdf/PdfCanvas.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QPainter>
#include <QTest>

#include <algorithm>
#include <cmath>

using namespace qv;

namespace {

// The bound is strict and applies both ways: with 105.0 expected, 104.7 passes and 104.6 fails.
constexpr double kTolerance = 0.35; // mm

using test::kMmPerPt;
using Word = test::PdfWord;
using ReadBack = test::PdfReadBack;

ReadBack readBack(const QByteArray& pdf, const QString& pngName = {}) { return test::readPdf(pdf, pngName, 60); }

// A missing file ends the whole run through qFatal, because QVERIFY returns without a value and
// cannot be used in a function that returns an object. The directory macro must expand to a string
// literal for QStringLiteral to accept it.
QJsonObject fixture(const QString& name)
{
    QFile f(QStringLiteral(QUORVIX_FIXTURES_DIR) + "/pdf/" + name);
    if (!f.open(QIODevice::ReadOnly))
        qFatal("missing fixture %s", qPrintable(name));
    return QJsonDocument::fromJson(f.readAll()).object();
}

// The encoder format and the media type in the label are separate arguments, so a test can build
// an image whose label does not match its bytes.
QString dataUrl(const char* format, const char* mediaType, QSize size = {60, 40})
{
    QImage img(size, QImage::Format_RGB32);
    // A new QImage holds uninitialised pixels, so it is filled before anything is drawn on it.
    img.fill(QColor(30, 80, 200));
    // The painter is a temporary that ends with this statement, so painting is finished before the
    // image is saved. For the default 60 x 40 size the yellow patch is 20 x 13 pixels.
    QPainter(&img).fillRect(QRect(QPoint(10, 10), size / 3), Qt::yellow);
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, format);
    return QStringLiteral("data:%1;base64,").arg(mediaType) + QString::fromLatin1(bytes.toBase64());
}

// The outer fields act as fallbacks: R-1 prints when the payload has no invoice number, and Record
// Customer when the client has no name. Tests below rely on both.
QJsonObject record(const QJsonObject& payload)
{
    return {{"payload", payload}, {"billNumber", "R-1"}, {"date", "2026-01-02"}, {"customer", "Record Customer"}, {"phone", "12345"}};
}

// On failure QVERIFY2 returns from the enclosing function, so this belongs directly in a test slot
// that returns void. Both arguments appear more than once in the expansion and should have no side
// effects. The message quotes the expression itself, which tells neighbouring checks apart.
#define NEAR(actual, expected) QVERIFY2(qAbs((actual) - (expected)) < kTolerance, \
    qPrintable(QStringLiteral("%1 is %2, expected %3").arg(#actual).arg(actual).arg(expected)))

// Expects a ReadBack called back in the calling scope and declares the pointer there, so each name
// can be used once per scope. It expands to two statements and cannot be the body of an if without
// braces. The check stops the test before a null pointer is read, and a page number may follow the
// text.
#define WORD(var, ...) const Word* var = back.find(__VA_ARGS__); QVERIFY2(var, "word not found: " #__VA_ARGS__)

} // namespace

class TestPdfRender : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void taxInvoice();
    void taxHeads_data();
    void taxHeads();
    void kachaBillInHindi();
    void receipt();
    void sixtyLines();
    void tenLinesAndCopies();
    void noLines();
    void images();
    void decodesImageKinds_data();
    void decodesImageKinds();
    void bankLookup();
};

// The printed figures must agree with each other: 10,850.50 less the 100.00 discount is 10,750.50,
// plus 789.20 for each of the two tax heads is 12,328.90, and a round off of 0.10 brings it to
// 12,329.00.
void TestPdfRender::taxInvoice()
{
    const QJsonObject rec = fixture("tax-invoice.json");
    const ReadBack back = readBack(renderDocumentPdf(rec, {}, documentBankDetails(rec)), "pdf-tax-invoice");
    QCOMPARE(back.pages, 1);
    QCOMPARE(back.images, 2);

    const auto title = back.phrase("TAX INVOICE");
    QCOMPARE(title.size(), 2);
    // The two title words are measured as one, from the left of the first to the right of the
    // second. Their middle must fall on 105 mm, half the 210 mm width of A4.
    NEAR((title[0]->left + title[1]->right) / 2, 105.0);
    NEAR(title[0]->baseline(14), 15.0);
    WORD(caption, "RECIPIENT");
    NEAR(caption->right, 200.0);

    // Company band with a logo: text from x 35.
    WORD(company, "Shree");
    NEAR(company->left, 35.0);
    NEAR(company->baseline(10.5), 25.0);
    WORD(gstin, "GSTIN:");
    NEAR(gstin->baseline(8), 29.6);
    WORD(number, "INV-0042");
    NEAR(number->left, 105.0);
    NEAR(number->baseline(8.5), 30.0);
    WORD(place, "Gujarat");
    NEAR(place->left, 105.0);

    // Items: the discount column appears and the discounted line shows its MRP.
    WORD(disc, "Disc.");
    WORD(percent, "10%");
    // The column is located by its heading and not by a fixed position, so the check still holds
    // if the column moves, as long as heading and cell stay centred on each other.
    NEAR(percent->centre(), disc->centre());
    QVERIFY(back.find("500.00"));
    WORD(colour, "Colour");
    WORD(blue, "Blue");
    NEAR(blue->centre(), colour->centre());
    QVERIFY(back.hasLine("802.54 (18%)")); // after its share of the discount
    QVERIFY(back.hasLine("10 pcs"));
    QVERIFY(back.hasLine("5 PCS"));

    // Totals: two rates give "Total" captions; the 100 rupee discount is shared by the lines and shown.
    QVERIFY(back.hasLine("CGST Total"));
    QVERIFY(back.hasLine("You saved INR 500.00"));
    WORD(total, "12,329.00");
    // Amounts are checked by their right edge, which stays put however many digits the figure has.
    NEAR(total->right, 198.0);
    QVERIFY(back.hasLine("Round Off 0.10"));
    QVERIFY(back.hasLine("Gross Amount 10,850.50"));
    QVERIFY(back.hasLine("Discount -100.00"));
    QVERIFY(back.hasLine("Taxable Amount 10,750.50"));
    QVERIFY(back.hasLine("INR Twelve Thousand Three Hundred Twenty Nine Rupees Only."));
    WORD(totalRow, "TOTAL");
    NEAR(totalRow->right, 52.5);
    QVERIFY(back.hasLine("6205 4,458.53 9% 401.27 9% 401.27 802.54"));
    // Each head is rounded before the two are added: 9% of 347.27 is 31.25, and twice that is
    // 62.50. Taking 18% in one step would give 62.51.
    QVERIFY(back.hasLine("9988 347.27 9% 31.25 9% 31.25 62.50"));
    QVERIFY(back.hasLine("Reverse Charge: No"));
    QVERIFY(back.hasLine("Amount Payable: 12,329.00"));

    // Bank band from the document's own (snake case) fields, signature and notes.
    WORD(account, "50200012345678");
    NEAR(account->left, 44.0);
    WORD(signatory, "Signatory");
    NEAR(signatory->right, 196.0);
    QVERIFY(back.hasLine("Goods once sold will not be taken back."));
}

// Each row names both the lines that must print and the words that must not, so a wrong tax head
// fails even when the right one is also there.
void TestPdfRender::taxHeads_data()
{
    QTest::addColumn<QJsonObject>("company");
    QTest::addColumn<QJsonObject>("client");
    QTest::addColumn<QString>("picture");
    QTest::addColumn<QStringList>("lines");
    QTest::addColumn<QStringList>("absent");
    // The rice price of 450 includes 5% tax: 450 / 1.05 is 428.57, leaving 21.43 as a single IGST
    // amount. With 1,000.00 of soap and its 180.00 tax, the payable sum is 1,630.00.
    QTest::newRow("inter-State to a registered buyer")
        << QJsonObject{{"name", "Pune Traders"}, {"gstin", "27AAPFU0939F1ZV"}, {"address", "FC Road, Pune 411004"}}
        << QJsonObject{{"name", "Bengaluru Mart"}, {"gstin", "29AAGCB7383J1Z4"}, {"address", "Chickpet\nBengaluru 560053"},
               {"shippingAddress", "Godown 4, Peenya, Bengaluru 560058"}}
        << "pdf-inter-state"
        << QStringList{"29-Karnataka", "GSTIN: 29AAGCB7383J1Z4", "State: Karnataka (29)", "Ship To:", "Reverse Charge: No",
               "IGST Total", "Integrated Tax", "1006 428.57 5% 21.43 21.43", "3401 1,000.00 18% 180.00 180.00",
               "Taxable Amount 1,428.57", "Amount Payable: 1,630.00"}
        << QStringList{"CGST", "SGST", "Central Tax"};
    // The same 450 is now split over two heads. Each is rounded to 10.71, together 21.42, so the
    // taxable value becomes 428.58 to keep the sum at 450.00, a paisa more than in the inter-State
    // row. The buyer has no GSTIN, only a State code.
    QTest::newRow("inside a Union Territory without legislature")
        << QJsonObject{{"name", "Sector 17 Stores"}, {"gstin", "04AABCU9603R1ZV"}}
        << QJsonObject{{"name", "Walk-in"}, {"stateCode", "04"}}
        << "pdf-union-territory"
        << QStringList{"04-Chandigarh", "State: Chandigarh (04)", "CGST Total", "UTGST Total", "1006 428.58 2.5% 10.71 2.5% 10.71 21.42"}
        << QStringList{"IGST", "SGST"};
}

// The tax heads follow the place of supply: IGST across States, UTGST inside a Union Territory, with
// the buyer's GSTIN and State, the ship-to address and one summary row per HSN code and rate.
void TestPdfRender::taxHeads()
{
    QFETCH(QJsonObject, company);
    QFETCH(QJsonObject, client);
    QFETCH(QString, picture);
    QFETCH(QStringList, lines);
    QFETCH(QStringList, absent);
    // The soap has no rate of its own and takes the payment's 18%; without taxInclusive its price
    // is read as before tax.
    const QJsonObject payload{
        {"documentType", "invoice"}, {"company", company}, {"client", client},
        {"invoice", QJsonObject{{"number", "INV-2026-101"}, {"issueDate", "2026-12-20"}}},
        {"payment", QJsonObject{{"taxRate", 18}}},
        {"items", QJsonArray{QJsonObject{{"productName", "Rice 25 kg"}, {"hsnSac", "1006"}, {"quantity", 1}, {"rate", 450}, {"taxRate", 5}, {"taxInclusive", true}},
                   QJsonObject{{"productName", "Soap carton"}, {"hsnSac", "3401"}, {"quantity", 2}, {"rate", 500}}}},
    };
    const ReadBack back = readBack(renderDocumentPdf(record(payload), {}, BankDetails{}), picture);
    const QString text = back.pageText(1);
    // A text may be found as a line or anywhere in the page text; either is enough.
    for (const QString& line : lines)
        QVERIFY2(back.hasLine(line) || text.contains(line), qPrintable(line + QStringLiteral("\n") + text));
    // This is a plain substring search, which works for these heads because UTGST does not contain
    // SGST and IGST does not contain CGST.
    for (const QString& word : absent)
        QVERIFY2(!text.contains(word), qPrintable(word));
}

// The payload deliberately holds a GSTIN, an HSN code and an 18% rate, so their absence from the
// page shows that the kacha type leaves them out. The amounts are 2.5 x 120 = 300.00, less the
// discount of 5, giving 295.00.
void TestPdfRender::kachaBillInHindi()
{
    QJsonObject payload{
        {"documentType", "kacha"},
        {"company", QJsonObject{{"name", "Ram Kirana"}, {"gstin", "09AAAAA0000A1Z5"}}},
        {"client", QJsonObject{{"name", QString::fromUtf8("मोहन लाल शर्मा")}, {"address", QString::fromUtf8("श्री निवास, लंका, वाराणसी")}}},
        {"payment", QJsonObject{{"taxRate", 18}, {"discount", 5}, {"accountName", "Northwind Creative"}, {"bankName", "State Bank"}}},
        {"notes", QString::fromUtf8("₹ 500 advance received")},
        {"items", QJsonArray{QJsonObject{{"productName", "Rice"}, {"quantity", 2.5}, {"rate", 120}, {"unit", "kg"}, {"hsnSac", "1006"}}}},
    };
    const ReadBack back = readBack(renderDocumentPdf(record(payload), {}, BankDetails{}), "pdf-kacha-hindi");
    QVERIFY2(back.fonts.contains("NotoSansDevanagari-Bold"), qPrintable(back.fonts));
    QCOMPARE(back.pages, 1);
    QVERIFY(!back.pageText(1).contains("GSTIN"));
    QVERIFY(!back.pageText(1).contains("HSN"));
    QVERIFY(!back.pageText(1).contains("CGST"));
    QVERIFY(!back.pageText(1).contains("Taxable"));
    QVERIFY(!back.pageText(1).contains("State Bank")); // demonstration details never print
    WORD(billType, "Kachaa");
    NEAR(billType->left, 105.0);
    QVERIFY(back.hasLine("2.5 kg 300.00")); // the quantity as weighed; no tax on a kacha bill's line amount
    // 354.00 is what the line would come to with 18% added to 300.00.
    QVERIFY(!back.pageText(1).contains("354.00"));
    QVERIFY(back.hasLine("Subtotal 295.00"));
    WORD(received, "Received:");
    NEAR(received->right, 156.0);
    QVERIFY(back.hasLine("Received: 295.00"));
    // The Hindi name is drawn (in the Devanagari fallback) where the name goes.
    const Word* name = nullptr;
    // Takes the leftmost word with a Devanagari letter in a band 50 to 70 mm down page 1. Script
    // and place are checked, not spelling, so the test does not depend on how the reader puts the
    // Hindi letters back together.
    for (const auto& w : back.words) {
        const bool devanagari = std::any_of(w.text.begin(), w.text.end(), [](QChar c) { return c.script() == QChar::Script_Devanagari; });
        if (w.page == 1 && w.top > 50 && w.top < 70 && devanagari && (!name || w.left < name->left))
            name = &w;
    }
    QVERIFY(name);
    NEAR(name->left, 12.0);
}

// The payload has no company, no document number and an empty client address, so the seller's name
// must come from the function's argument and the rest from the record.
void TestPdfRender::receipt()
{
    const QJsonObject payload{{"documentType", "receipt"}, {"client", QJsonObject{{"address", ""}}},
        {"items", QJsonArray{QJsonObject{{"description", "Advance for order 17"}, {"quantity", 1}, {"rate", 5000}}}}};
    const ReadBack back = readBack(renderDocumentPdf(record(payload), "Fallback Co", BankDetails{}), "pdf-receipt");
    QVERIFY(back.find("RECEIPT"));
    QVERIFY(back.hasLine("PAYMENT RECEIPT"));
    QVERIFY(back.hasLine("Payment For:"));
    // The capitalised form picks out the document type's value; the titles on the page are in
    // upper case.
    WORD(receiptValue, "Receipt");
    NEAR(receiptValue->left, 105.0);
    QVERIFY(back.hasLine("Record Customer"));   // the record's customer when the client has none
    QVERIFY(back.hasLine("For Fallback Co")); // company name argument
    QVERIFY(back.hasLine("R-1"));
    QVERIFY(back.hasLine("Received: 5,000.00"));
    QVERIFY(!back.pageText(1).contains("HSN"));
}

void TestPdfRender::sixtyLines()
{
    QJsonArray items;
    // Every tenth item has a description of four lines, so row heights differ and the page breaks
    // are tested with uneven rows.
    for (int i = 1; i <= 60; ++i)
        items.append(QJsonObject{{"productName", QStringLiteral("Item %1").arg(i)}, {"hsnSac", "8471"}, {"quantity", 1}, {"rate", 100},
            {"description", i % 10 == 0 ? "Line one\nLine two\nLine three\nLine four" : ""}});
    const QJsonObject payload{{"documentType", "invoice"}, {"payment", QJsonObject{{"taxRate", 18}}}, {"items", items}};
    const ReadBack back = readBack(renderDocumentPdf(record(payload), {}, BankDetails{}), "pdf-sixty-lines");
    QVERIFY(back.pages >= 3);
    for (int page = 2; page <= back.pages; ++page) {
        const Word* header = back.find("Taxable", page);
        // The pages between the first and the last must repeat the table heading. The last may
        // hold only the totals, so its heading is checked only if there is one.
        if (page < back.pages || header) {
            QVERIFY2(header, qPrintable(QStringLiteral("no table header on page %1").arg(page)));
            NEAR(header->baseline(7.4), 22.8);
        }
    }
    // Rows never pass 239 mm; the second page starts at 25 mm.
    for (const auto& w : back.words)
        if (w.text.startsWith("Item") && w.top > 30)
            QVERIFY2(w.bottom < 239, qPrintable(w.text));
    const Word* firstOnPage2 = nullptr;
    // Looks for the topmost Item below 24 mm on page 2. The limit skips the table heading, whose
    // baseline is at 22.8 mm, and leaves the first row.
    for (const auto& w : back.words)
        if (w.page == 2 && w.text == "Item" && w.top > 24 && (!firstOnPage2 || w.top < firstOnPage2->top))
            firstOnPage2 = &w;
    QVERIFY(firstOnPage2);
    NEAR(firstOnPage2->baseline(7.2), 30.0);
    QVERIFY(back.hasLine("Total Items / Qty : 60 / 60", back.pages));
    // Sixty lines of 100 make 6,000, and 18% adds 1,080.
    QVERIFY(back.hasLine("Amount Payable: 7,080.00"));
    // Every page says which it is; a continuation page names the document.
    QVERIFY(back.hasLine(QStringLiteral("Page 1 of %1").arg(back.pages), 1));
    // arg fills both places marked %1 with the same number, so on a three-page bill this reads
    // Page 3 of 3.
    QVERIFY(back.hasLine(QStringLiteral("Page %1 of %1").arg(back.pages), back.pages));
    QVERIFY(back.hasLine("TAX INVOICE R-1 (continued)", 2));
    QVERIFY(!back.pageText(1).contains("(continued)"));
}

// A bill of ten lines keeps its totals, bank details and signature on the one page; three copies are
// the same pages under the three captions.
void TestPdfRender::tenLinesAndCopies()
{
    QJsonArray items;
    for (int i = 1; i <= 10; ++i)
        items.append(QJsonObject{{"productName", QStringLiteral("Item %1").arg(i)}, {"hsnSac", i % 3 ? "8471" : "8473"}, {"quantity", 1},
            {"rate", 100}, {"taxRate", i % 2 ? 18 : 12}});
    const QJsonObject payload{{"documentType", "invoice"}, {"payment", QJsonObject{{"taxRate", 18}, {"bankName", "HDFC Bank"}}},
        {"items", items}, {"notes", "Thank you."}};
    const ReadBack one = readBack(renderDocumentPdf(record(payload), {}, BankDetails{}), "pdf-ten-lines");
    QCOMPARE(one.pages, 1);
    QVERIFY(one.hasLine("Authorized Signatory", 1));
    // A document that fits on one page carries no page count.
    QVERIFY(!one.pageText(1).contains("Page 1"));

    QJsonObject copies = record(payload);
    // The list of copies belongs to the record, beside the payload and not inside it.
    copies.insert("copies", QJsonArray{"original", "duplicate", "triplicate"});
    const ReadBack three = readBack(renderDocumentPdf(copies, {}, BankDetails{}));
    QCOMPARE(three.pages, 3);
    QVERIFY(three.pageText(1).contains("ORIGINAL FOR RECIPIENT"));
    QVERIFY(three.pageText(2).contains("DUPLICATE FOR TRANSPORTER"));
    QVERIFY(three.pageText(3).contains("TRIPLICATE FOR SUPPLIER"));
    // The third page must be a full bill with its own totals, and must show them just once.
    QCOMPARE(three.pageText(3).count("Amount Payable:"), 1);
}

// The record has no payload at all, so this covers the defaults: a placeholder company name, CGST
// and SGST as the heads when no State is known, and zeros in every total checked here.
void TestPdfRender::noLines()
{
    const QJsonObject rec{{"billNumber", "E-1"}};
    const ReadBack back = readBack(renderDocumentPdf(rec, {}, BankDetails{}), "pdf-no-lines");
    QCOMPARE(back.pages, 1);
    const auto none = back.phrase("No line items");
    QCOMPARE(none.size(), 3);
    NEAR(none[0]->left, 12.0);
    QVERIFY(back.hasLine("Total Items / Qty : 0 / 0"));
    QVERIFY(back.hasLine("CGST Total 0.00"));
    QVERIFY(back.hasLine("SGST Total 0.00"));
    QVERIFY(back.hasLine("Round Off 0.00"));
    QVERIFY(back.hasLine("INR Zero Rupees Only."));
    QVERIFY(back.hasLine("TOTAL 0.00 0.00 0.00 0.00"));
    QVERIFY(back.hasLine("Company"));
    // Zero must not print with a minus sign, which a sum or round off of negative zero would
    // otherwise bring in.
    QVERIFY(!back.pageText(1).contains("-0.00"));
}

// The first pass embeds a large PNG logo and a JPEG signature and expects two images. The second
// gives data that cannot be decoded for both: the document must still render, with no images and
// the company name in the same place.
void TestPdfRender::images()
{
    QJsonObject payload{{"company", QJsonObject{{"name", "Logo Co"}, {"logoData", dataUrl("PNG", "image/png", {2000, 2000})}}},
        {"signature", QJsonObject{{"imageData", dataUrl("JPEG", "image/jpeg")}}}};
    ReadBack back = readBack(renderDocumentPdf(record(payload), {}, BankDetails{}), "pdf-logo-signature");
    QCOMPARE(back.images, 2);
    NEAR(back.find("Logo")->left, 35.0);

    // insert replaces the whole company object, so the good logoData from the first pass is gone
    // and only the bad logo is left.
    payload.insert("company", QJsonObject{{"name", "Logo Co"}, {"logo", "data:image/png;base64,bm90IGFuIGltYWdl"}});
    payload.insert("signature", QJsonObject{{"imageData", "data:image/gif;base64,####"}});
    back = readBack(renderDocumentPdf(record(payload), {}, BankDetails{}));
    QCOMPARE(back.images, 0);
    NEAR(back.find("Logo")->left, 35.0); // an undecodable logo still keeps its room
}

void TestPdfRender::decodesImageKinds_data()
{
    QTest::addColumn<QString>("url");
    QTest::addColumn<bool>("decodes");
    QTest::newRow("png") << dataUrl("PNG", "image/png") << true;
    QTest::newRow("jpeg") << dataUrl("JPEG", "image/jpeg") << true;
    QTest::newRow("jpg") << dataUrl("JPEG", "image/jpg") << true;
    // Needs Qt's WebP image plugin, both to encode the sample and to decode it.
    QTest::newRow("webp") << dataUrl("WEBP", "image/webp") << true;
    QTest::newRow("unknown type tried as png") << dataUrl("PNG", "application/octet-stream") << true;
    // A type that is not recognised is tried as PNG only, with no look at the bytes for another
    // format, so a good JPEG under this label gives a null image.
    QTest::newRow("jpeg labelled svg is not png") << dataUrl("JPEG", "image/svg+xml") << false;
    QTest::newRow("garbage") << "data:image/png;base64,AAAA" << false;
    QTest::newRow("not a data url") << "https://example.com/logo.png" << false;
}

void TestPdfRender::decodesImageKinds()
{
    QFETCH(QString, url);
    QFETCH(bool, decodes);
    QCOMPARE(!pdf::decodeDataUrlImage(url).isNull(), decodes);
}

// Covers the form of renderDocumentPdf that takes a function for fetching the bank accounts and
// returns a future. The payment names account 7 and also has an account number of its own; the
// fetched account with that id must win.
void TestPdfRender::bankLookup()
{
    const QJsonObject payload{{"payment", QJsonObject{{"bankAccountId", 7}, {"accountNumber", "9876543210"}}}};
    int calls = 0;
    // The lambda refers to the local counter, so the future has to finish before this function
    // ends.
    auto future = renderDocumentPdf(record(payload), {}, [&] {
        ++calls;
        return QtFuture::makeReadyFuture(QJsonArray{QJsonObject{{"id", 7}, {"bankName", "Canara Bank"}, {"accountNumber", "110022"},
            {"accountHolderName", "Holder"}, {"ifscCode", "CNRB0001"}, {"branchName", "Main"}}});
    });
    // Waiting here runs no event loop, which is fine because the lookup returns a future that is
    // already complete.
    future.waitForFinished();
    QCOMPARE(calls, 1);
    const ReadBack back = readBack(future.result());
    QVERIFY(back.hasLine("Canara Bank"));
    QVERIFY(back.find("110022"));
    // The payment's own number must give way entirely, not print next to the one that was looked
    // up.
    QVERIFY(!back.pageText(1).contains("9876543210"));
}

QTEST_MAIN(TestPdfRender)
#include "tst_pdf_render.moc"
