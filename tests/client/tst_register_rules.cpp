// The sales register's rules without widgets: rows from records, the rows loaded, the menu's
// place, and the WhatsApp number, link, file name and link path.
#include "app/ExternalLinks.h"
#include "billing/RegisterRows.h"
#include "billing/WhatsAppShare.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QSettings>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using namespace qv;
using namespace qv::registers;

namespace {

// Builds a register record as the service sends it. A default-made QJsonValue is Null, not
// Undefined, so a caller that passes QJsonValue() gets a "status" key holding null; only an
// Undefined value leaves the key out.
QJsonObject record(const QString& number, const QJsonValue& status, double total, const QJsonObject& payload = {})
{
    QJsonObject r{{"invoiceNumber", number}, {"total", total}, {"payload", payload}};
    if (!status.isUndefined())
        r.insert("status", status);
    return r;
}

// One record for each way a status is read: lower-cased, turned into "pending" (Sent, overdue),
// missing, and kept as it is (Cancelled). loadedRows() relies on there being five and on these
// numbers.
RegisterList sampleList()
{
    const QJsonObject asha{{"client", QJsonObject{{"name", "Asha Stores"}, {"phone", "98450 12345"}}}};
    RegisterList list;
    list.setRecords({record("INV-001", "Paid", 1180, asha), record("INV-002", "Sent", 500.5),
                     record("INV-003", "overdue", 100), record("INV-004", QJsonValue(), 20),
                     record("QT-9", "Cancelled", 75, QJsonObject{{"client", QJsonObject{{"name", "Ravi"}}}})},
                    QStringLiteral("Green Leaf"));
    return list;
}

} // namespace

// Qt Test runs the slots in the order declared here, initTestCase() once before the others. A slot
// ending in _data fills the table for the slot of the same name, which then runs once for each row
// and reads it with QFETCH.
class TestRegisterRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void documentTexts();
    void status_data();
    void status();
    void rowFields();
    void loadedRows();
    void menuPosition_data();
    void menuPosition();
    void whatsAppNumber_data();
    void whatsAppNumber();
    void whatsAppLink();
    void fileNames_data();
    void fileNames();
    void linkPath();
};

void TestRegisterRules::initTestCase()
{
    QStandardPaths::setTestModeEnabled(true);
    // The setting outlives a run. A value left behind would replace the wa.me base that
    // whatsAppLink() and linkPath() expect.
    QSettings().remove(QLatin1String(whatsapp::kClickToChatSetting));
}

void TestRegisterRules::documentTexts()
{
    const DocumentTexts invoice = textsFor(QStringLiteral("invoice"));
    QCOMPARE(invoice.drawerTitle(), QStringLiteral("New Sales Entry"));
    QCOMPARE(invoice.searchPlaceholder(), QStringLiteral("Search by transaction, customers, invoice etc..."));
    QCOMPARE(invoice.emptyText(), QStringLiteral("No invoices found yet."));
    const DocumentTexts kacha = textsFor(QStringLiteral("kacha"));
    QCOMPARE(kacha.createButton(), QStringLiteral("+ Create Kachaa Bill"));
    QCOMPARE(kacha.drawerTitle(), QStringLiteral("New Kachaa Bill"));
    QCOMPARE(kacha.searchPlaceholder(), QStringLiteral("Search by kachaa bill, customer, phone..."));
    // The label is lower-cased inside the question, while the button and the title above keep its
    // capitals.
    QCOMPARE(kacha.cancelQuestion("K-7"), QStringLiteral("Cancel kachaa bill K-7?"));
    QCOMPARE(textsFor(QStringLiteral("receipt")).numberColumn, QStringLiteral("Receipt #"));
    // An unknown type gets the invoice texts, not empty ones.
    QCOMPARE(textsFor(QStringLiteral("anything")).label, QStringLiteral("Invoice"));
    // The e-way bill entry: invoices and barcode bills only.
    for (const char* type : {"invoice", "barcode"})
        QVERIFY(textsFor(QLatin1String(type)).offersEwayBill());
    for (const char* type : {"quotation", "receipt", "kacha"})
        QVERIFY(!textsFor(QLatin1String(type)).offersEwayBill());
}

