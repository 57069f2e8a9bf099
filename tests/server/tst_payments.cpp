// Payments on both databases: a bill settled in two payments and given back its status when one is
// deleted, refusals that store nothing, TDS that settles the rest, an advance kept on the party,
// purchases paid at entry, the receivables buckets on a fixed day, the ledger, reminders through a
// fake WhatsApp provider, and accounts kept apart.
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/FakeWhatsApp.h"
#include "support/TestService.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUrl>

using namespace qv::test;

namespace {

// The address under which this test lists, posts and deletes payments; a single payment is `/id`
// below it and a party's unpaid bills are `/open-bills`.
const QString kPath = QStringLiteral("/api/payments");

// Keeps a bill number in one path segment, whatever signs it holds. The encoded bytes are plain
// ASCII, so reading them back as Latin-1 loses nothing.
QString encoded(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

// A sale of one line: `rate` at `taxRate` % (1000 at 18 % is 1,180.00).
QJsonObject document(const QString& number, const QString& client, double rate, double taxRate = 0, const QString& status = QStringLiteral("Sent"),
                     const QString& issueDate = QStringLiteral("2026-04-20"), const QString& dueDate = QString(),
                     const QString& kind = QStringLiteral("invoice"))
{
    // No totals are sent, so the 1,180.00 the tests expect is worked out by the service from
    // quantity 1, the rate and the tax: 1000 + 180. The tax rate goes both on the payment block
    // and on the line. A due date left out travels as an empty string.
    return {{QStringLiteral("payload"),
             QJsonObject{{QStringLiteral("documentType"), kind},
                         {QStringLiteral("client"), QJsonObject{{QStringLiteral("name"), client}, {QStringLiteral("phone"), QStringLiteral("98765 43210")}}},
                         {QStringLiteral("invoice"), QJsonObject{{QStringLiteral("number"), number},
                                                                 {QStringLiteral("issueDate"), issueDate},
                                                                 {QStringLiteral("dueDate"), dueDate},
                                                                 {QStringLiteral("status"), status}}},
                         {QStringLiteral("payment"), QJsonObject{{QStringLiteral("taxRate"), taxRate}}},
                         {QStringLiteral("items"), QJsonArray{QJsonObject{{QStringLiteral("productName"), QStringLiteral("Rice")},
                                                                          {QStringLiteral("quantity"), 1},
                                                                          {QStringLiteral("rate"), rate},
                                                                          {QStringLiteral("taxRate"), taxRate}}}}}}};
}

// One entry of a payment's `allocations`, naming a sale by its number. `amount` is a raw JSON
// value so that a refusal row can send zero, a negative or a fraction. Purchases are named by
// `purchaseId` instead, and those entries are built by hand.
QJsonObject allocation(const QString& number, const QJsonValue& amount)
{
    return {{QStringLiteral("documentNumber"), number}, {QStringLiteral("amount"), amount}};
}

// The request body of a payment. `amount` is a raw JSON value, so a test can send a number, a text
// such as "680.00" or null. Mode and reference are fixed; a test that needs another value inserts
// the key again, which replaces the one set here, and a test that needs a key absent removes it.
QJsonObject payment(const QJsonValue& amount, const QJsonArray& allocations = {}, const QString& party = QString(),
                    const QString& direction = QStringLiteral("in"), const QString& date = QStringLiteral("2026-05-01"))
{
    return {{QStringLiteral("direction"), direction}, {QStringLiteral("date"), date},          {QStringLiteral("amount"), amount},
            {QStringLiteral("mode"), QStringLiteral("UPI")}, {QStringLiteral("reference"), QStringLiteral("UTR 4411")},
            {QStringLiteral("partyName"), party},     {QStringLiteral("allocations"), allocations}};
}

// Reads the document as the service stores it now, after its payments. A reply without an
// `invoice` gives an empty object, so the comparison in the caller fails instead of this helper.
QJsonObject invoiceOf(ApiClient& api, const Account& who, const QString& number)
{
    return api.get(QStringLiteral("/api/invoices/") + encoded(number), who.token).object().value(QStringLiteral("invoice")).toObject();
}

// Finds the same bill in the register's short form by going through the list. A bill that is not
// there gives an empty object, which `balanceText` then reports as a difference.
QJsonObject summaryOf(ApiClient& api, const Account& who, const QString& number)
{
    for (const QJsonValue& v : api.get(QStringLiteral("/api/invoices?view=summary"), who.token).object().value(QStringLiteral("invoices")).toArray())
        if (v[QStringLiteral("invoiceNumber")].toString() == number)
            return v.toObject();
    return {};
}

// "status paid due" of a document read whole; its stored status, and its register summary, must agree.
QString balanceText(ApiClient& api, const Account& who, const QString& number)
{
    // `arg` prints a double with up to six significant digits and no trailing zeros: 1180.0
    // becomes "1180" and 1180.01 stays "1180.01", but 11800.01 would be cut to "11800". Keep the
    // amounts compared through this text within six digits.
    const auto text = [](const QJsonObject& r) {
        return QStringLiteral("%1 %2 %3").arg(r[QStringLiteral("status")].toString()).arg(r[QStringLiteral("amountPaid")].toDouble()).arg(r[QStringLiteral("balanceDue")].toDouble());
    };
    const QJsonObject whole = invoiceOf(api, who, number);
    QString out = text(whole);
    // The status stands in two places, beside the payload and inside it, and a payment has to
    // change both. A mismatch is added to the result, as in "Paid 1180 0 but the document says
    // Sent", so the caller's exact comparison fails and shows why.
    const QString stored = whole[QStringLiteral("payload")][QStringLiteral("invoice")][QStringLiteral("status")].toString();
    if (stored != whole[QStringLiteral("status")].toString())
        out += QStringLiteral(" but the document says ") + stored;
    // The register must give the same status, paid amount and balance as the whole document, so a
    // payment that updates one and not the other is caught wherever `balanceText` is compared.
    const QString summary = text(summaryOf(api, who, number));
    if (summary != text(whole))
        out += QStringLiteral(" but the summary says ") + summary;
    return out;
}

// Takes the total from the pagination block, not the length of the list, so payments beyond the
// first page count too.
int paymentCount(ApiClient& api, const Account& who)
{
    return api.get(kPath, who.token).object()[QStringLiteral("pagination")][QStringLiteral("total")].toInt();
}

// "name total advance" of each party of a report, and the buckets of the first one.
QJsonObject report(ApiClient& api, const Account& who, const QString& which, const QString& asOf = QString())
{
    // Hands back the report's JSON untouched; callers pick the fields they need. Without `asOf`
    // the parameter is left off and the service chooses the day, so tests that depend on the age
    // of a bill must pass one.
    return api.get(QStringLiteral("/api/reports/") + which + (asOf.isEmpty() ? QString() : QStringLiteral("?asOf=") + asOf), who.token).object();
}

// Turns each ledger entry into "description debit credit balance", in the order the service sent
// them, so one list comparison checks the order and the running balance as well. The fixed period
// takes in the default issue date of 20 April and the default payment date of 1 May.
QStringList ledgerLines(ApiClient& api, const Account& who, qint64 customerId)
{
    const Reply r = api.get(QStringLiteral("/api/reports/ledger?customerId=%1&startDate=2026-04-01&endDate=2026-12-31").arg(customerId), who.token);
    QStringList out;
    for (const QJsonValue& e : r.object()[QStringLiteral("entries")].toArray())
        out << QStringLiteral("%1 %2 %3 %4").arg(e[QStringLiteral("description")].toString()).arg(e[QStringLiteral("debit")].toDouble())
                   .arg(e[QStringLiteral("credit")].toDouble()).arg(e[QStringLiteral("balance")].toDouble());
    return out;
}

// Returns the id of the new party, or 0 when the reply holds none. The phone is the same one
// `document` gives to each client, so in these tests parties are told apart by name or id, not by
// phone.
qint64 createParty(ApiClient& api, const Account& who, const QString& name, const QString& type = QStringLiteral("customer"))
{
    const Reply r = api.post(QStringLiteral("/api/customers"), {{QStringLiteral("fullName"), name}, {QStringLiteral("partyType"), type},
                                                                {QStringLiteral("phone"), QStringLiteral("98765 43210")}},
                             who.token);
    return r.object()[QStringLiteral("customer")][QStringLiteral("id")].toInteger();
}

} // namespace

// Qt Test runs the private slots in the order they are declared, against one service started in
// `initTestCase`. Tests share that service but not their data: each registers its own accounts
// through `fresh`, which is why INV-1 can be used again and again. The exception is `refusals`,
// whose rows all use `m_refused`.
class PaymentsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this before each test function and before each data row. `refusals` alone
    // sends several requests per row, so without the reset the limits could answer in place of the
    // code under test.
    void init() { m_svc.forgetRateLimits(); }
    void settledAndGivenBack();
    void refusals_data();
    void refusals();
    void tdsSettlesTheRest();
    void advanceKeptOnTheParty();
    void purchasesPaidAtEntry();
    void receivablesBuckets();
    void listPagesAndFilters();
    void reminders();
    void isolation();

private:
    // Registers an account on the shared service. The tag must differ from call to call, since the
    // accounts of earlier tests are still there.
    Account fresh(const char* tag);

