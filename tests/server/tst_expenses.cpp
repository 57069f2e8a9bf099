// Expenses on both databases: an entry saved and read back (money as number or text, a date-time cut
// to its day), refusals, pages by day with the sum of every matching entry, search, isolation.
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/TestService.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUrl>

using namespace qv::test;

namespace {

// Also the start of an entry's own path: the tests append "/" and the id.
const QString kPath = QStringLiteral("/api/expenses");

// Builds a complete body with the optional fields blank, so a test changes one thing by inserting
// a key over it. The amount is a QJsonValue because the tests send it as a number, as text, as a
// list and as blank text.
QJsonObject expense(const QString& date, const QString& category, const QJsonValue& amount)
{
    return {{QStringLiteral("expenseDate"), date},        {QStringLiteral("category"), category},
            {QStringLiteral("vendorName"), QString()},    {QStringLiteral("paymentMode"), QStringLiteral("cash")},
            {QStringLiteral("amount"), amount},           {QStringLiteral("taxAmount"), QString()},
            {QStringLiteral("referenceNo"), QString()},   {QStringLiteral("notes"), QString()},
            {QStringLiteral("receiptUrl"), QString()}};
}

QJsonObject listPage(ApiClient& api, const Account& who, const QString& query)
{
    // An empty query still sends the "?", which leaves an empty query string. On a status other
    // than 200 the answer's description is returned under "failed".
    const Reply r = api.get(kPath + QStringLiteral("?") + query, who.token);
    return r.status == 200 ? r.object() : QJsonObject{{QStringLiteral("failed"), r.describe()}};
}

// "category:amount" of a page's rows, in order.
QString rows(const QJsonObject& page)
{
    // arg() writes a double with up to six significant digits and no trailing zeros, so 8 × 100.25
    // reads "802" and 902.25 stays as it is.
    QStringList out;
    for (const QJsonValue& v : page.value(QStringLiteral("expenses")).toArray())
        out << QStringLiteral("%1:%2").arg(v[QStringLiteral("category")].toString()).arg(v[QStringLiteral("amount")].toDouble());
    return out.join(QLatin1Char(' '));
}

} // namespace

// Every test works in an account of its own, so counts and sums start from nothing. The refusals
// rows share m_refused, which works only because none of them stores an entry.
class ExpensesTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls init() before each test function and before each data row, so all eight
    // refusals rows start from here too.
    void init() { m_svc.forgetRateLimits(); }
    void storedEntry();
    void refusals_data();
    void refusals();
    void pagesSumsAndSearch();
    void isolation();

private:
    TestService m_svc;
    // Made in initTestCase(), since the base URL is read from the started service. Declared after
    // m_svc, so it is destroyed before it.
    std::unique_ptr<ApiClient> m_api;
    Account m_refused; // never gets an entry
};

// Starts the service, then the client, then registers the shared account; each step needs the one
// before. If this function fails, Qt Test runs none of the tests.
void ExpensesTest::initTestCase()
{
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
    m_refused = registerAccount(*m_api, QStringLiteral("expenses-refusals"));
    QVERIFY2(m_refused.ok(), qPrintable(m_refused.error));
}

void ExpensesTest::storedEntry()
{
    QV_ACCOUNT(me, *m_api, "expenses-crud");
    // The amount goes in as text and the tax below as a number, so one entry covers both forms of
    // money. The time of day must be gone from the saved date.
    QJsonObject body = expense(QStringLiteral("2025-01-05T10:30:00.000Z"), QStringLiteral("Fuel"), QStringLiteral("1234.5"));
    body.insert(QStringLiteral("taxAmount"), 18.25);
    body.insert(QStringLiteral("vendorName"), QStringLiteral("  Indian Oil "));
    body.insert(QStringLiteral("receiptUrl"), QStringLiteral("https://example.in/r/1"));
    const Reply created = m_api->post(kPath, body, me.token);
    QCOMPARE(created.status, 201);
    const QJsonObject saved = created.object().value(QStringLiteral("expense")).toObject();
    QCOMPARE(saved.value(QStringLiteral("expenseDate")).toString(), QStringLiteral("2025-01-05"));
    QCOMPARE(saved.value(QStringLiteral("amount")).toDouble(), 1234.5);
    QCOMPARE(saved.value(QStringLiteral("taxAmount")).toDouble(), 18.25);
    QCOMPARE(saved.value(QStringLiteral("vendorName")).toString(), QStringLiteral("  Indian Oil ")); // as sent
    const QString one = kPath + QStringLiteral("/%1").arg(saved.value(QStringLiteral("id")).toInteger());
    // Reading the entry back must give the same object as the creation did, key for key, not just
    // the fields checked above.
    QCOMPARE(m_api->get(one, me.token).object().value(QStringLiteral("expense")).toObject(), saved);

    // Blank money is 0; an update replaces the entry.
    const Reply updated = m_api->put(one, expense(QStringLiteral("2025-01-06"), QStringLiteral("Rent"), QString()), me.token);
    QCOMPARE(updated.status, 200);
    QCOMPARE(updated.object().value(QStringLiteral("expense")).toObject().value(QStringLiteral("amount")).toDouble(), 0.0);
    // The first save had 18.25 here. The update sends the tax as blank text, so a value left over
    // from the old entry would show.
    QCOMPARE(updated.object().value(QStringLiteral("expense")).toObject().value(QStringLiteral("taxAmount")).toDouble(), 0.0);
    QCOMPARE(m_api->del(one, me.token).status, 200);
    QCOMPARE(m_api->get(one, me.token).status, 404);
}