// Covers the order in which rowStatus() looks: the record's own status, then
// payload.invoice.status, then "draft". Sent and overdue both become "pending" whatever their
// case; other values are only lower-cased.
void TestRegisterRules::status_data()
{
    QTest::addColumn<QJsonObject>("record");
    QTest::addColumn<QString>("status");
    const QJsonObject docPaid{{"invoice", QJsonObject{{"status", "Paid"}}}};
    QTest::newRow("record status lower-cased") << record("A", "Paid", 0) << "paid";
    QTest::newRow("sent is pending") << record("A", "Sent", 0) << "pending";
    QTest::newRow("overdue is pending") << record("A", "OVERDUE", 0) << "pending";
    QTest::newRow("document status when record has none") << record("A", QJsonValue(), 0, docPaid) << "paid";
    // An empty string counts as no status, just as null does in the row above, so the document's
    // "Paid" decides.
    QTest::newRow("empty record status falls back") << record("A", "", 0, docPaid) << "paid";
    QTest::newRow("no status anywhere") << record("A", QJsonValue(), 0) << "draft";
    QTest::newRow("other kept") << record("A", "Cancelled", 0) << "cancelled";
}

void TestRegisterRules::status()
{
    QFETCH(QJsonObject, record);
    QFETCH(QString, status);
    QCOMPARE(rowStatus(record), status);
}

// The first record fills the fields that compete with each other, to show which one wins; the
// second has almost none, to show what each field falls back to.
void TestRegisterRules::rowFields()
{
    const QJsonObject payload{{"client", QJsonObject{{"name", "Asha"}, {"email", "a@x.in"}, {"phone", "98450 12345"}}},
                              {"invoice", QJsonObject{{"issueDate", "2026-04-01"}}},
                              {"payment", QJsonObject{{"upiId", "shop@upi"}, {"bankName", "SBI"}}}};
    QJsonObject full = record("INV-1", "Paid", 1180.5, payload);
    // Differs from the payload's client name on purpose: the record's own clientName must win. The
    // e-mail is given only in the payload and is taken from there.
    full.insert("clientName", "Asha Traders");
    full.insert("updatedAt", "2026-04-20T10:00:00Z");
    full.insert("createdAt", "2026-03-02T10:00:00Z");
    const QJsonObject row = registerRow(full, "Green Leaf");
    QCOMPARE(row.value("id").toString(), QStringLiteral("INV-1"));
    QCOMPARE(row.value("amount").toDouble(), 1180.5);
    QCOMPARE(row.value("customer").toString(), QStringLiteral("Asha Traders"));
    QCOMPARE(row.value("email").toString(), QStringLiteral("a@x.in"));
    // The payment has both a UPI id and a bank name, and the UPI id wins. A bank name alone gives
    // "bank", and neither gives "online".
    QCOMPARE(row.value("mode").toString(), QStringLiteral("upi"));
    // The issue date is shown as written and comes before createdAt, which is used only when there
    // is no issue date and is then reformatted: 2026-03-02 becomes 2/3/2026 in the bare record
    // below.
    QCOMPARE(rowDate(row), QStringLiteral("2026-04-01"));
    QCOMPARE(rowAge(row), QStringLiteral("updated 20/4/2026"));
    // 10:00 UTC is shown in Indian time, 5 hours 30 minutes ahead: 3:30 pm.
    QCOMPARE(rowTime(row), QStringLiteral("20/4/2026, 3:30:00 pm"));

    // Nothing but a number and a creation time: every fallback.
    const QJsonObject bare{{"invoiceNumber", "INV-2"}, {"createdAt", "2026-03-02T10:00:00Z"}};
    const QJsonObject empty = registerRow(bare, "Green Leaf");
    QCOMPARE(empty.value("amount").toDouble(), 0.0);
    QCOMPARE(empty.value("customer").toString(), QStringLiteral("Walk-in customer"));
    QCOMPARE(empty.value("phone").toString(), QStringLiteral("+91 90000 00000"));
    QCOMPARE(empty.value("mode").toString(), QStringLiteral("online"));
    QCOMPARE(rowDate(empty), QStringLiteral("2/3/2026"));
    // Age and time go by updatedAt alone. The bare record has a createdAt, yet both give their
    // fixed wording instead of using it.
    QCOMPARE(rowAge(empty), QStringLiteral("recently updated"));
    QCOMPARE(rowTime(empty), QStringLiteral("Just now"));
    QCOMPARE(registerRow(record("B", "", 0, QJsonObject{{"payment", QJsonObject{{"bankName", "SBI"}}}}), {})
                 .value("mode").toString(), QStringLiteral("bank"));

    // An empty company name is passed over as if missing, and the trade name comes before the
    // person's full name.
    QCOMPARE(businessName({{"companyName", ""}, {"tradeBrandName", "Leaf"}, {"fullName", "Asha"}}), QStringLiteral("Leaf"));
    QCOMPARE(businessName({}), QStringLiteral("ZEROZAD TRADERS"));
}

