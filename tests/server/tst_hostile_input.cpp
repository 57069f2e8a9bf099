// Requests a hostile client may send, on both databases: each is refused with its status before
// anything is stored, the service keeps answering, and the account's data stays as it was.
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/TestService.h"

#include "db/Database.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace qv::test;
namespace db = qv::server::db;

namespace {

const QString kPng = QStringLiteral("data:image/png;base64,iVBORw0KGgo=");

QByteArray json(const QJsonObject& o) { return QJsonDocument(o).toJson(QJsonDocument::Compact); }

QJsonObject bank(const QString& ifsc = QStringLiteral("SBIN0001234"))
{
    return {{QStringLiteral("accountHolderName"), QStringLiteral("Asha Rao")}, {QStringLiteral("accountNumber"), QStringLiteral("00112233")},
            {QStringLiteral("ifscCode"), ifsc},                                {QStringLiteral("bankName"), QStringLiteral("State Bank")},
            {QStringLiteral("branchName"), QStringLiteral("Fort")},           {QStringLiteral("isDefault"), true}};
}

QJsonObject document(const QJsonObject& payment = {}, const QJsonArray& items = {})
{
    return {{QStringLiteral("payload"),
             QJsonObject{{QStringLiteral("documentType"), QStringLiteral("invoice")},
                         {QStringLiteral("client"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Ravi")}}},
                         {QStringLiteral("payment"), payment},
                         {QStringLiteral("items"), items}}}};
}

QJsonArray line(double quantity, double rate)
{
    return {QJsonObject{{QStringLiteral("productName"), QStringLiteral("Tea")}, {QStringLiteral("quantity"), quantity}, {QStringLiteral("rate"), rate}}};
}

// A document body nested `levels` deep: the body object, the payload, then lists.
QByteArray nested(int levels)
{
    return "{\"payload\":{\"notes\":" + QByteArray(levels - 2, '[') + QByteArray(levels - 2, ']') + "}}";
}

QByteArray withField(QJsonObject o, const char* field, const QJsonValue& value)
{
    o.insert(QLatin1String(field), value);
    return json(o);
}

} // namespace

class HostileInputTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void refused_data();
    void refused();
    void limitsAccepted();

private:
    QString snapshot();

    TestService m_svc;
    std::unique_ptr<ApiClient> m_api;
    Account m_me;
};

void HostileInputTest::initTestCase()
{
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
    m_me = registerAccount(*m_api, QStringLiteral("hostile"));
    QVERIFY2(m_me.ok(), qPrintable(m_me.error));
    QCOMPARE(m_api->put(QStringLiteral("/api/company-profile"), {{QStringLiteral("companyName"), QStringLiteral("Rao Stores")}}, m_me.token).status, 200);
    QCOMPARE(m_api->post(QStringLiteral("/api/bank-accounts"), bank(), m_me.token).status, 201);
    QCOMPARE(m_api->post(QStringLiteral("/api/signatures"), {{QStringLiteral("name"), QStringLiteral("Owner")}, {QStringLiteral("imageData"), kPng}}, m_me.token).status, 201);
    QCOMPARE(m_api->put(QStringLiteral("/api/invoices/INV-1"), document({}, line(2, 50)), m_me.token).status, 200);
}

// Everything a refused request could have touched: the account's records, accounts, rate counters.
QString HostileInputTest::snapshot()
{
    QString out;
    for (const char* path : {"/api/company-profile", "/api/bank-accounts", "/api/signatures", "/api/invoices", "/api/payments"})
        out += QString::fromUtf8(m_api->get(QLatin1String(path), m_me.token).body) + QLatin1Char('\n');
    auto database = m_svc.openDatabase();
    db::Sql sql(*database);
    for (const char* table : {"users", "rate_limits", "invoices", "bank_accounts", "signatures", "payments", "payment_allocations"})
        out += QStringLiteral("%1 %2\n").arg(QLatin1String(table)).arg(sql.one(QStringLiteral("SELECT COUNT(*) AS n FROM %1").arg(QLatin1String(table)))->value(QStringLiteral("n")).toLongLong());
    return out;
}

void HostileInputTest::refused_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QByteArray>("body");
    QTest::addColumn<int>("status");