    TestService m_svc;
    FakeWhatsApp m_whatsapp;
    // A pointer because the client needs the service's address, which is known only once the
    // service has started.
    std::unique_ptr<ApiClient> m_api;
    // The account behind `refusals`. Its bills are saved once in `initTestCase`, and no row may
    // change them: each row expects no payments and INV-1 still owing 1,180.
    Account m_refused;
};

void PaymentsTest::initTestCase()
{
    // The address, phone number id and token of the fake provider are set before the service
    // starts, so it runs with them from the beginning. `reminders` relies on this when it expects
    // `whatsappConfigured` to be true.
    m_svc.config().whatsappApiUrl = m_whatsapp.url();
    m_svc.config().whatsappPhoneNumberId = FakeWhatsApp::phoneNumberId();
    m_svc.config().whatsappAccessToken = m_whatsapp.token();
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
    // Needs `m_api`, so it comes after the client is made.
    m_refused = fresh("payments-refused");
    // The first of four documents the refusal rows lean on: INV-1 for Ravi Traders owes 1,180.00,
    // QUO-1 is a quotation, INV-X is cancelled and INV-M belongs to Meena Stores. If one could not
    // be saved, its row would be refused as an unknown bill and prove nothing, hence the checks
    // for 200.
    QCOMPARE(m_api->put(QStringLiteral("/api/invoices/INV-1"), document(QStringLiteral("INV-1"), QStringLiteral("Ravi Traders"), 1000, 18), m_refused.token).status, 200);
    QCOMPARE(m_api->put(QStringLiteral("/api/invoices/QUO-1"),
                        document(QStringLiteral("QUO-1"), QStringLiteral("Ravi Traders"), 100, 0, QStringLiteral("Sent"), QStringLiteral("2026-04-20"), {},
                                 QStringLiteral("quotation")),
                        m_refused.token)
                 .status,
             200);
    QCOMPARE(m_api->put(QStringLiteral("/api/invoices/INV-X"),
                        document(QStringLiteral("INV-X"), QStringLiteral("Ravi Traders"), 100, 0, QStringLiteral("Cancelled")), m_refused.token)
                 .status,
             200);
    QCOMPARE(m_api->put(QStringLiteral("/api/invoices/INV-M"), document(QStringLiteral("INV-M"), QStringLiteral("Meena Stores"), 100), m_refused.token).status, 200);
}

Account PaymentsTest::fresh(const char* tag)
{
    // `init` runs once per test, but `isolation` and `reminders` register two accounts each, so
    // the limits are cleared again for each registration.
    m_svc.forgetRateLimits();
    Account a = registerAccount(*m_api, QString::fromLatin1(tag));
    // Only a warning, because `QVERIFY` leaves with a plain `return` and cannot stand in a
    // function that returns a value. The tests check `ok()` themselves.
    if (!a.ok())
        qWarning("%s", qPrintable(a.error));
    return a;
}

