// Creates sent twice, on both databases: a POST repeated with its Idempotency-Key is answered from
// what the first stored and does its work once (purchases, expenses, payments, rewards, stock
// changes, a WhatsApp broadcast); the same key with another body is 422; repeats running at the same time make
// one record; keys are per account, and go after a day.
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/FakeWhatsApp.h"
#include "support/TestService.h"

#include "auth/Accounts.h"
#include "db/Database.h"

#include <QCryptographicHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>
#include <QUuid>

#include <atomic>
#include <thread>

using namespace qv::test;
namespace db = qv::server::db;

namespace {

QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

QString newKey() { return QUuid::createUuid().toString(QUuid::WithoutBraces); }

QByteArray expense(double amount)
{
    return json({{QStringLiteral("expenseDate"), QStringLiteral("2025-01-05")}, {QStringLiteral("category"), QStringLiteral("Tea")},
                 {QStringLiteral("amount"), amount}});
}

QByteArray purchase(double quantity)
{
    return json({{QStringLiteral("supplierName"), QStringLiteral("Agro")},
                 {QStringLiteral("items"), QJsonArray{QJsonObject{{QStringLiteral("productName"), QStringLiteral("Rice")},
                                                                  {QStringLiteral("quantity"), quantity},
                                                                  {QStringLiteral("purchasePrice"), 40}}}}});
}

} // namespace

class IdempotencyTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void repeatAnsweredFromStore_data();
    void repeatAnsweredFromStore();
    void sameKeyOtherRequest();
    void refusedRequestKeepsNoKey();
    void parallelRepeats();
    void credentialsNotKeptInTheClear();
    void keysExpire();

private:
    Reply post(const QString& path, const QByteArray& body, const QString& token, const QString& key);
    qint64 count(const QString& what);

    FakeWhatsApp m_whatsapp;
    TestService m_svc;
    std::unique_ptr<ApiClient> m_api;
    Account m_shop;
    Account m_admin;
    qint64 m_member = 0;
    qint64 m_item = 0;
};

void IdempotencyTest::initTestCase()
{
    m_svc.config().whatsappApiUrl = m_whatsapp.url();
    m_svc.config().whatsappPhoneNumberId = FakeWhatsApp::phoneNumberId();
    m_svc.config().whatsappAccessToken = m_whatsapp.token();
    m_svc.config().whatsappRatePerSecond = 200;
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
    m_shop = registerAccount(*m_api, QStringLiteral("idem-shop"));
    m_admin = registerAccount(*m_api, QStringLiteral("idem-admin"));
    QVERIFY2(m_shop.ok() && m_admin.ok(), qPrintable(m_shop.error + m_admin.error));
    {
        auto database = m_svc.openDatabase();
        db::Sql(*database).exec(QStringLiteral("UPDATE users SET role = 'admin' WHERE id = ?"), {m_admin.id});
    }
    const Reply member = m_api->post(QStringLiteral("/api/admin/sales-members"), {{QStringLiteral("fullName"), QStringLiteral("Asha")}}, m_admin.token);
    QVERIFY2(member.status == 201, qPrintable(member.describe()));
    m_member = member.object().value(QStringLiteral("salesMember")).toObject().value(QStringLiteral("id")).toInteger();
    const Reply item = m_api->post(QStringLiteral("/api/items"), {{QStringLiteral("productName"), QStringLiteral("Rice")}}, m_shop.token);
    QVERIFY2(item.status == 201, qPrintable(item.describe()));
    m_item = item.object().value(QStringLiteral("item")).toObject().value(QStringLiteral("id")).toInteger();
}

Reply IdempotencyTest::post(const QString& path, const QByteArray& body, const QString& token, const QString& key)
{
    std::vector<std::pair<std::string, std::string>> headers;
    if (!key.isEmpty())
        headers.emplace_back("Idempotency-Key", key.toStdString());
    return m_api->send(QStringLiteral("POST"), path, body, token, QStringLiteral("application/json"), headers);
}

// How many of a kind of work were done: rows stored, messages the provider received, stock.
qint64 IdempotencyTest::count(const QString& what)
{
    if (what == QLatin1String("messages"))
        return qint64(m_whatsapp.messages().size());
    auto database = m_svc.openDatabase();
    db::Sql sql(*database);
    const QString statement = what == QLatin1String("stock") ? QStringLiteral("SELECT CAST(opening_quantity AS BIGINT) AS n FROM items WHERE id = %1").arg(m_item)
                                                             : QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(what);
    return sql.one(statement)->value(QStringLiteral("n")).toLongLong();
}

