// Bank accounts on both databases: create/list/update with texts kept as sent and the opening
// balance as a number or nothing, one default per account (saving, marking, deleting the default),
// field refusals, and tenant isolation.
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/TestService.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTest>

using namespace qv::test;

namespace {

// One account is at this path plus /id, and it is marked as the default with a PUT to /id/default.
const QString kPath = QStringLiteral("/api/bank-accounts");

// A valid body in which some texts are awkward on purpose: the account number has inner spaces and
// a trailing one, and the IFSC code is in lower case. A service that trimmed or normalised them
// would fail the comparison in createAndUpdate(). The opening balance defaults to empty text,
// which stands for no balance.
QJsonObject bank(const QString& name, bool isDefault, const QJsonValue& openingBalance = QString())
{
    return {{QStringLiteral("accountHolderName"), QStringLiteral("Sharma Foods")},
            {QStringLiteral("accountNumber"), QStringLiteral("0012 3456 789 ")},
            {QStringLiteral("ifscCode"), QStringLiteral("hdfc0001234")},
            {QStringLiteral("bankName"), name},
            {QStringLiteral("branchName"), QStringLiteral("MG Road")},
            {QStringLiteral("upiId"), QStringLiteral("sharma@okhdfc")},
            {QStringLiteral("upiNumber"), QStringLiteral("9876543210")},
            {QStringLiteral("openingBalance"), openingBalance},
            {QStringLiteral("notes"), QStringLiteral("SWIFT HDFCINBB")},
            {QStringLiteral("isDefault"), isDefault}};
}

// "name:default" for each account of the list, in the service's order.
QString marks(ApiClient& api, const Account& who)
{
    // The default account gets a star after its name, so three accounts with the second as default
    // read "A B* C". One comparison then covers which accounts exist, their order and the default.
    // A reply without a list gives an empty string.
    QStringList out;
    for (const QJsonValue& v : api.get(kPath, who.token).object().value(QStringLiteral("banks")).toArray()) {
        const QJsonObject b = v.toObject();
        out << b.value(QStringLiteral("bankName")).toString() + (b.value(QStringLiteral("isDefault")).toBool() ? QStringLiteral("*") : QString());
    }
    return out.join(QLatin1Char(' '));
}

// Returns the new id, or 0 when the reply has none. A failure is only logged, because a QVERIFY
// here would leave this helper and not the calling test.
qint64 create(ApiClient& api, const Account& who, const QJsonObject& body)
{
    const Reply r = api.post(kPath, body, who.token);
    if (r.status != 201)
        qWarning("create: %s", qPrintable(r.describe()));
    return r.object().value(QStringLiteral("bank")).toObject().value(QStringLiteral("id")).toInteger();
}

} // namespace

// All tests share one running service, client and account, which initTestCase() sets up first.
// Accounts saved by openingBalance() stay on the shared account, so tests that compare a complete
// list register accounts of their own, and refusals() compares with the state it found.
class BankAccountsTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void createAndUpdate();
    void openingBalance_data();
    void openingBalance();
    void oneDefault();
    void refusals_data();
    void refusals();
    void isolation();

private:
    TestService m_svc;
    // Held by pointer because the base URL is available only after the service has started.
    std::unique_ptr<ApiClient> m_api;
    // The shared owner for the data-driven tests, which would otherwise register a new account for
    // each row.
    Account m_me;
};

// If this fails, Qt Test skips the test functions, so they can rely on the client and the account.
// registerAccount() is called directly because QV_ACCOUNT declares a local variable, while this
// account has to last as a member.
void BankAccountsTest::initTestCase()
{
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
    m_me = registerAccount(*m_api, QStringLiteral("banks"));
    QVERIFY2(m_me.ok(), qPrintable(m_me.error));
}