// Each row names one field to spoil, the value to put there and the message expected. An empty
// message means that only the status is checked.
void ExpensesTest::refusals_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("no date") << "expenseDate" << QJsonValue(QString()) << "Expense date is required.";
    QTest::newRow("not a date") << "expenseDate" << QJsonValue(QStringLiteral("05/01/2025")) << "Expense date must be a date such as 2025-01-05.";
    // Has the right shape but names a day the calendar lacks, and gets the same message as a
    // wrongly written date.
    QTest::newRow("no such day") << "expenseDate" << QJsonValue(QStringLiteral("2025-02-30")) << "Expense date must be a date such as 2025-01-05.";
    QTest::newRow("negative amount") << "amount" << QJsonValue(-1) << "Amount must not be negative.";
    QTest::newRow("negative tax") << "taxAmount" << QJsonValue(QStringLiteral("-0.01")) << "Tax amount must not be negative.";
    // A value that is no number is reported under the field's key, "amount"; a negative one is
    // reported under its label, "Amount".
    QTest::newRow("amount in words") << "amount" << QJsonValue(QStringLiteral("ten")) << "amount must be a number or empty.";
    QTest::newRow("amount as list") << "amount" << QJsonValue(QJsonArray{1}) << "amount must be a number or empty.";
    QTest::newRow("long notes") << "notes" << QJsonValue(QString(4001, QLatin1Char('n'))) << QString();
}

void ExpensesTest::refusals()
{
    QFETCH(QString, field);
    QFETCH(QJsonValue, value);
    QFETCH(QString, message);
    const Account& me = m_refused;
    // The body is valid until the row's value replaces one field, so a refusal can only come from
    // that field.
    QJsonObject body = expense(QStringLiteral("2025-01-05"), QStringLiteral("Fuel"), 10);
    body.insert(field, value);
    const Reply r = m_api->post(kPath, body, me.token);
    QCOMPARE(r.status, 422);
    if (!message.isEmpty())
        QCOMPARE(r.message(), message);
    // Nothing may be stored by a refused request. The rows share the account, so one stored entry
    // would also fail the rows after it.
    QCOMPARE(listPage(*m_api, me, QString()).value(QStringLiteral("pagination")).toObject().value(QStringLiteral("total")).toInt(), 0);
}