void IdempotencyTest::repeatAnsweredFromStore_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<bool>("asAdmin");
    QTest::addColumn<QString>("work");
    QTest::addColumn<int>("done"); // by one request

    const QJsonArray recipients{QJsonObject{{QStringLiteral("row"), 1}, {QStringLiteral("phone"), QStringLiteral("9800000001")}},
                                QJsonObject{{QStringLiteral("row"), 2}, {QStringLiteral("phone"), QStringLiteral("9800000002")}}};
    QTest::newRow("purchase") << "/api/purchases" << purchase(3) << false << "purchases" << 1;
    QTest::newRow("expense") << "/api/expenses" << expense(120) << false << "expenses" << 1;
    QTest::newRow("payment") << "/api/payments"
                             << json({{QStringLiteral("direction"), QStringLiteral("in")}, {QStringLiteral("date"), QStringLiteral("2026-05-01")},
                                      {QStringLiteral("amount"), 250}, {QStringLiteral("mode"), QStringLiteral("UPI")}})
                             << false << "payments" << 1;
    QTest::newRow("stock in") << QStringLiteral("/api/items/%1/stock").arg(m_item) << json({{QStringLiteral("stockChange"), 5}}) << false << "stock" << 5;
    QTest::newRow("reward") << "/api/admin/sales-rewards"
                            << json({{QStringLiteral("salesUserId"), m_member}, {QStringLiteral("amount"), 500}, {QStringLiteral("rewardDate"), QStringLiteral("2025-01-05")}})
                            << true << "sales_rewards" << 1;
    QTest::newRow("broadcast") << "/api/admin/whatsapp/broadcast"
                               << json({{QStringLiteral("message"), QStringLiteral("Sale today")}, {QStringLiteral("recipients"), recipients}}) << true
                               << "messages" << 2;
}

void IdempotencyTest::repeatAnsweredFromStore()
{
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(bool, asAdmin);
    QFETCH(QString, work);
    QFETCH(int, done);
    const QString token = asAdmin ? m_admin.token : m_shop.token;
    const QString key = newKey();
    const qint64 before = count(work);
    const Reply first = post(path, body, token, key);
    QVERIFY2(first.status == 200 || first.status == 201, qPrintable(first.describe()));
    const Reply again = post(path, body, token, key);
    QCOMPARE(again.status, first.status);
    QCOMPARE(again.body, first.body);
    QCOMPARE(count(work), before + done);
    // Without the key the same body is a new action.
    QCOMPARE(post(path, body, token, QString()).status, first.status);
    QCOMPARE(count(work), before + 2 * done);
}

// The key names one request of one account: another body under it is refused (422) and does
// nothing; another account's key of the same text is its own.
void IdempotencyTest::sameKeyOtherRequest()
{
    QV_ACCOUNT(other, *m_api, "idem-other");
    const QString key = newKey();
    QCOMPARE(post(QStringLiteral("/api/expenses"), expense(10), m_shop.token, key).status, 201);
    const qint64 stored = count(QStringLiteral("expenses"));
    const Reply changed = post(QStringLiteral("/api/expenses"), expense(11), m_shop.token, key);
    QCOMPARE(changed.status, 422);
    QCOMPARE(changed.message(), QStringLiteral("This Idempotency-Key was already used for a different request."));
    QCOMPARE(post(QStringLiteral("/api/purchases"), purchase(1), m_shop.token, key).status, 422);
    QCOMPARE(count(QStringLiteral("expenses")), stored);
    QCOMPARE(post(QStringLiteral("/api/expenses"), expense(10), other.token, key).status, 201);
    QCOMPARE(count(QStringLiteral("expenses")), stored + 1);
    QCOMPARE(post(QStringLiteral("/api/expenses"), expense(10), m_shop.token, QString(256, QLatin1Char('k'))).status, 400);
    QCOMPARE(post(QStringLiteral("/api/expenses"), expense(10), m_shop.token, QStringLiteral("a b")).status, 400);
}