// 1,180.00 paid 500 then 680: due 680, then 0 and "Paid" in the stored document; deleting the
// second payment brings back 680 and the status it had. A later save of a status by hand is kept as
// the one to give back.
void PaymentsTest::settledAndGivenBack()
{
    const Account me = fresh("payments-settled");
    QVERIFY(me.ok());
    QCOMPARE(m_api->put(QStringLiteral("/api/invoices/INV-1"), document(QStringLiteral("INV-1"), QStringLiteral("Ravi Traders"), 1000, 18), me.token).status, 200);
    // The starting point: nothing paid, 1000 + 18 % = 1180 due, and the status as it was saved.
    QCOMPARE(balanceText(*m_api, me, QStringLiteral("INV-1")), QStringLiteral("Sent 0 1180"));

    // No party is named, so the service has to take the name from the bill. The whole 500 is set
    // against INV-1, which leaves an advance of 0.
    const Reply first = m_api->post(kPath, payment(500, {allocation(QStringLiteral("INV-1"), 500)}), me.token);
    QVERIFY2(first.status == 201, qPrintable(first.describe()));
    const QJsonObject stored = first.object()[QStringLiteral("payment")].toObject();
    QCOMPARE(stored[QStringLiteral("partyName")].toString(), QStringLiteral("Ravi Traders")); // from the bill
    QCOMPARE(stored[QStringLiteral("mode")].toString(), QStringLiteral("UPI"));
    QCOMPARE(stored[QStringLiteral("advance")].toDouble(), 0.0);
    // A part payment moves the figures, 1180 - 500 = 680, but leaves the status at "Sent".
    QCOMPARE(balanceText(*m_api, me, QStringLiteral("INV-1")), QStringLiteral("Sent 500 680"));

    // The amount is sent as text, and the party's name differs in case and has spaces around it;
    // both must be accepted. 500 + 680 = 1180 settles the bill, so the status turns to "Paid".
    const Reply second = m_api->post(kPath, payment(QStringLiteral("680.00"), {allocation(QStringLiteral("INV-1"), 680)}, QStringLiteral(" ravi traders ")), me.token);
    QVERIFY2(second.status == 201, qPrintable(second.describe()));
    QCOMPARE(balanceText(*m_api, me, QStringLiteral("INV-1")), QStringLiteral("Paid 1180 0"));

    const qint64 secondId = second.object()[QStringLiteral("payment")][QStringLiteral("id")].toInteger();
    // Deleting takes the 680 off the paid amount again, and the "Sent" that "Paid" had replaced
    // comes back. The payment itself must be gone too, which the 404 below shows.
    QCOMPARE(m_api->del(kPath + QStringLiteral("/%1").arg(secondId), me.token).status, 200);
    QCOMPARE(balanceText(*m_api, me, QStringLiteral("INV-1")), QStringLiteral("Sent 500 680"));
    QCOMPARE(m_api->get(kPath + QStringLiteral("/%1").arg(secondId), me.token).status, 404);

    // Paid again, then saved by hand as "Overdue": the payments still settle it, and deleting one
    // gives back "Overdue".
    QCOMPARE(m_api->post(kPath, payment(680, {allocation(QStringLiteral("INV-1"), 680)}), me.token).status, 201);
    // The reply to the save already says "Paid", because 500 + 680 still cover the 1,180. The
    // "Overdue" that was sent does not show until a payment is taken away.
    QCOMPARE(m_api->put(QStringLiteral("/api/invoices/INV-1"),
                        document(QStringLiteral("INV-1"), QStringLiteral("Ravi Traders"), 1000, 18, QStringLiteral("Overdue")), me.token)
                 .object()[QStringLiteral("invoice")][QStringLiteral("status")].toString(),
             QStringLiteral("Paid"));
    // This time the earlier payment of 500 goes and the 680 stays, so the figures are the reverse
    // of those before: 680 paid and 500 due. The balance must follow from the payments left, not
    // from the order in which they were made.
    const qint64 firstId = stored[QStringLiteral("id")].toInteger();
    QCOMPARE(m_api->del(kPath + QStringLiteral("/%1").arg(firstId), me.token).status, 200);
    QCOMPARE(balanceText(*m_api, me, QStringLiteral("INV-1")), QStringLiteral("Overdue 680 500"));

    // A sale marked "Paid" by hand, without payments, is paid in full and takes no payment.
    QCOMPARE(m_api->put(QStringLiteral("/api/invoices/INV-2"), document(QStringLiteral("INV-2"), QStringLiteral("Ravi Traders"), 300, 0, QStringLiteral("Paid")), me.token).status, 200);
    QCOMPARE(balanceText(*m_api, me, QStringLiteral("INV-2")), QStringLiteral("Paid 300 0"));
    // The 300 counts as paid although no payment is stored, so nothing is owed and even 10 is
    // refused.
    QCOMPARE(m_api->post(kPath, payment(10, {allocation(QStringLiteral("INV-2"), 10)}), me.token).status, 422);
}