// Rows are read once; a further page skips the rows already held.
void TestRegisterRules::loadedRows()
{
    RegisterList list = sampleList();
    QCOMPARE(list.size(), 5);
    QCOMPARE(list.status(list.indexOf("INV-003")), QStringLiteral("pending"));
    // INV-004 has a null status and an empty payload, so nothing is left but "draft".
    QCOMPARE(list.status(list.indexOf("INV-004")), QStringLiteral("draft"));
    QCOMPARE(list.at(0).total, 1180.0);
    QCOMPARE(list.row(list.indexOf("QT-9")).value("customer").toString(), QStringLiteral("Ravi"));
    QCOMPARE(list.indexOf("missing"), -1);
    // The page overlaps the rows held: INV-004 is already there and is skipped, INV-005 is new.
    // appendRows() returns only what it added, so one record comes back, the size goes from 5 to 6
    // and the new row sits at index 5.
    const QJsonArray added = list.appendRows(api::readRecords<invoices::RegisterRow>(QJsonArray{record("INV-004", "Draft", 20), record("INV-005", "Paid", 9)}));
    QCOMPARE(added.size(), 1);
    QCOMPARE(added[0]["invoiceNumber"].toString(), QStringLiteral("INV-005"));
    QCOMPARE(list.size(), 6);
    QCOMPARE(list.records().size(), 6);
    QCOMPARE(list.indexOf("INV-005"), 5);
    // The text starts at page 1 when there are pages, and at 0 when there are none.
    QCOMPARE(pageText(0), QStringLiteral("0 / 0"));
    QCOMPARE(pageText(3), QStringLiteral("1 / 3"));
}

// Expected places in a 1280 × 800 window for a menu 244 wide, with a gap of 8 to the button and a
// margin of 12 to the window's edges. First row: x = 900 + 40 - 244 = 696, y = 300 + 30 + 8 = 338.
// QRect::right() and bottom() give one less than x + width and y + height, so using them would put
// the menu a pixel off.
void TestRegisterRules::menuPosition_data()
{
    QTest::addColumn<QRect>("button");
    QTest::addColumn<int>("menuHeight");
    QTest::addColumn<QPoint>("at");
    // The button's right edge is at x + width; its bottom at y + height.
    QTest::newRow("under the button, right-aligned") << QRect(900, 300, 40, 30) << 200 << QPoint(940 - 244, 338);
    // Right-aligned, the menu would start at 1280 - 244 = 1036; the margin pulls it back to 1024.
    QTest::newRow("kept 12 from the right edge") << QRect(1250, 300, 30, 30) << 200 << QPoint(1280 - 244 - 12, 338);
    // Right-aligned, it would start at 40 - 244 = -204, outside the window, so it is held at 12.
    QTest::newRow("kept 12 from the left edge") << QRect(0, 300, 40, 30) << 200 << QPoint(12, 338);
    // A height of 0 means not measured yet, so the menu is not flipped above the button: 790 + 30
    // + 8 = 828 is only held to 800 - 12 = 788.
    QTest::newRow("no height known: the plain rule") << QRect(900, 790, 40, 30) << 0 << QPoint(696, 788);
    // Below, it would run from 738 to 938, past the window's 800, so it goes above: 700 - 8 - 200
    // = 492.
    QTest::newRow("no room below: above the button") << QRect(900, 700, 40, 30) << 200 << QPoint(696, 492);
}