void BankAccountsTest::createAndUpdate()
{
    // A new account, so the list can be expected to be empty first and to hold exactly one entry
    // later.
    QV_ACCOUNT(me, *m_api, "banks-crud");
    QCOMPARE(m_api->get(kPath, me.token).object().value(QStringLiteral("banks")).toArray(), QJsonArray());

    QJsonObject sent = bank(QStringLiteral("HDFC Bank"), true, 1500.5);
    const qint64 id = create(*m_api, me, sent);
    QVERIFY(id > 0);
    // With the id added, the sent body must equal the listed object as a whole. A field that is
    // missing, added or altered on the way fails the comparison.
    sent.insert(QStringLiteral("id"), id);
    const QJsonArray list = m_api->get(kPath, me.token).object().value(QStringLiteral("banks")).toArray();
    QCOMPARE(list.size(), 1);
    QCOMPARE(list.at(0).toObject(), sent); // texts as sent, untrimmed

    // The update changes the name, sets the balance from 1500.5 to 0 and empties the UPI id. Zero
    // has to stay a number and the emptied text has to replace the old one.
    QJsonObject changed = bank(QStringLiteral("HDFC Bank Ltd"), true, 0);
    changed.insert(QStringLiteral("upiId"), QString());
    const Reply put = m_api->put(kPath + QStringLiteral("/%1").arg(id), changed, me.token);
    QCOMPARE(put.status, 200);
    changed.insert(QStringLiteral("id"), id);
    QCOMPARE(put.object().value(QStringLiteral("bank")).toObject(), changed);
    // Read again in a separate request, since the reply to the update could echo the body without
    // having stored it.
    QCOMPARE(m_api->get(kPath + QStringLiteral("/%1").arg(id), me.token).object().value(QStringLiteral("bank")).toObject(), changed);

    QCOMPARE(m_api->del(kPath + QStringLiteral("/%1").arg(id), me.token).status, 200);
    QCOMPARE(m_api->get(kPath + QStringLiteral("/%1").arg(id), me.token).status, 404);
    // A second delete finds nothing and is answered with 404, like the read before it.
    QCOMPARE(m_api->del(kPath + QStringLiteral("/%1").arg(id), me.token).status, 404);

    // Only the required fields: the optional texts read back empty, no opening balance, no default.
    const Reply minimal = m_api->post(kPath, {{QStringLiteral("accountNumber"), QStringLiteral("1")},
                                              {QStringLiteral("ifscCode"), QStringLiteral("SBIN0000001")},
                                              {QStringLiteral("bankName"), QStringLiteral("SBI")},
                                              {QStringLiteral("branchName"), QStringLiteral("Main")}}, me.token);
    QCOMPARE(minimal.status, 201);
    const QJsonObject m = minimal.object().value(QStringLiteral("bank")).toObject();
    QCOMPARE(m.value(QStringLiteral("upiId")), QJsonValue(QString()));
    QCOMPARE(m.value(QStringLiteral("notes")), QJsonValue(QString()));
    // A default QJsonValue is null, which differs from the undefined value of a missing key. The
    // field must therefore be present and null.
    QCOMPARE(m.value(QStringLiteral("openingBalance")), QJsonValue());
    QCOMPARE(m.value(QStringLiteral("isDefault")), QJsonValue(false));
}

// The opening balance travels as a number of rupees, or as nothing when it was left empty.
void BankAccountsTest::openingBalance_data()
{
    // The first column is what the client sends, the second what a later read must return. A
    // default QJsonValue in the second column means null.
    QTest::addColumn<QJsonValue>("sent");
    QTest::addColumn<QJsonValue>("stored");
    QTest::newRow("empty text") << QJsonValue(QString()) << QJsonValue();
    // Undefined cannot be written in JSON; openingBalance() takes it as the sign to leave the key
    // out.
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << QJsonValue();
    QTest::newRow("null") << QJsonValue() << QJsonValue();
    // Guards against treating zero as empty, which would turn a real balance of 0 into null.
    QTest::newRow("zero stays zero") << QJsonValue(0) << QJsonValue(0);
    QTest::newRow("negative") << QJsonValue(-250) << QJsonValue(-250);
    QTest::newRow("paise") << QJsonValue(1500.5) << QJsonValue(1500.5);
    // 10.005 rupees are 1000.5 paise; the half is rounded up to 1001 paise, read back as 10.01.
    QTest::newRow("rounded to paise") << QJsonValue(10.005) << QJsonValue(10.01);
    // In paise this is 12345678999, more than a 32-bit integer can hold, and the last two digits
    // must still survive.
    QTest::newRow("crores") << QJsonValue(123456789.99) << QJsonValue(123456789.99);
}