void PaymentsTest::refusals_data()
{
    // The column types must match the `QFETCH` lines in `refusals`. Each body is meant to break
    // one rule and keep the others, so that the exact message shows which check answered.
    QTest::addColumn<QJsonObject>("body");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("message");
    const QJsonArray inv1{allocation(QStringLiteral("INV-1"), 500)};
    // One paisa over what INV-1 owes. The payment of 2,000 could cover it, so the limit of the
    // bill is what refuses it.
    QTest::newRow("more than the bill owes") << payment(2000, {allocation(QStringLiteral("INV-1"), 1180.01)}) << 422
                                             << "INV-1 owes ₹1,180.00: ₹1,180.01 is more than that.";
    // The opposite case: INV-1 could take 500, but the payment brings only 400.
    QTest::newRow("bills given more than the payment") << payment(400, inv1) << 422 << "The bills are given ₹500.00, more than the payment of ₹400.00.";
    QTest::newRow("unknown bill") << payment(100, {allocation(QStringLiteral("INV-404"), 100)}) << 404 << "Bill INV-404 not found";
    QTest::newRow("quotation") << payment(100, {allocation(QStringLiteral("QUO-1"), 100)}) << 422 << "QUO-1 is a quotation: it takes no payment.";
    QTest::newRow("cancelled bill") << payment(100, {allocation(QStringLiteral("INV-X"), 100)}) << 422 << "INV-X is cancelled: it takes no payment.";
    // No party is named, so the first bill sets it to Ravi Traders and the second one clashes. The
    // amounts add up, 500 + 100 = 600, and leave no other reason to refuse.
    QTest::newRow("another party's bill") << payment(600, {allocation(QStringLiteral("INV-1"), 500), allocation(QStringLiteral("INV-M"), 100)}) << 422
                                          << "INV-M is for Meena Stores, not for Ravi Traders.";
    // 300 + 300 equals the payment and is well below the 1,180 owed, so only the repeated number
    // is wrong.
    QTest::newRow("bill listed twice") << payment(600, {allocation(QStringLiteral("INV-1"), 300), allocation(QStringLiteral("INV-1"), 300)}) << 422
                                       << "INV-1 is listed twice.";
    QTest::newRow("zero amount") << payment(0) << 422 << "The amount must be more than ₹0.";
    QTest::newRow("negative amount") << payment(-5) << 422 << "The amount must be more than ₹0.";
    // A default `QJsonValue` is null, so the key is sent with a null value. That is treated as an
    // amount not filled in and has its own message, unlike text that is not a number.
    QTest::newRow("no amount") << payment(QJsonValue()) << 422 << "Enter the amount of the payment.";
    QTest::newRow("amount of 10^13 rupees") << payment(1e13) << 422 << "Amount is too large.";
    // The largest double is about 1.8e308, and JSON has no way to write infinity, so the value
    // goes as text. It must be refused as not being a number, and not be read as an endless
    // amount.
    QTest::newRow("amount beyond a double") << payment(QStringLiteral("1e400")) << 422 << "amount must be a number or empty.";
    QTest::newRow("amount in words") << payment(QStringLiteral("five")) << 422 << "amount must be a number or empty.";
    // Allocations are counted from 1 in the messages, so the first entry of the array is
    // "Allocation 1".
    QTest::newRow("allocation of nothing") << payment(100, {allocation(QStringLiteral("INV-1"), 0)}) << 422 << "Allocation 1: the amount must be more than ₹0.";
    QTest::newRow("negative allocation") << payment(100, {allocation(QStringLiteral("INV-1"), -1)}) << 422 << "Allocation 1: amounts must not be negative.";
    // The direction decides how a bill is named: `documentNumber` for money received, `purchaseId`
    // for money paid. This row and the next send the wrong one each way.
    QTest::newRow("purchase in a payment in") << payment(100, {QJsonObject{{QStringLiteral("purchaseId"), 1}, {QStringLiteral("amount"), 1}}}) << 422
                                              << "Allocation 1 must name a bill by its documentNumber.";
    QTest::newRow("bill in a payment out") << payment(100, inv1, {}, QStringLiteral("out")) << 422 << "Allocation 1 must name a purchase by its purchaseId.";
    QTest::newRow("allocation not an object") << payment(100, {QStringLiteral("INV-1")}) << 422 << "Allocation 1 must be an object.";
    // `payment` always fills in a direction, so the key is taken out again to send a body without
    // one.
    QJsonObject noDirection = payment(100);
    noDirection.remove(QStringLiteral("direction"));
    QTest::newRow("no direction") << noDirection << 422 << "direction must be \"in\" (received) or \"out\" (paid).";
    // Correct in form, but February has no 30th day, so matching the pattern alone would let it
    // through.
    QTest::newRow("bad date") << payment(100, {}, {}, QStringLiteral("in"), QStringLiteral("2026-02-30")) << 422
                              << "Payment date must be a date such as 2025-01-05.";
    QJsonObject badMode = payment(100);
    badMode.insert(QStringLiteral("mode"), QStringLiteral("Barter"));
    QTest::newRow("unknown mode") << badMode << 422 << "Payment mode must be one of Cash, UPI, Bank Transfer, Cheque, Card or Other.";
    // The amounts agree, 500 on both sides, and 500 + 50 is below the 1,180 owed. Only the TDS is
    // out of step: 50 given to the bill against 20 on the payment.
    QJsonObject tooMuchTds = payment(500, {QJsonObject{{QStringLiteral("documentNumber"), QStringLiteral("INV-1")}, {QStringLiteral("amount"), 500},
                                                       {QStringLiteral("tdsAmount"), 50}}});
    tooMuchTds.insert(QStringLiteral("tdsAmount"), 20);
    QTest::newRow("bills given more TDS than deducted") << tooMuchTds << 422 << "The bills are given ₹50.00 of TDS, more than the payment's ₹20.00.";
    // An id that is not on this account gives 404, as an unknown bill does, while a malformed body
    // gives 422.
    QJsonObject unknownParty = payment(100);
    unknownParty.insert(QStringLiteral("partyId"), 999999);
    QTest::newRow("unknown party") << unknownParty << 404 << "Party not found";
    // 201 allocations of 1 rupee, one over the limit, come to 201 and fit in the payment of 1,000.
    // The number of entries has to be checked before the bills are looked up: INV-0, the first,
    // does not exist and would otherwise answer 404.
    QJsonArray many;
    for (int i = 0; i < 201; ++i)
        many.append(allocation(QStringLiteral("INV-%1").arg(i), 1));
    QTest::newRow("too many allocations") << payment(1000, many) << 422 << "A payment can be set against at most 200 bills.";
}

// Nothing is stored and the bill still owes everything.
void PaymentsTest::refusals()
{
    QFETCH(QJsonObject, body);
    QFETCH(int, status);
    QFETCH(QString, message);
    // All rows post to the same account, so a body wrongly accepted would also fail the rows after
    // it. When several rows fail together, look at the first one.
    const Reply r = m_api->post(kPath, body, m_refused.token);
    QVERIFY2(r.status == status, qPrintable(r.describe()));
    QCOMPARE(r.message(), message);
    QCOMPARE(paymentCount(*m_api, m_refused), 0);
    QCOMPARE(balanceText(*m_api, m_refused, QStringLiteral("INV-1")), QStringLiteral("Sent 0 1180"));
}

// 1,062 received with 118 of TDS deducted settles a bill of 1,180; the ledger shows both.
void PaymentsTest::tdsSettlesTheRest()
{
    const Account me = fresh("payments-tds");
    QVERIFY(me.ok());
    const qint64 ravi = createParty(*m_api, me, QStringLiteral("Ravi Traders"));
    QCOMPARE(m_api->put(QStringLiteral("/api/invoices/INV-1"), document(QStringLiteral("INV-1"), QStringLiteral("Ravi Traders"), 1000, 18), me.token).status, 200);
    // The bill is given just the 1,062 received, and the 118 of TDS stands on the payment as a
    // whole.
    QJsonObject body = payment(1062, {allocation(QStringLiteral("INV-1"), 1062)});
    body.insert(QStringLiteral("tdsAmount"), 118);
    body.insert(QStringLiteral("partyId"), ravi);
    const Reply r = m_api->post(kPath, body, me.token);
    QVERIFY2(r.status == 201, qPrintable(r.describe()));
    // The allocation was sent without TDS of its own, so the service has put the payment's 118 on
    // it. That brings INV-1 to 1062 + 118 = 1180 and "Paid".
    QCOMPARE(r.object()[QStringLiteral("payment")][QStringLiteral("allocations")][0][QStringLiteral("tdsAmount")].toDouble(), 118.0);
    QCOMPARE(balanceText(*m_api, me, QStringLiteral("INV-1")), QStringLiteral("Paid 1180 0"));
    // One payment gives two ledger lines, money first and TDS after it, and the balance runs 1180,
    // 118, 0.
    QCOMPARE(ledgerLines(*m_api, me, ravi), (QStringList{QStringLiteral("Invoice INV-1 1180 0 1180"), QStringLiteral("Payment received 0 1062 118"),
                                                         QStringLiteral("TDS deducted 0 118 0")}));
}