void TestRegisterRules::menuPosition()
{
    QFETCH(QRect, button);
    QFETCH(int, menuHeight);
    QFETCH(QPoint, at);
    QCOMPARE(registers::menuPosition(button, QSize(1280, 800), menuHeight), at);
}

void TestRegisterRules::whatsAppNumber_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("number");
    QTest::newRow("ten digits get 91") << "98450 12345" << "919845012345";
    QTest::newRow("+91 and spaces") << "+91 98450 12345" << "919845012345";
    // The digits are 00919845012345; without the leading zeros the country code is already in
    // front, so no second 91 is added.
    QTest::newRow("leading zeros dropped past ten") << "0091-98450-12345" << "919845012345";
    QTest::newRow("zero-prefixed ten digits stay eleven") << "09845012345" << "9845012345";
    QTest::newRow("short numbers unchanged") << "12345" << "12345";
    QTest::newRow("no digits") << "call me" << "";
}

void TestRegisterRules::whatsAppNumber()
{
    QFETCH(QString, phone);
    QFETCH(QString, number);
    QCOMPARE(whatsapp::normaliseWhatsAppNumber(phone), number);
}

void TestRegisterRules::whatsAppLink()
{
    // The text is percent-encoded as UTF-8, so ₹ becomes three bytes and a line break %0A. The "&"
    // must become %26, or it would end the text parameter and lose the rest of the message.
    QCOMPARE(whatsapp::buildWhatsAppLink("98450 12345", "Hi Asha,\n₹1 & more"),
             QStringLiteral("https://wa.me/919845012345?text=Hi%20Asha%2C%0A%E2%82%B91%20%26%20more"));
    // Without a number the link still carries the text, with nothing between the slash and the
    // question mark.
    QCOMPARE(whatsapp::buildWhatsAppLink("", "Hi"), QStringLiteral("https://wa.me/?text=Hi"));
    // The configured base replaces wa.me. It ends in a slash, and the link must not get a second
    // one.
    QSettings().setValue(QLatin1String(whatsapp::kClickToChatSetting), "https://chat.example.in/send/");
    QCOMPARE(whatsapp::buildWhatsAppLink("12345", "x"), QStringLiteral("https://chat.example.in/send/12345?text=x"));
    // Later slots share these settings, and linkPath() expects wa.me links again.
    QSettings().remove(QLatin1String(whatsapp::kClickToChatSetting));

    const QJsonObject row{{"customer", "Asha"}, {"billNumber", "INV-7"}, {"business", "Green Leaf"}, {"amount", 118000},
                          {"payload", QJsonObject{{"invoice", QJsonObject{{"issueDate", "2026-04-01"}}}}}};
    // The amount is grouped the Indian way, 1,18,000 and not 118,000, and the date is the issue
    // date from the payload.
    QCOMPARE(whatsapp::shareMessage(row, "Invoice"),
             QStringLiteral("Hi Asha,\n\nPlease find your Invoice INV-7 from Green Leaf for ₹1,18,000.00 dated 2026-04-01."
                            "\n\nThank you for your business!"));
}

void TestRegisterRules::fileNames_data()
{
    QTest::addColumn<QString>("number");
    QTest::addColumn<QString>("file");
    QTest::newRow("plain") << "INV-001" << "INV-001.pdf";
    // Each slash becomes a hyphen and the dots at the start go, so the name has no folder part.
    // The dots further in are harmless without slashes and stay.
    QTest::newRow("separators cannot leave the folder") << "../../etc/INV/7" << "-..-etc-INV-7.pdf";
    // Each refused character gets its own hyphen, with no merging: the six after the C give six
    // hyphens.
    QTest::newRow("refused characters") << "A:B*C?\"<>|\\" << "A-B-C------.pdf";
    QTest::newRow("no hidden files") << "..hidden" << "hidden.pdf";
    QTest::newRow("empty") << "  " << "document.pdf";
}