    const QString profile = QStringLiteral("/api/company-profile");
    const QString banks = QStringLiteral("/api/bank-accounts");
    const QString signatures = QStringLiteral("/api/signatures");
    const QString invoice = QStringLiteral("/api/invoices/INV-9");
    const QJsonObject signature{{QStringLiteral("name"), QStringLiteral("S")}, {QStringLiteral("imageData"), kPng}};
    const QJsonObject registration{{QStringLiteral("fullName"), QStringLiteral("New Person")},
                                   {QStringLiteral("email"), QStringLiteral("new@example.test")},
                                   {QStringLiteral("password"), testPassword()}};
    const QJsonObject login{{QStringLiteral("identifier"), m_me.email}, {QStringLiteral("password"), QStringLiteral("wrong")}};
    const QString nul = QStringLiteral("a") + QChar(0) + QStringLiteral("b");
    const QString longText = QString(300, QLatin1Char('x'));

    // NUL in any text: values, keys at any depth, path parameters.
    QTest::newRow("NUL in profile name") << "PUT" << profile << QByteArray(R"({"companyName":"a\u0000b"})") << 400;
    QTest::newRow("NUL in bank name") << "POST" << banks << withField(bank(), "bankName", nul) << 400;
    QTest::newRow("NUL in signature name") << "POST" << signatures << withField(signature, "name", nul) << 400;
    QTest::newRow("NUL in nested key") << "PUT" << invoice << QByteArray(R"({"payload":{"client":{"na\u0000me":"x"}}})") << 400;
    QTest::newRow("NUL in registration name") << "POST" << QStringLiteral("/api/auth/register") << withField(registration, "fullName", nul) << 400;
    QTest::newRow("NUL in login identifier") << "POST" << QStringLiteral("/api/auth/login") << withField(login, "identifier", nul) << 400;
    QTest::newRow("NUL in document number, read") << "GET" << QStringLiteral("/api/invoices/A%00B") << QByteArray() << 400;
    QTest::newRow("NUL in document number, save") << "PUT" << QStringLiteral("/api/invoices/A%00B") << json(document()) << 400;

    // Texts over their caps.
    QTest::newRow("1 MB login identifier") << "POST" << QStringLiteral("/api/auth/login") << withField(login, "identifier", QString(1 << 20, QLatin1Char('a'))) << 422;
    QTest::newRow("long registration e-mail") << "POST" << QStringLiteral("/api/auth/register") << withField(registration, "email", longText + QStringLiteral("@example.test")) << 422;
    QTest::newRow("long company name") << "PUT" << profile << withField({}, "companyName", longText) << 422;
    QTest::newRow("long address") << "PUT" << profile << withField({{QStringLiteral("companyName"), QStringLiteral("R")}}, "billingAddress", QString(5000, QLatin1Char('a'))) << 422;
    QTest::newRow("long account number") << "POST" << banks << withField(bank(), "accountNumber", longText) << 422;
    QTest::newRow("long bank notes") << "POST" << banks << withField(bank(), "notes", QString(5000, QLatin1Char('n'))) << 422;
    QTest::newRow("long signature name") << "POST" << signatures << withField(signature, "name", longText) << 422;
    QTest::newRow("long document number") << "PUT" << QStringLiteral("/api/invoices/") + longText << json(document()) << 422;

    // Bodies that cannot be stored as they are.
    QTest::newRow("nested 33 deep") << "PUT" << invoice << nested(33) << 400;
    QTest::newRow("nested 1021 deep") << "PUT" << invoice << nested(1021) << 400;
    QTest::newRow("invalid UTF-8") << "PUT" << profile << QByteArray("{\"companyName\":\"x\xff\xfey\"}") << 400;
    QTest::newRow("encoded surrogate in UTF-8") << "PUT" << profile << QByteArray("{\"companyName\":\"x\xed\xa0\x80y\"}") << 400;
    QTest::newRow("lone low surrogate") << "PUT" << invoice << QByteArray(R"({"payload":{"client":{"name":"x\udfffy"}}})") << 400;
    QTest::newRow("lone high surrogate") << "PUT" << profile << QByteArray(R"({"companyName":"x\ud800"})") << 400;
    QTest::newRow("invalid UTF-8 in path") << "GET" << QStringLiteral("/api/invoices/%FF") << QByteArray() << 400;