// 2,000 received against a bill of 1,180 keeps 820 on the party: in the payment, the party's open
// bills, the receivables and the ledger. A sale marked paid by hand still credits the ledger.
void PaymentsTest::advanceKeptOnTheParty()
{
    const Account me = fresh("payments-advance");
    QVERIFY(me.ok());
    const qint64 ravi = createParty(*m_api, me, QStringLiteral("Ravi Traders"));
    QCOMPARE(m_api->put(QStringLiteral("/api/invoices/INV-1"), document(QStringLiteral("INV-1"), QStringLiteral("Ravi Traders"), 1000, 18), me.token).status, 200);
    // Dated five days after INV-1 so that the order of the ledger lines below is certain. It is
    // "Paid" by hand and no payment is posted for it.
    QCOMPARE(m_api->put(QStringLiteral("/api/invoices/INV-2"),
                        document(QStringLiteral("INV-2"), QStringLiteral("Ravi Traders"), 200, 0, QStringLiteral("Paid"), QStringLiteral("2026-04-25")), me.token)
                 .status,
             200);
    // Only 1,180 of the 2,000 is set against a bill; the other 820 has nowhere to go and becomes
    // the advance.
    QJsonObject body = payment(2000, {allocation(QStringLiteral("INV-1"), 1180)});
    body.insert(QStringLiteral("partyId"), ravi);
    const Reply r = m_api->post(kPath, body, me.token);
    QVERIFY2(r.status == 201, qPrintable(r.describe()));
    QCOMPARE(r.object()[QStringLiteral("payment")][QStringLiteral("advance")].toDouble(), 820.0);

    // INV-1 is settled by the payment and INV-2 by hand, so no bill is open, but the advance must
    // still be reported for the party.
    const QJsonObject open = m_api->get(kPath + QStringLiteral("/open-bills?partyId=%1").arg(ravi), me.token).object();
    QCOMPARE(open[QStringLiteral("bills")].toArray().size(), 0);
    QCOMPARE(open[QStringLiteral("advance")].toDouble(), 820.0);
    // The day is fixed after the payment of 1 May, so the advance counts on it. The party stays in
    // the report with a total of 0 because it holds an advance.
    const QJsonObject receivables = report(*m_api, me, QStringLiteral("receivables"), QStringLiteral("2026-06-30"));
    QCOMPARE(receivables[QStringLiteral("parties")][0][QStringLiteral("name")].toString(), QStringLiteral("Ravi Traders"));
    QCOMPARE(receivables[QStringLiteral("parties")][0][QStringLiteral("partyId")].toInteger(), ravi);
    QCOMPARE(receivables[QStringLiteral("parties")][0][QStringLiteral("total")].toDouble(), 0.0);
    QCOMPARE(receivables[QStringLiteral("parties")][0][QStringLiteral("advance")].toDouble(), 820.0);
    // The 200 marked paid by hand has no payment behind it, yet gets its own credit line straight
    // after INV-2: 1180, 1380, 1180. The 2,000 then takes the balance to -820, and the minus sign
    // means the party is in advance by that much.
    QCOMPARE(ledgerLines(*m_api, me, ravi), (QStringList{QStringLiteral("Invoice INV-1 1180 0 1180"), QStringLiteral("Invoice INV-2 200 0 1380"),
                                                         QStringLiteral("Payment received 0 200 1180"), QStringLiteral("Payment received 0 2000 -820")}));
}

// The amount paid entered with a purchase is its payment out; a later payment settles the rest,
// and the payables report lists what is still owed.
void PaymentsTest::purchasesPaidAtEntry()
{
    const Account me = fresh("payments-purchases");
    QVERIFY(me.ok());
    const qint64 vendor = createParty(*m_api, me, QStringLiteral("Kisan Mills"), QStringLiteral("vendor"));
    // 10 at 50 makes 500; with 200 paid at entry, 300 stays due.
    const QJsonObject purchase{{QStringLiteral("supplierId"), vendor}, {QStringLiteral("supplierName"), QStringLiteral("Kisan Mills")},
                               {QStringLiteral("amountPaid"), 200},
                               {QStringLiteral("items"), QJsonArray{QJsonObject{{QStringLiteral("productName"), QStringLiteral("Wheat")},
                                                                                {QStringLiteral("quantity"), 10}, {QStringLiteral("purchasePrice"), 50}}}}};
    const Reply made = m_api->post(QStringLiteral("/api/purchases"), purchase, me.token);
    QVERIFY2(made.status == 201, qPrintable(made.describe()));
    const qint64 id = made.object()[QStringLiteral("purchase")][QStringLiteral("id")].toInteger();
    QCOMPARE(made.object()[QStringLiteral("purchase")][QStringLiteral("amountPaid")].toDouble(), 200.0);
    QCOMPARE(made.object()[QStringLiteral("purchase")][QStringLiteral("balanceDue")].toDouble(), 300.0);
    // No payment was posted here: saving the purchase made it. It must be the only payment out,
    // and point to both the purchase and the vendor.
    const QJsonArray payments = m_api->get(kPath + QStringLiteral("?direction=out"), me.token).object()[QStringLiteral("payments")].toArray();
    QCOMPARE(payments.size(), 1);
    QCOMPARE(payments[0][QStringLiteral("purchaseId")].toInteger(), id);
    QCOMPARE(payments[0][QStringLiteral("partyId")].toInteger(), vendor);
    QCOMPARE(report(*m_api, me, QStringLiteral("payables"))[QStringLiteral("totals")][QStringLiteral("total")].toDouble(), 300.0);

    // The remaining 300, set against the purchase by its id. The same body is posted again further
    // down, when the purchase has no balance left to take it.
    const QJsonObject rest{{QStringLiteral("direction"), QStringLiteral("out")}, {QStringLiteral("date"), QStringLiteral("2026-05-02")},
                           {QStringLiteral("amount"), 300}, {QStringLiteral("mode"), QStringLiteral("Cheque")}, {QStringLiteral("partyId"), vendor},
                           {QStringLiteral("allocations"), QJsonArray{QJsonObject{{QStringLiteral("purchaseId"), id}, {QStringLiteral("amount"), 300}}}}};
    const Reply paid = m_api->post(kPath, rest, me.token);
    QVERIFY2(paid.status == 201, qPrintable(paid.describe()));
    // Read again from the service, so the figures show what is stored: 200 + 300 = 500 paid and 0
    // due.
    const QJsonObject stored = m_api->get(QStringLiteral("/api/purchases"), me.token).object()[QStringLiteral("purchases")][0].toObject();
    QCOMPARE(stored[QStringLiteral("amountPaid")].toDouble(), 500.0);
    QCOMPARE(stored[QStringLiteral("balanceDue")].toDouble(), 0.0);
    // A party that is owed nothing and holds no advance leaves the report altogether, unlike one
    // with an advance, which stays with a total of 0.
    QCOMPARE(report(*m_api, me, QStringLiteral("payables"))[QStringLiteral("parties")].toArray().size(), 0);
    QCOMPARE(m_api->post(kPath, rest, me.token).status, 422); // nothing left to pay
    const QJsonObject dues = m_api->get(QStringLiteral("/api/reports/dues"), me.token).object();
    QCOMPARE(dues[QStringLiteral("toPay")][QStringLiteral("total")].toDouble(), 0.0);
}

