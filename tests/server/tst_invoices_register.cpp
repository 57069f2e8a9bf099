// The register's pages on both databases: pages that add up to the whole list, tabs and searches,
// sums over every selected document (a part-paid bill counts what it has paid and what it owes),
// accounts kept apart, and refused page bounds.
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/TestService.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUrl>

using namespace qv::test;

namespace {

// Quantity 1 and no tax make each document's total equal to its rate, so the expected sums can be
// added up by hand.
QJsonObject document(const QString& number, const QString& client, const QString& phone, double rate, const QString& status)
{
    return {
        {QStringLiteral("payload"),
         QJsonObject{
             {QStringLiteral("documentType"), QStringLiteral("invoice")},
             {QStringLiteral("client"), QJsonObject{{QStringLiteral("name"), client}, {QStringLiteral("phone"), phone}}},
             {QStringLiteral("invoice"),
              QJsonObject{{QStringLiteral("number"), number}, {QStringLiteral("issueDate"), QStringLiteral("2026-04-20")}, {QStringLiteral("status"), status}}},
             {QStringLiteral("payment"), QJsonObject{{QStringLiteral("taxRate"), 0}}},
             {QStringLiteral("items"),
              QJsonArray{QJsonObject{{QStringLiteral("productName"), QStringLiteral("Rice")}, {QStringLiteral("quantity"), 1}, {QStringLiteral("rate"), rate}}}}}}};
}

// The trailing underscore is there because `register` is a C++ keyword. The query is appended as
// it is, so callers encode special characters themselves, as in "q=%25" for a percent sign.
QString register_(const QString& query) { return QStringLiteral("/api/invoices?type=invoice&view=summary&") + query; }

QStringList numbers(const QJsonArray& records)
{
    QStringList out;
    for (const QJsonValue& v : records)
        out << v[QStringLiteral("invoiceNumber")].toString();
    return out;
}

// "total paid due count" of an answer.
QString figures(const QJsonObject& answer)
{
    // Putting the four figures in one string lets a data row state them all at once. The doubles
    // print with up to six significant digits and no trailing zeros, so 3050.0 becomes "3050".
    const QJsonObject sums = answer[QStringLiteral("sums")].toObject();
    return QStringLiteral("%1 %2 %3 %4")
        .arg(sums[QStringLiteral("total")].toDouble())
        .arg(sums[QStringLiteral("amountPaid")].toDouble())
        .arg(sums[QStringLiteral("balanceDue")].toDouble())
        .arg(answer[QStringLiteral("pagination")][QStringLiteral("total")].toInt());
}

// With the four named bills this makes 109 documents, that is pages of 50, 50 and 9. Changing it
// also changes the sums, counts and "b-10" matches written out in the data rows.
constexpr int kBulk = 105;

} // namespace

// All tests share one service and one set of documents, which initTestCase fills before the first
// of them runs. The others only read, so their order does not matter; a test that saved something
// would upset the fixed figures.
class InvoiceRegisterTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void pagesAddUpToTheList();
    void tabsSearchesAndSums_data();
    void tabsSearchesAndSums();
    void otherAccountsAndBounds_data();
    void otherAccountsAndBounds();

private:
    TestService m_svc;
    std::unique_ptr<ApiClient> m_api;
    TwoAccounts m_two;
};

// One account: a bill of 1,000 part-paid (400), one "Paid" of 500 without payments, a cancelled one
// of 300, a draft of 200, and kBulk pending bills of 10.
void InvoiceRegisterTest::initTestCase()
{
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
    m_two = registerTwoAccounts(*m_api);
    QVERIFY(m_two.ok());
    const QString token = m_two.a.token;
    // The lambda returns the status instead of checking it, so that a failing QCOMPARE leaves
    // initTestCase itself. These numbers hold only letters, digits and hyphens, so they go into
    // the path unencoded.
    const auto save = [&](const QString& number, const QString& client, const QString& phone, double rate, const QString& status) {
        return m_api->put(QStringLiteral("/api/invoices/") + number, document(number, client, phone, rate, status), token).status;
    };
    // All documents have the same issue date, and the expected lists put the later saved one first
    // (INV-3 before INV-1), so the order of these saves matters.
    QCOMPARE(save("INV-1", "Gupta Stores", "98300 11111", 1000, "Sent"), 200);
    QCOMPARE(save("INV-2", "Rao & Sons", "98300 22222", 500, "Paid"), 200);
    QCOMPARE(save("INV-3", "Gupta Stores", "98300 11111", 300, "Cancelled"), 200);
    QCOMPARE(save("INV-4", "Mehta 100%", "98300 44444", 200, "Draft"), 200);
    for (int i = 0; i < kBulk; ++i)
        QCOMPARE(save(QStringLiteral("B-%1").arg(i), QStringLiteral("Walk-in %1").arg(i), QString(), 10, "Pending"), 200);
    // The whole 400 is allocated to INV-1, which leaves 600 of its 1,000 owing. INV-2 gets no
    // payment, so its status alone makes it count as paid.
    const Reply paid = m_api->post(QStringLiteral("/api/payments"),
                                   {{QStringLiteral("direction"), QStringLiteral("in")},
                                    {QStringLiteral("date"), QStringLiteral("2026-05-01")},
                                    {QStringLiteral("amount"), 400},
                                    {QStringLiteral("mode"), QStringLiteral("UPI")},
                                    {QStringLiteral("partyName"), QStringLiteral("Gupta Stores")},
                                    {QStringLiteral("allocations"),
                                     QJsonArray{QJsonObject{{QStringLiteral("documentNumber"), QStringLiteral("INV-1")}, {QStringLiteral("amount"), 400}}}}},
                                   token);
    QVERIFY2(paid.status == 200 || paid.status == 201, paid.body.constData());
}