void BankAccountsTest::openingBalance()
{
    QFETCH(QJsonValue, sent);
    QFETCH(QJsonValue, stored);
    // Saved without the default mark. These accounts are not deleted afterwards and stay on the
    // shared account.
    QJsonObject body = bank(QStringLiteral("SBI"), false);
    if (sent.isUndefined())
        body.remove(QStringLiteral("openingBalance"));
    else
        body.insert(QStringLiteral("openingBalance"), sent);
    const Reply r = m_api->post(kPath, body, m_me.token);
    QCOMPARE(r.status, 201);
    const qint64 id = r.object().value(QStringLiteral("bank")).toObject().value(QStringLiteral("id")).toInteger();
    const QJsonObject read = m_api->get(kPath + QStringLiteral("/%1").arg(id), m_me.token).object().value(QStringLiteral("bank")).toObject();
    // Checked apart from the value, so that "no balance" is a key holding null and not a key that
    // is missing.
    QVERIFY(read.contains(QStringLiteral("openingBalance")));
    QCOMPARE(read.value(QStringLiteral("openingBalance")), stored);
}

// At most one default: a default save or a mark clears the others; deleting the default makes
// the oldest remaining account the default; deleting another leaves the marks alone.
void BankAccountsTest::oneDefault()
{
    QV_ACCOUNT(me, *m_api, "banks-default");
    // A is created as the default and loses the mark when C is created as the default, so the
    // first list is "A B C*".
    const qint64 a = create(*m_api, me, bank(QStringLiteral("A"), true));
    const qint64 b = create(*m_api, me, bank(QStringLiteral("B"), false));
    const qint64 c = create(*m_api, me, bank(QStringLiteral("C"), true));
    QCOMPARE(marks(*m_api, me), QStringLiteral("A B C*"));

    // The mark is sent with an empty object here and with no body at all two lines further on;
    // both must be accepted. The order of the list does not change when the mark moves.
    QCOMPARE(m_api->put(kPath + QStringLiteral("/%1/default").arg(b), {}, me.token).status, 200);
    QCOMPARE(marks(*m_api, me), QStringLiteral("A B* C"));
    QCOMPARE(m_api->send(QStringLiteral("PUT"), kPath + QStringLiteral("/%1/default").arg(a), QByteArray(), me.token).status, 200);
    QCOMPARE(marks(*m_api, me), QStringLiteral("A* B C"));

    // An ordinary save with isDefault set moves the mark just as the separate route does.
    QCOMPARE(m_api->put(kPath + QStringLiteral("/%1").arg(c), bank(QStringLiteral("C"), true), me.token).status, 200);
    QCOMPARE(marks(*m_api, me), QStringLiteral("A B C*"));
    // A is not the default, so deleting it leaves the mark on C.
    QCOMPARE(m_api->del(kPath + QStringLiteral("/%1").arg(a), me.token).status, 200);
    QCOMPARE(marks(*m_api, me), QStringLiteral("B C*"));
    // C holds the mark, so deleting it passes the default to B, although B was created without it
    // and nobody asked for the change.
    QCOMPARE(m_api->del(kPath + QStringLiteral("/%1").arg(c), me.token).status, 200);
    QCOMPARE(marks(*m_api, me), QStringLiteral("B*"));

    // Unticking the default on save leaves the account without one.
    QCOMPARE(m_api->put(kPath + QStringLiteral("/%1").arg(b), bank(QStringLiteral("B"), false), me.token).status, 200);
    QCOMPARE(marks(*m_api, me), QStringLiteral("B"));
    // Marking an id that does not exist is refused with 404.
    QCOMPARE(m_api->put(kPath + QStringLiteral("/999999/default"), {}, me.token).status, 404);
}