// On 30 June: bills due 15, 41, 81 and 180 days before fall into the four buckets; a bill dated
// later, a quotation and a bill paid by hand count nowhere; a payment dated after the day does not
// reduce what was owed on it, one dated before does.
void PaymentsTest::receivablesBuckets()
{
    const Account me = fresh("payments-buckets");
    QVERIFY(me.ok());
    // `QVERIFY2` returns from the lambda and not from the test, so after a failed save the test is
    // marked as failed but goes on; the first message is then the one to read.
    const auto save = [&](const QString& number, const QString& client, double rate, const QString& issue, const QString& due,
                          const QString& status = QStringLiteral("Sent"), const QString& kind = QStringLiteral("invoice")) {
        const Reply r = m_api->put(QStringLiteral("/api/invoices/") + number, document(number, client, rate, 0, status, issue, due, kind), me.token);
        QVERIFY2(r.status == 200, qPrintable(r.describe()));
    };
    save(QStringLiteral("A-1"), QStringLiteral("Asha"), 100, QStringLiteral("2026-06-01"), QStringLiteral("2026-06-15"));
    save(QStringLiteral("A-2"), QStringLiteral("Asha"), 200, QStringLiteral("2026-05-01"), QStringLiteral("2026-05-20"));
    // Small letters and a trailing space: the name must still fall under "Asha", or the report
    // would show three parties and the 61-90 bucket would be empty.
    save(QStringLiteral("A-3"), QStringLiteral("asha "), 300, QStringLiteral("2026-04-01"), QStringLiteral("2026-04-10"));
    save(QStringLiteral("A-4"), QStringLiteral("Asha"), 400, QStringLiteral("2026-01-01"), QString()); // no due date: its day
    // Issued on 1 July, so it does not exist yet for a report of 30 June, but it is owed in the
    // later report of 2 July.
    save(QStringLiteral("A-5"), QStringLiteral("Asha"), 999, QStringLiteral("2026-07-01"), QStringLiteral("2026-07-15"));
    save(QStringLiteral("Q-1"), QStringLiteral("Asha"), 999, QStringLiteral("2026-06-01"), QString(), QStringLiteral("Sent"), QStringLiteral("quotation"));
    save(QStringLiteral("A-6"), QStringLiteral("Asha"), 999, QStringLiteral("2026-06-01"), QString(), QStringLiteral("Paid"));
    // Issued before 30 June but due only on 20 July. A bill that is not due yet counts in the 0-30
    // bucket.
    save(QStringLiteral("B-1"), QStringLiteral("Bala"), 50, QStringLiteral("2026-06-20"), QStringLiteral("2026-07-20"));
    // Two payments on either side of 30 June: the 150 of 2 July must leave A-2 at 200 on that day,
    // while the 20 of 25 June brings B-1 down to 50 - 20 = 30.
    QCOMPARE(m_api->post(kPath, payment(150, {allocation(QStringLiteral("A-2"), 150)}, {}, QStringLiteral("in"), QStringLiteral("2026-07-02")), me.token).status, 201);
    QCOMPARE(m_api->post(kPath, payment(20, {allocation(QStringLiteral("B-1"), 20)}, {}, QStringLiteral("in"), QStringLiteral("2026-06-25")), me.token).status, 201);

    const QJsonObject r = report(*m_api, me, QStringLiteral("receivables"), QStringLiteral("2026-06-30"));
    QCOMPARE(r[QStringLiteral("asOf")].toString(), QStringLiteral("2026-06-30"));
    const QJsonArray parties = r[QStringLiteral("parties")].toArray();
    QCOMPARE(parties.size(), 2);
    const QJsonObject asha = parties[0].toObject();
    QCOMPARE(asha[QStringLiteral("name")].toString(), QStringLiteral("Asha"));
    // The whole object is compared, so a missing or extra bucket fails as well as a wrong amount.
    // The different rates, 100 to 400, show which bill landed where.
    QCOMPARE(asha[QStringLiteral("buckets")].toObject(),
             (QJsonObject{{QStringLiteral("0-30"), 100}, {QStringLiteral("31-60"), 200}, {QStringLiteral("61-90"), 300}, {QStringLiteral("90+"), 400}}));
    QCOMPARE(asha[QStringLiteral("total")].toDouble(), 1000.0);
    QCOMPARE(asha[QStringLiteral("bills")].toInt(), 4);
    // The oldest bill goes by issue date, and A-4 of 1 January comes first.
    QCOMPARE(asha[QStringLiteral("oldestBillNumber")].toString(), QStringLiteral("A-4"));
    QCOMPARE(asha[QStringLiteral("oldestBillDate")].toString(), QStringLiteral("2026-01-01"));
    QCOMPARE(parties[1][QStringLiteral("total")].toDouble(), 30.0);
    // Asha's 1,000 and Bala's 30. The 0-30 bucket holds A-1 with 100 and the rest of B-1 with 30,
    // which makes 130.
    QCOMPARE(r[QStringLiteral("totals")][QStringLiteral("total")].toDouble(), 1030.0);
    QCOMPARE(r[QStringLiteral("totals")][QStringLiteral("buckets")][QStringLiteral("0-30")].toDouble(), 130.0);

    // A day later the payment of 2 July counts, and A-5 is owed.
    const QJsonObject later = report(*m_api, me, QStringLiteral("receivables"), QStringLiteral("2026-07-02"));
    // 1030 - 150 + 999 = 1879.
    QCOMPARE(later[QStringLiteral("totals")][QStringLiteral("total")].toDouble(), 1030.0 - 150 + 999);
    // The short dues report must agree with the receivables for the same day.
    QCOMPARE(m_api->get(QStringLiteral("/api/reports/dues?asOf=2026-06-30"), me.token).object()[QStringLiteral("toCollect")][QStringLiteral("total")].toDouble(),
             1030.0);
    // A day-first date is refused with 422, not replaced by another day without notice.
    QCOMPARE(m_api->get(QStringLiteral("/api/reports/receivables?asOf=30-06-2026"), me.token).status, 422);

    // The drawer's open bills of one party, oldest first, on the day asked.
    const QJsonArray bills = m_api->get(kPath + QStringLiteral("/open-bills?partyName=ASHA&asOf=2026-06-30"), me.token).object()[QStringLiteral("bills")].toArray();
    QStringList numbers;
    for (const QJsonValue& b : bills)
        numbers << QStringLiteral("%1:%2").arg(b[QStringLiteral("documentNumber")].toString()).arg(b[QStringLiteral("balanceDue")].toDouble());
    QCOMPARE(numbers, (QStringList{QStringLiteral("A-4:400"), QStringLiteral("A-3:300"), QStringLiteral("A-2:200"), QStringLiteral("A-1:100")}));
}