// Pages of 50 in turn hold the whole list in its order, once each; the last is short, one past it empty.
void InvoiceRegisterTest::pagesAddUpToTheList()
{
    const QString token = m_two.a.token;
    // Without page parameters the answer holds the whole list, which serves as the reference for
    // the pages below.
    const QStringList whole = numbers(m_api->get(QStringLiteral("/api/invoices?type=invoice&view=summary"), token).object()[QStringLiteral("invoices")].toArray());
    QCOMPARE(whole.size(), kBulk + 4);
    QStringList paged;
    // Page 4 lies past the end: it must succeed with no rows and still report 3 pages and 109
    // documents.
    for (int page = 1; page <= 4; ++page) {
        const Reply r = m_api->get(register_(QStringLiteral("page=%1&pageSize=50").arg(page)), token);
        QCOMPARE(r.status, 200);
        const QJsonArray records = r.object()[QStringLiteral("invoices")].toArray();
        QCOMPARE(records.size(), page < 3 ? 50 : page == 3 ? kBulk + 4 - 100 : 0);
        QCOMPARE(r.object()[QStringLiteral("pagination")][QStringLiteral("totalPages")].toInt(), 3);
        // The first page carries the figures; a further one only its rows and paging.
        QCOMPARE(r.object()[QStringLiteral("newestNumber")].toString(), page == 1 ? whole.first() : QString());
        QCOMPARE(r.object().contains(QStringLiteral("sums")), page == 1);
        QCOMPARE(r.object()[QStringLiteral("pagination")][QStringLiteral("total")].toInt(), kBulk + 4);
        paged << numbers(records);
    }
    // Comparing the joined pages with the whole list catches a row that is skipped, repeated or
    // out of order where two pages meet.
    QCOMPARE(paged, whole);
    // A page record is the stored summary record the whole list holds.
    const QJsonObject first = m_api->get(register_(QStringLiteral("page=1&pageSize=1")), token).object()[QStringLiteral("invoices")][0].toObject();
    QCOMPARE(first, m_api->get(QStringLiteral("/api/invoices?type=invoice&view=summary"), token).object()[QStringLiteral("invoices")][0].toObject());
}

// The figures for "all" are worked out as follows: the total is 1000 + 500 + 300 + 200 + 105 × 10
// = 3050, paid is 400 + 500 = 900, and due is 600 + 200 + 1050 = 1850. The cancelled 300 is in the
// total but not in what is due, so paid and due do not add up to the total.
void InvoiceRegisterTest::tabsSearchesAndSums_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("expected"); // total paid due count
    QTest::addColumn<QStringList>("firstNumbers");
    // Paid: 400 of the part-paid bill and the 500 marked paid; pending: what the part-paid bill, the
    // draft and the bulk still owe. The cancelled bill owes nothing.
    QTest::newRow("all") << ""
                         << "3050 900 1850 109" << QStringList{};
    // INV-1 and the bulk give 1000 + 1050 = 2050, of which 400 is paid, across 106 documents. The
    // draft is not in this tab.
    QTest::newRow("pending tab") << "status=pending"
                                 << "2050 400 1650 106" << QStringList{};
    QTest::newRow("paid tab") << "status=paid"
                              << "500 500 0 1" << QStringList{"INV-2"};
    QTest::newRow("cancelled tab") << "status=cancelled"
                                   << "300 0 0 1" << QStringList{"INV-3"};
    QTest::newRow("draft tab") << "status=Draft"
                               << "200 0 200 1" << QStringList{"INV-4"};
    // Both Gupta bills match, 1000 + 300. Only the 600 left on INV-1 is due, because INV-3 is
    // cancelled.
    QTest::newRow("client name, any case") << "q=gUPTA"
                                           << "1300 400 600 2" << QStringList{"INV-3", "INV-1"};
    QTest::newRow("phone digits") << "q=22222"
                                  << "500 500 0 1" << QStringList{"INV-2"};
    // B-10 and B-100 to B-104 match, six bills of 10. The page holds two rows, so only the newest
    // two are listed.
    QTest::newRow("number") << "q=b-10"
                            << "60 0 60 6" << QStringList{"B-104", "B-103"};
    QTest::newRow("search within a tab") << "status=cancelled&q=gupta"
                                         << "300 0 0 1" << QStringList{"INV-3"};
    // "%25" decodes to "%", found only in "Mehta 100%". Taken as an SQL wildcard it would match
    // all 109 documents.
    QTest::newRow("wildcards are plain text") << "q=%25"
                                              << "200 0 200 1" << QStringList{"INV-4"};
    // As an SQL wildcard "_" would match any character and so every document; as plain text it
    // occurs in none.
    QTest::newRow("underscore matches nothing") << "q=_"
                                                << "0 0 0 0" << QStringList{};
}