// Newest day first (then newest entry), eight to a page; the sum covers every matching entry, not
// only the page's.
void ExpensesTest::pagesSumsAndSearch()
{
    QV_ACCOUNT(me, *m_api, "expenses-pages");
    // Days 1 to 10 of March get 100.25 to 1002.5, so each row's amount tells its day. The day is
    // padded to two digits: 3 becomes 2025-03-03.
    for (int day = 1; day <= 10; ++day)
        QCOMPARE(m_api->post(kPath, expense(QStringLiteral("2025-03-%1").arg(day, 2, 10, QLatin1Char('0')), QStringLiteral("Fuel"), day * 100.25), me.token).status, 201);
    // Each field holds a word that the searches below look for and that the Fuel entries lack, so
    // each search must find this entry alone.
    QJsonObject late = expense(QStringLiteral("2025-02-01"), QStringLiteral("Meals"), 50);
    late.insert(QStringLiteral("vendorName"), QStringLiteral("Saravana Bhavan"));
    late.insert(QStringLiteral("paymentMode"), QStringLiteral("upi"));
    late.insert(QStringLiteral("referenceNo"), QStringLiteral("UPI/99_1%"));
    late.insert(QStringLiteral("notes"), QStringLiteral("Team lunch"));
    QCOMPARE(m_api->post(kPath, late, me.token).status, 201); // entered last, dated earliest

    const QJsonObject first = listPage(*m_api, me, QStringLiteral("page=1&pageSize=8&q="));
    QCOMPARE(rows(first), QStringLiteral("Fuel:1002.5 Fuel:902.25 Fuel:802 Fuel:701.75 Fuel:601.5 Fuel:501.25 Fuel:401 Fuel:300.75"));
    // Eleven entries at eight to a page make two pages, the second with three rows.
    QCOMPARE(first.value(QStringLiteral("pagination")).toObject(), (QJsonObject{{"page", 1}, {"pageSize", 8}, {"total", 11}, {"totalPages", 2}}));
    // 100.25 × (1 + 2 + … + 10) = 100.25 × 55 = 5513.75, plus 50 for the meal. The meal is on page
    // 2, so a sum of this page's rows would fall short.
    QCOMPARE(first.value(QStringLiteral("summary")).toObject().value(QStringLiteral("totalAmount")).toDouble(), 5563.75);
    QCOMPARE(rows(listPage(*m_api, me, QStringLiteral("page=2&pageSize=8&q="))), QStringLiteral("Fuel:200.5 Fuel:100.25 Meals:50"));

    // Gives the rows found and their sum in one text, so each check covers the list and the
    // summary together. The term is percent-encoded: "99_1%" travels as "99_1%25".
    const auto found = [&](const QString& q) {
        const QJsonObject page = listPage(*m_api, me, QStringLiteral("page=1&pageSize=8&q=") + QString::fromLatin1(QUrl::toPercentEncoding(q)));
        return rows(page) + QStringLiteral(" = ") + QString::number(page.value(QStringLiteral("summary")).toObject().value(QStringLiteral("totalAmount")).toDouble());
    };
    QCOMPARE(found(QStringLiteral("MEALS")), QStringLiteral("Meals:50 = 50")); // category, any case
    QCOMPARE(found(QStringLiteral("saravana")), QStringLiteral("Meals:50 = 50")); // vendor
    QCOMPARE(found(QStringLiteral("upi")), QStringLiteral("Meals:50 = 50")); // payment mode and reference
    QCOMPARE(found(QStringLiteral("99_1%")), QStringLiteral("Meals:50 = 50")); // reference, literal _ and %
    QCOMPARE(found(QStringLiteral("lunch")), QStringLiteral("Meals:50 = 50")); // notes
    // No rows leave an empty text before the " = ", and the sum of no entries is 0.
    QCOMPARE(found(QStringLiteral("nothing")), QStringLiteral(" = 0"));
    // A mode is found by the label the screens show as well as by its value.
    QJsonObject transfer = expense(QStringLiteral("2025-01-01"), QStringLiteral("Rent"), 9000);
    // The stored value has an underscore where the label has a space, so one cannot be found as
    // plain text inside the other.
    transfer.insert(QStringLiteral("paymentMode"), QStringLiteral("bank_transfer"));
    QCOMPARE(m_api->post(kPath, transfer, me.token).status, 201);
    QCOMPARE(found(QStringLiteral("Bank Transfer")), QStringLiteral("Rent:9000 = 9000"));
    QCOMPARE(found(QStringLiteral("bank_transfer")), QStringLiteral("Rent:9000 = 9000"));
}

void ExpensesTest::isolation()
{
    const TwoAccounts two = registerTwoAccounts(*m_api);
    QVERIFY2(two.ok(), qPrintable(two.error()));
    const Reply mine = m_api->post(kPath, expense(QStringLiteral("2025-01-05"), QStringLiteral("Rent"), 9000), two.a.token);
    QCOMPARE(mine.status, 201);
    // checkIsolation() gets the owner, the other account, the entry's path and a body to try on
    // it; an empty text means that it found nothing wrong.
    const QString err = checkIsolation(*m_api, two.a, two.b, kPath + QStringLiteral("/%1").arg(mine.object()[QStringLiteral("expense")][QStringLiteral("id")].toInteger()),
                                       expense(QStringLiteral("2025-01-06"), QStringLiteral("Taken"), 1));
    QVERIFY2(err.isEmpty(), qPrintable(err));
    // The term matches the first account's Rent entry, so a search or a sum that crossed accounts
    // would show 1 and 9000 here.
    const QJsonObject theirs = listPage(*m_api, two.b, QStringLiteral("q=rent"));
    QCOMPARE(theirs.value(QStringLiteral("pagination")).toObject().value(QStringLiteral("total")).toInt(), 0);
    QCOMPARE(theirs.value(QStringLiteral("summary")).toObject().value(QStringLiteral("totalAmount")).toDouble(), 0.0);
}

// The class is declared in a .cpp file, so its generated moc code has to be included after it.
QTEST_GUILESS_MAIN(ExpensesTest)
#include "tst_expenses.moc"