void PaymentsTest::listPagesAndFilters()
{
    const Account me = fresh("payments-list");
    QVERIFY(me.ok());
    // Payments of 10, 20, 30, 40 and 50 on 1 to 5 May. Odd ones come in and even ones go out, so
    // each amount tells its day, its party and its direction. None is set against a bill.
    for (int i = 1; i <= 5; ++i)
        QCOMPARE(m_api->post(kPath, payment(i * 10, {}, QStringLiteral("Party %1").arg(i), i % 2 ? QStringLiteral("in") : QStringLiteral("out"),
                                            QStringLiteral("2026-05-0%1").arg(i)),
                             me.token)
                     .status,
                 201);
    // Gives the amounts of one page in order, then " / " and the total of the filter over all
    // pages. With no match the text starts with the space, as in " / 0".
    const auto amounts = [&](const QString& query) {
        const QJsonObject page = m_api->get(kPath + QLatin1Char('?') + query, me.token).object();
        QStringList out;
        for (const QJsonValue& p : page[QStringLiteral("payments")].toArray())
            out << QString::number(p[QStringLiteral("amount")].toDouble());
        return out.join(QLatin1Char(' ')) + QStringLiteral(" / %1").arg(page[QStringLiteral("pagination")][QStringLiteral("total")].toInt());
    };
    // Newest first, two to a page: 50 40, then 30 20, then 10 alone on page 3. The total stays 5
    // on each page.
    QCOMPARE(amounts(QStringLiteral("pageSize=2")), QStringLiteral("50 40 / 5"));
    QCOMPARE(amounts(QStringLiteral("pageSize=2&page=3")), QStringLiteral("10 / 5"));
    QCOMPARE(amounts(QStringLiteral("direction=in")), QStringLiteral("50 30 10 / 3"));
    // Both ends of the period are included: 2, 3 and 4 May.
    QCOMPARE(amounts(QStringLiteral("from=2026-05-02&to=2026-05-04")), QStringLiteral("40 30 20 / 3"));
    // `%20` is a space in the address, so this looks for "party 4" and finds "Party 4" in spite of
    // the capital.
    QCOMPARE(amounts(QStringLiteral("q=party%204")), QStringLiteral("40 / 1"));
    // `%25` is the percent sign itself, so the search is for the text "100%", which none of these
    // payments holds.
    QCOMPARE(amounts(QStringLiteral("q=100%25")), QStringLiteral(" / 0"));
    // A huge page size is answered, not refused. "50 40 30 20 10 / 5" has six spaces: four between
    // the amounts and two around the stroke.
    QCOMPARE(amounts(QStringLiteral("pageSize=100000")).count(QLatin1Char(' ')), 6);
    // Received 10 + 30 + 50 = 90, paid out 20 + 40 = 60; the two directions are summed apart and
    // not set off against each other.
    const QJsonObject sums = m_api->get(kPath, me.token).object()[QStringLiteral("summary")].toObject();
    QCOMPARE(sums, (QJsonObject{{QStringLiteral("totalIn"), 90}, {QStringLiteral("totalOut"), 60}}));
    // An unknown direction, a word for a date and an id that is not a number must each give 422;
    // ignoring a bad filter would return the whole list as if it had matched.
    for (const char* bad : {"direction=sideways", "from=yesterday", "partyId=abc"})
        QCOMPARE(m_api->get(kPath + QLatin1Char('?') + QLatin1String(bad), me.token).status, 422);
}