// A refused request stores no key: the corrected one goes through under it.
void IdempotencyTest::refusedRequestKeepsNoKey()
{
    const QString key = newKey();
    QCOMPARE(post(QStringLiteral("/api/expenses"), expense(-5), m_shop.token, key).status, 422);
    QCOMPARE(post(QStringLiteral("/api/expenses"), expense(5), m_shop.token, key).status, 201);
    const Reply broadcast = post(QStringLiteral("/api/admin/whatsapp/broadcast"), json({{QStringLiteral("message"), QStringLiteral("x")}}), m_admin.token, key);
    QCOMPARE(broadcast.status, 422);
}

// Repeats at the same time: one does the work, the others get its answer or 409 while it runs.
void IdempotencyTest::parallelRepeats()
{
    const QString key = newKey();
    const qint64 before = count(QStringLiteral("purchases"));
    constexpr int kRepeats = 8;
    std::vector<Reply> replies(kRepeats);
    std::vector<std::thread> threads;
    for (int i = 0; i < kRepeats; ++i) {
        threads.emplace_back([&, i] {
            ApiClient api(m_svc.baseUrl());
            replies[size_t(i)] = api.send(QStringLiteral("POST"), QStringLiteral("/api/purchases"), purchase(2), m_shop.token,
                                          QStringLiteral("application/json"), {{"Idempotency-Key", key.toStdString()}});
        });
    }
    for (std::thread& t : threads)
        t.join();
    QCOMPARE(count(QStringLiteral("purchases")), before + 1);
    QByteArray created;
    for (const Reply& r : replies) {
        QVERIFY2(r.status == 201 || r.status == 409, qPrintable(r.describe()));
        if (r.status == 201 && created.isEmpty())
            created = r.body;
        if (r.status == 201)
            QCOMPARE(r.body, created);
    }
    QVERIFY(!created.isEmpty());
}

// A create that carries a credential (the GSP password) leaves nothing in the key table it could be
// recovered from: the request is kept as a hash keyed with the service's secret.
void IdempotencyTest::credentialsNotKeptInTheClear()
{
    const QString key = newKey();
    const QByteArray body = json({{QStringLiteral("provider"), QStringLiteral("custom")}, {QStringLiteral("baseUrl"), QStringLiteral("https://gsp.example.com")},
                                  {QStringLiteral("generatePath"), QStringLiteral("/generate")}, {QStringLiteral("gstin"), QStringLiteral("29ABCDE1234F1Z5")},
                                  {QStringLiteral("username"), QStringLiteral("shop_api")}, {QStringLiteral("password"), QStringLiteral("Gsp#Secret1")}});
    const QString target = QStringLiteral("/api/eway-bills/gsp/connect");
    QCOMPARE(post(target, body, m_shop.token, key).status, 200);
    auto database = m_svc.openDatabase();
    const auto row = db::Sql(*database).one(QStringLiteral("SELECT fingerprint, answer FROM idempotency_keys WHERE idem_key = ?"), {key});
    QVERIFY(row);
    const QByteArray plain = QCryptographicHash::hash("POST " + target.toUtf8() + '\n' + body, QCryptographicHash::Sha256).toHex();
    QVERIFY(row->value(QStringLiteral("fingerprint")).toString().toLatin1() != plain);
    QVERIFY(!row->value(QStringLiteral("answer")).toString().contains(QLatin1String("Gsp#Secret1")));
    QCOMPARE(post(target, body, m_shop.token, key).status, 200); // still recognised as the same request
}

// After a day a key is forgotten: a repeat is a new request, and the purge removes old keys.
void IdempotencyTest::keysExpire()
{
    const QString key = newKey();
    QCOMPARE(post(QStringLiteral("/api/expenses"), expense(7), m_shop.token, key).status, 201);
    const qint64 stored = count(QStringLiteral("expenses"));
    auto database = m_svc.openDatabase();
    db::Sql sql(*database);
    const qint64 dayAndMore = db::nowMs() - 25LL * 3600 * 1000;
    sql.exec(QStringLiteral("UPDATE idempotency_keys SET created_at = ? WHERE idem_key = ?"), {dayAndMore, key});
    QCOMPARE(post(QStringLiteral("/api/expenses"), expense(7), m_shop.token, key).status, 201);
    QCOMPARE(count(QStringLiteral("expenses")), stored + 1);
    sql.exec(QStringLiteral("UPDATE idempotency_keys SET created_at = ?"), {dayAndMore});
    qv::server::auth::purgeExpiredNow(sql);
    QCOMPARE(count(QStringLiteral("idempotency_keys")), 0);
}

QTEST_GUILESS_MAIN(IdempotencyTest)
#include "tst_idempotency.moc"