// Sums and counts cover every selected document, whatever the page; the tabs count the whole register.
void InvoiceRegisterTest::tabsSearchesAndSums()
{
    QFETCH(QString, query);
    QFETCH(QString, expected);
    QFETCH(QStringList, firstNumbers);
    // Two rows per page are fewer than most selections hold, so sums taken over the page alone
    // would come out wrong.
    const Reply r = m_api->get(register_(QStringLiteral("page=1&pageSize=2&") + query), m_two.a.token);
    QCOMPARE(r.status, 200);
    QCOMPARE(figures(r.object()), expected);
    // An empty list in the data row means that the order is not checked, not that no rows are
    // expected.
    if (!firstNumbers.isEmpty())
        QCOMPARE(numbers(r.object()[QStringLiteral("invoices")].toArray()), firstNumbers);
    // A further page carries no sums, so only its count is compared, with the fourth field of the
    // expected string: "60 0 60 6" gives 6.
    const Reply further = m_api->get(register_(QStringLiteral("page=2&pageSize=2&") + query), m_two.a.token);
    QCOMPARE(further.object()[QStringLiteral("pagination")][QStringLiteral("total")].toInt(), expected.section(QLatin1Char(' '), 3).toInt());
    const QJsonObject counts = r.object()[QStringLiteral("counts")].toObject();
    // The counts are the same for every row because neither tab nor search narrows them. 106 + 1 +
    // 1 + 1 = 109, so each document falls into exactly one tab; the part-paid INV-1 is in pending.
    QCOMPARE(counts, (QJsonObject{{"all", kBulk + 4}, {"pending", kBulk + 1}, {"paid", 1}, {"cancelled", 1}, {"draft", 1}}));
}

void InvoiceRegisterTest::otherAccountsAndBounds_data()
{
    QTest::addColumn<QString>("query");
    QTest::addColumn<int>("status");
    // These values lie just outside the limits (page 1000001, pageSize 0 and 101), are not whole
    // numbers, or name no known tab. The page number of twenty nines does not fit into 64 bits and
    // must be refused, not wrapped round.
    for (const char* bad : {"page=0", "page=-1", "page=abc", "page=1.5", "page=99999999999999999999", "page=1000001", "pageSize=0", "pageSize=101",
                            "pageSize=1000000000", "pageSize=%20", "status=overdue", "status=paid'%20OR%20'1'='1"})
        QTest::newRow(bad) << QString::fromLatin1(bad) << 400;
    QTest::newRow("search too long") << QStringLiteral("q=") + QString(201, QLatin1Char('x')) << 400;
    QTest::newRow("largest page size") << "pageSize=100" << 200;
    // The highest page allowed lies far past the end of the list, yet it is a valid request that
    // yields no rows.
    QTest::newRow("far page") << "page=1000000&pageSize=100" << 200;
}

// Another account's register is empty to it (and its documents 404); hostile bounds are refused.
void InvoiceRegisterTest::otherAccountsAndBounds()
{
    QFETCH(QString, query);
    QFETCH(int, status);
    // The bounds are tried as the account that has documents; a refused query ends the test here,
    // as there is no list to compare.
    const Reply mine = m_api->get(register_(query), m_two.a.token);
    QCOMPARE(mine.status, status);
    if (status != 200)
        return;
    const Reply theirs = m_api->get(register_(query), m_two.b.token);
    QCOMPARE(theirs.status, 200);
    QCOMPARE(theirs.object()[QStringLiteral("invoices")].toArray().size(), 0);
    QCOMPARE(figures(theirs.object()), QStringLiteral("0 0 0 0"));
    QCOMPARE(theirs.object()[QStringLiteral("counts")][QStringLiteral("all")].toInt(), 0);
    // INV-1 does exist, in the first account, so this 404 comes from who is asking. It checks the
    // direct fetch as well as the list.
    QCOMPARE(m_api->get(QStringLiteral("/api/invoices/INV-1"), m_two.b.token).status, 404);
}

QTEST_GUILESS_MAIN(InvoiceRegisterTest)
#include "tst_invoices_register.moc"