// The service sends each chosen party its bills, total and UPI link; a party marked "do not
// remind" and one owing nothing are left out with the reason.
void PaymentsTest::reminders()
{
    const Account me = fresh("payments-remind");
    QVERIFY(me.ok());
    // The company name and the UPI id of the default bank account, saved next, are what the
    // payment link in the message is built from.
    QCOMPARE(m_api->put(QStringLiteral("/api/company-profile"), {{QStringLiteral("companyName"), QStringLiteral("Rao Stores")}}, me.token).status, 200);
    QCOMPARE(m_api->post(QStringLiteral("/api/bank-accounts"),
                         {{QStringLiteral("accountHolderName"), QStringLiteral("Rao")}, {QStringLiteral("accountNumber"), QStringLiteral("001122")},
                          {QStringLiteral("ifscCode"), QStringLiteral("SBIN0001234")}, {QStringLiteral("bankName"), QStringLiteral("SBI")},
                          {QStringLiteral("branchName"), QStringLiteral("Fort")}, {QStringLiteral("upiId"), QStringLiteral("rao@upi")},
                          {QStringLiteral("isDefault"), true}},
                         me.token)
                 .status,
             201);
    // The names must be the ones the bills carry, since the bills are saved with a client name and
    // no party id. "Nothing Due" gets no bill at all.
    const qint64 ravi = createParty(*m_api, me, QStringLiteral("Ravi Traders"));
    const qint64 quiet = createParty(*m_api, me, QStringLiteral("Quiet Co"));
    const qint64 settled = createParty(*m_api, me, QStringLiteral("Nothing Due"));
    QCOMPARE(m_api->put(QStringLiteral("/api/invoices/INV-1"), document(QStringLiteral("INV-1"), QStringLiteral("Ravi Traders"), 1000, 18), me.token).status, 200);
    QCOMPARE(m_api->put(QStringLiteral("/api/invoices/INV-2"), document(QStringLiteral("INV-2"), QStringLiteral("Quiet Co"), 100), me.token).status, 200);
    QCOMPARE(m_api->put(QStringLiteral("/api/receivables/reminders/%1").arg(quiet), {{QStringLiteral("doNotRemind"), true}}, me.token).status, 200);
    const QJsonObject r = report(*m_api, me, QStringLiteral("receivables"));
    QCOMPARE(r[QStringLiteral("whatsappConfigured")].toBool(), true);
    // Ravi Traders with 1,180 is listed before Quiet Co with 100, so index 1 is the party that was
    // just marked. The mark hides nothing: its debt stays in the report.
    QCOMPARE(r[QStringLiteral("parties")][1][QStringLiteral("doNotRemind")].toBool(), true);

    // The fake provider is shared by the whole class, so the messages are counted from here and
    // not from zero.
    const auto before = m_whatsapp.messages().size();
    // The results come back in the order of the ids sent, which is why index 1 below is the marked
    // party and index 2 the one owing nothing. One party left out does not stop the others, and
    // the request still answers 200.
    const Reply sent = m_api->post(QStringLiteral("/api/receivables/reminders"), {{QStringLiteral("partyIds"), QJsonArray{ravi, quiet, settled}}}, me.token);
    QVERIFY2(sent.status == 200, qPrintable(sent.describe()));
    QCOMPARE(sent.message(), QStringLiteral("Reminders sent: 1 of 3."));
    const QJsonArray results = sent.object()[QStringLiteral("results")].toArray();
    QCOMPARE(results[1][QStringLiteral("error")].toString(), QStringLiteral("Marked \"do not remind\"."));
    QCOMPARE(results[2][QStringLiteral("error")].toString(), QStringLiteral("Nothing is due."));
    const auto messages = m_whatsapp.messages();
    // Exactly one message may leave, so the two parties left out were not written to.
    QCOMPARE(messages.size(), before + 1);
    const QString text = messages.back().body[QStringLiteral("text")][QStringLiteral("body")].toString();
    // The text shows the date day first without leading zeros and the amount with its thousands
    // separator, while the link below needs the bare 1180.00.
    QVERIFY2(text.contains(QStringLiteral("INV-1 dated 20/4/2026: ₹1,180.00")), qPrintable(text));
    // The link carries the UPI id, the company name with its space encoded, the balance and the
    // bill number, so a change to any of these formats shows here.
    QVERIFY2(text.contains(QStringLiteral("upi://pay?pa=rao@upi&pn=Rao%20Stores&am=1180.00&tn=INV-1&cu=INR")), qPrintable(text));
    // Saved as "98765 43210": the space is dropped and the country code 91 put in front.
    QCOMPARE(messages.back().body[QStringLiteral("to")].toString(), QStringLiteral("919876543210"));

    // Another account's party is not found, either way.
    const Account other = fresh("payments-remind-other");
    QCOMPARE(m_api->put(QStringLiteral("/api/receivables/reminders/%1").arg(ravi), {{QStringLiteral("doNotRemind"), true}}, other.token).status, 404);
    // A reminder request covers several parties, so a foreign id is reported in that party's
    // result, where the single setting above answers 404. The unchanged message count below shows
    // that nothing was sent.
    const Reply foreign = m_api->post(QStringLiteral("/api/receivables/reminders"), {{QStringLiteral("partyIds"), QJsonArray{ravi}}}, other.token);
    QCOMPARE(foreign.object()[QStringLiteral("results")][0][QStringLiteral("error")].toString(), QStringLiteral("Party not found"));
    QCOMPARE(m_whatsapp.messages().size(), before + 1);
}

// Another account sees none of the payments, bills or parties, and cannot pay or delete them.
void PaymentsTest::isolation()
{
    const Account a = fresh("payments-iso-a");
    const Account b = fresh("payments-iso-b");
    QVERIFY(a.ok() && b.ok());
    const qint64 party = createParty(*m_api, a, QStringLiteral("Ravi Traders"));
    QCOMPARE(m_api->put(QStringLiteral("/api/invoices/INV-1"), document(QStringLiteral("INV-1"), QStringLiteral("Ravi Traders"), 1000, 18), a.token).status, 200);
    const Reply paid = m_api->post(kPath, payment(500, {allocation(QStringLiteral("INV-1"), 500)}), a.token);
    QCOMPARE(paid.status, 201);
    const qint64 id = paid.object()[QStringLiteral("payment")][QStringLiteral("id")].toInteger();
    // `checkIsolation` returns a text that is empty when it has nothing to report, so the text
    // itself serves as the failure message.
    const QString err = checkIsolation(*m_api, a, b, kPath + QStringLiteral("/%1").arg(id));
    QVERIFY2(err.isEmpty(), qPrintable(err));

    // INV-1 exists, but on the other account, so the answer is the same 404 as for a number that
    // was never used, and its existence is not given away.
    QCOMPARE(m_api->post(kPath, payment(100, {allocation(QStringLiteral("INV-1"), 100)}), b.token).status, 404);
    QJsonObject withParty = payment(100);
    // A real party id, this time from account a. It must fail for b just like the made-up id in
    // the refusals.
    withParty.insert(QStringLiteral("partyId"), party);
    QCOMPARE(m_api->post(kPath, withParty, b.token).status, 404);
    QCOMPARE(m_api->get(kPath + QStringLiteral("/open-bills?partyId=%1").arg(party), b.token).status, 404);
    // The two refused posts above must not have left a payment on account b.
    QCOMPARE(paymentCount(*m_api, b), 0);
    QCOMPARE(report(*m_api, b, QStringLiteral("receivables"))[QStringLiteral("parties")].toArray().size(), 0);
    // A name is only something to search for, so a name unknown to this account gives an empty
    // list, while the foreign id above gives 404.
    QCOMPARE(m_api->get(kPath + QStringLiteral("/open-bills?partyName=Ravi%20Traders"), b.token).object()[QStringLiteral("bills")].toArray().size(), 0);
    // After all the attempts from b, the bill of a still shows its own 500 paid and 680 due.
    QCOMPARE(balanceText(*m_api, a, QStringLiteral("INV-1")), QStringLiteral("Sent 500 680"));
}

// Supplies `main` with a core application, so the test runs without a display. The class with
// `Q_OBJECT` sits in this .cpp file, so the moc output has to be included below it for the test to
// link.
QTEST_GUILESS_MAIN(PaymentsTest)
#include "tst_payments.moc"