// Each row replaces one field of a valid body, so the expected message can only come from that
// field.
void BankAccountsTest::refusals_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("message");
    // Blanks alone count as missing, although texts that are accepted keep their spaces.
    QTest::newRow("bank name blank") << "bankName" << QJsonValue(QStringLiteral("  ")) << "Bank name is required.";
    // A null is reported as a missing value, while the number for the same field further down is
    // reported as a wrong type.
    QTest::newRow("account number missing") << "accountNumber" << QJsonValue() << "Account number is required.";
    QTest::newRow("IFSC missing") << "ifscCode" << QJsonValue(QString()) << "IFSC code is required.";
    QTest::newRow("branch missing") << "branchName" << QJsonValue(QString()) << "Branch name is required.";
    QTest::newRow("number as account number") << "accountNumber" << QJsonValue(12345) << "accountNumber must be text.";
    // Empty text is accepted as no balance, but digits sent as text are not converted.
    QTest::newRow("balance as text") << "openingBalance" << QJsonValue(QStringLiteral("1500")) << "openingBalance must be a number or empty.";
    QTest::newRow("balance too large") << "openingBalance" << QJsonValue(1e15) << "The opening balance is too large.";
    QTest::newRow("default as text") << "isDefault" << QJsonValue(QStringLiteral("true")) << "isDefault must be true or false.";
    QTest::newRow("notes as list") << "notes" << QJsonValue(QJsonArray{1}) << "notes must be text.";
}

// Refused on create and on update alike; nothing changes.
void BankAccountsTest::refusals()
{
    QFETCH(QString, field);
    QFETCH(QJsonValue, value);
    QFETCH(QString, message);
    QJsonObject body = bank(QStringLiteral("Refused"), false);
    body.insert(field, value);
    // The shared account may already hold entries from other tests, so the list is remembered and
    // compared instead of being expected empty.
    const QString before = marks(*m_api, m_me);
    const Reply created = m_api->post(kPath, body, m_me.token);
    QCOMPARE(created.status, 422);
    QCOMPARE(created.message(), message);
    // The update needs an existing account to be refused on. It is created after the refused POST
    // and deleted below, so the final list equals the remembered one only if the refused POST
    // stored nothing.
    const qint64 id = create(*m_api, m_me, bank(QStringLiteral("Kept"), false));
    const Reply updated = m_api->put(kPath + QStringLiteral("/%1").arg(id), body, m_me.token);
    QCOMPARE(updated.status, 422);
    QCOMPARE(updated.message(), message);
    // The refused body carries another bank name, so finding "Kept" shows that no part of the
    // update was applied.
    QCOMPARE(m_api->get(kPath + QStringLiteral("/%1").arg(id), m_me.token).object().value(QStringLiteral("bank")).toObject().value(QStringLiteral("bankName")).toString(),
             QStringLiteral("Kept"));
    QCOMPARE(m_api->del(kPath + QStringLiteral("/%1").arg(id), m_me.token).status, 200);
    QCOMPARE(marks(*m_api, m_me), before);
}

void BankAccountsTest::isolation()
{
    const TwoAccounts two = registerTwoAccounts(*m_api);
    QVERIFY2(two.ok(), qPrintable(two.error()));
    // The first account's entry is not a default and the second's is, so a mark that moved on
    // either side would show in the lists at the end.
    const qint64 mine = create(*m_api, two.a, bank(QStringLiteral("Owner's"), false));
    create(*m_api, two.b, bank(QStringLiteral("Stranger's"), true));
    const QString path = kPath + QStringLiteral("/%1").arg(mine);
    // Returns a description of the first problem, or empty text if the other account was kept out.
    // The body asks for the default, so an update that got through would change both the name and
    // the mark.
    const QString err = checkIsolation(*m_api, two.a, two.b, path, bank(QStringLiteral("Taken"), true));
    QVERIFY2(err.isEmpty(), qPrintable(err));
    // The default route has its own path and is tried separately with the stranger's token. A
    // foreign id gets the same 404 as one that does not exist.
    QCOMPARE(m_api->put(path + QStringLiteral("/default"), {}, two.b.token).status, 404);
    QCOMPARE(marks(*m_api, two.a), QStringLiteral("Owner's"));
    // The stranger's own default must survive the refused request. Clearing the old mark before
    // checking who owns the target would lose it.
    QCOMPARE(marks(*m_api, two.b), QStringLiteral("Stranger's*"));
}

// Runs without a GUI. The .moc include below is needed because the Q_OBJECT class is defined in
// this source file.
QTEST_GUILESS_MAIN(BankAccountsTest)
#include "tst_bank_accounts.moc"