void TestRegisterRules::fileNames()
{
    QFETCH(QString, number);
    QFETCH(QString, file);
    QCOMPARE(whatsapp::safeFileName(number), file);
}

// The desktop path: the link to the handler, the PDF into Downloads under a free name; a link no
// program opens is reported as "unopened", with the PDF saved all the same and the link to copy.
void TestRegisterRules::linkPath()
{
    QTemporaryDir dir;
    const QString downloads = dir.filePath("Downloads");
    QList<QUrl> opened;
    // The handler only records the link and reports success, so no browser starts. The Downloads
    // folder does not exist yet; sharing has to create it.
    whatsapp::ShareEnvironment env{[&](const QUrl& url) { opened << url; return true; }, downloads};
    const whatsapp::ShareFile file{"INV-7.pdf", "%PDF-1.4 test"};
    const auto first = whatsapp::shareOnWhatsApp("98450 12345", "Hi", file, "Invoice INV-7", env);
    // The same file again: the first copy must not be overwritten, so this one is saved as "INV-7
    // (1).pdf".
    const auto second = whatsapp::shareOnWhatsApp("98450 12345", "Hi", file, "Invoice INV-7", env);
    QCOMPARE(first.outcome, QStringLiteral("link"));
    QCOMPARE(first.savedPath, QDir(downloads).filePath("INV-7.pdf"));
    QCOMPARE(second.savedPath, QDir(downloads).filePath("INV-7 (1).pdf"));
    QFile saved(second.savedPath);
    QVERIFY(saved.open(QIODevice::ReadOnly));
    QCOMPARE(saved.readAll(), QByteArray("%PDF-1.4 test"));
    QCOMPARE(opened.size(), 2);
    QCOMPARE(opened.first().toString(QUrl::FullyEncoded), QStringLiteral("https://wa.me/919845012345?text=Hi"));

    env.openLink = [](const QUrl&) { return false; };
    // A fresh folder, where the plain name is free again and no "(1)" is expected.
    const QString other = dir.filePath("Other");
    env.downloadsFolder = other;
    const auto unopened = whatsapp::shareOnWhatsApp("98450 12345", "Hi", file, "t", env);
    QCOMPARE(unopened.outcome, QStringLiteral("unopened"));
    QCOMPARE(unopened.savedPath, QDir(other).filePath("INV-7.pdf"));
    QVERIFY(QFileInfo::exists(unopened.savedPath));
    QCOMPARE(unopened.link, QStringLiteral("https://wa.me/919845012345?text=Hi"));

    // A computer without any browser is told apart from one with a browser the system would start.
    const QByteArray path = qgetenv("PATH");
    // qgetenv() gives a null array for a variable that is not set and an empty one for a variable
    // set to nothing. The restore below needs that difference.
    const QByteArray browser = qgetenv("BROWSER");
    // With PATH pointing at a folder without programs and BROWSER unset, no browser can be found,
    // whatever the computer has installed.
    QTemporaryDir empty;
    qputenv("PATH", empty.path().toLocal8Bit());
    qunsetenv("BROWSER");
    const bool none = webBrowserAvailable();
    QVERIFY(!openExternalLink(QUrl(QStringLiteral("https://wa.me/1"))));
    // PATH still points at the empty folder, so naming a browser in BROWSER is enough to count as
    // having one; the program itself is not looked for.
    qputenv("BROWSER", "lynx");
    const bool named = webBrowserAvailable();
    qputenv("PATH", path);
    if (browser.isNull())
        qunsetenv("BROWSER");
    else
        qputenv("BROWSER", browser);
    // Checked only after PATH and BROWSER are back: a failing QVERIFY returns from the function at
    // once and would skip the restore.
    QVERIFY(!none);
    QVERIFY(named);
}

QTEST_MAIN(TestRegisterRules)
#include "tst_register_rules.moc"