    // Values the rules refuse.
    QTest::newRow("document numbered latest") << "PUT" << QStringLiteral("/api/invoices/latest") << json(document()) << 422;
    QTest::newRow("negative discount") << "PUT" << invoice << json(document({{QStringLiteral("discount"), -100}}, line(1, 10))) << 422;
    QTest::newRow("negative quantity") << "PUT" << invoice << json(document({}, line(-3, 10))) << 422;
    QTest::newRow("negative rate") << "PUT" << invoice << json(document({}, line(3, -10))) << 422;
    QTest::newRow("SVG signature") << "POST" << signatures << withField(signature, "imageData", QStringLiteral("data:image/svg+xml;base64,PHN2Zz4=")) << 422;
    QTest::newRow("GIF logo") << "PUT" << profile << withField({{QStringLiteral("companyName"), QStringLiteral("R")}}, "logoUrl", QStringLiteral("data:image/gif;base64,R0lG")) << 422;
    QTest::newRow("profile without names") << "PUT" << profile << withField({}, "tradeBrandName", QStringLiteral("  ")) << 422;
    QTest::newRow("IFSC without the zero") << "POST" << banks << json(bank(QStringLiteral("SBIN1001234"))) << 422;
    QTest::newRow("IFSC too short") << "POST" << banks << json(bank(QStringLiteral("SBIN000123"))) << 422;
    QTest::newRow("IFSC with digits for the bank") << "POST" << banks << json(bank(QStringLiteral("SB1N0001234"))) << 422;
    const QString payments = QStringLiteral("/api/payments");
    const QJsonObject payment{{QStringLiteral("direction"), QStringLiteral("in")}, {QStringLiteral("date"), QStringLiteral("2026-05-01")},
                              {QStringLiteral("amount"), 50}};
    const auto allocated = [&payment](const QJsonValue& amount) {
        QJsonObject p = payment;
        p.insert(QStringLiteral("allocations"), QJsonArray{QJsonObject{{QStringLiteral("documentNumber"), QStringLiteral("INV-1")}, {QStringLiteral("amount"), amount}}});
        return json(p);
    };
    QTest::newRow("NUL in payment notes") << "POST" << payments << withField(payment, "notes", nul) << 400;
    QTest::newRow("payment of 10^13 rupees") << "POST" << payments << withField(payment, "amount", 1e13) << 422;
    QTest::newRow("payment beyond the bill") << "POST" << payments << allocated(100.01) << 422;
    QTest::newRow("payment as text beyond a double") << "POST" << payments << allocated(QStringLiteral("1e309")) << 422;
    QTest::newRow("payment to an unknown bill") << "POST" << payments << withField(payment, "allocations", QJsonArray{QJsonObject{
                                                     {QStringLiteral("documentNumber"), QStringLiteral("NOPE")}, {QStringLiteral("amount"), 1}}}) << 404;
    QTest::newRow("negative payment id") << "DELETE" << payments + QStringLiteral("/-1") << QByteArray() << 404;
}

void HostileInputTest::refused()
{
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(QByteArray, body);
    QFETCH(int, status);
    const QString before = snapshot();
    const Reply r = m_api->send(method, path, body, m_me.token);
    QVERIFY2(r.status == status, qPrintable(r.describe()));
    QVERIFY2(!r.message().isEmpty(), qPrintable(r.describe()));
    QCOMPARE(m_api->get(QStringLiteral("/api/auth/me"), m_me.token).status, 200);
    QCOMPARE(snapshot(), before);
}

// The edges that stay open: 32 levels, texts at their caps, paired surrogates, a lower-case IFSC.
void HostileInputTest::limitsAccepted()
{
    QCOMPARE(m_api->send(QStringLiteral("PUT"), QStringLiteral("/api/invoices/DEEP"), nested(32), m_me.token).status, 200);
    const Reply emoji = m_api->send(QStringLiteral("PUT"), QStringLiteral("/api/company-profile"),
                                    QByteArray(R"({"companyName":"Tea \ud83c\udf75 House"})"), m_me.token);
    QCOMPARE(emoji.status, 200);
    QCOMPARE(emoji.object().value(QStringLiteral("profile")).toObject().value(QStringLiteral("companyName")).toString(), QStringLiteral("Tea \U0001F375 House"));
    QJsonObject atCaps = bank(QStringLiteral("hdfc0ab1234"));
    atCaps.insert(QStringLiteral("accountNumber"), QString(254, QLatin1Char('9')));
    atCaps.insert(QStringLiteral("bankName"), QString(200, QLatin1Char('B')));
    atCaps.insert(QStringLiteral("notes"), QString(4000, QLatin1Char('n')));
    const Reply saved = m_api->post(QStringLiteral("/api/bank-accounts"), atCaps, m_me.token);
    QVERIFY2(saved.status == 201, qPrintable(saved.describe()));
    QCOMPARE(saved.object().value(QStringLiteral("bank")).toObject().value(QStringLiteral("notes")).toString().size(), 4000);
}

QTEST_GUILESS_MAIN(HostileInputTest)
#include "tst_hostile_input.moc"
