// Category and brand lists on both databases: add, list in name order, rename, delete, names unique
// ignoring case (409), items' texts untouched by renames and deletes, and tenant isolation.
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/TestService.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>

using namespace qv::test;

// Each test slot registers accounts of its own, so it starts from empty lists and needs nothing
// that another slot left behind; only the service and the client are shared. Qt Test runs the
// private slots in the order they are declared and uses crud_data() as the row table of crud().
class MastersTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void crud_data();
    void crud();
    void itemsKeepTheirTexts();
    void isolation();

private:
    QString names(const QString& path, const Account& who);
    qint64 add(const QString& path, const Account& who, const QString& name);

    TestService m_svc;
    // Declared after m_svc, so it is destroyed first, while the service object still exists.
    std::unique_ptr<ApiClient> m_api;
};

void MastersTest::initTestCase()
{
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
}

// Joins the names in the order of the reply, without sorting, so one string comparison checks
// content and order together. A reply without an "items" array gives an empty string, the same as
// an empty list.
QString MastersTest::names(const QString& path, const Account& who)
{
    QStringList out;
    for (const QJsonValue& v : m_api->get(path, who.token).object().value("items").toArray())
        out << v.toObject().value("name").toString();
    return out.join(QLatin1Char(','));
}

// Returns the new id, or 0 when the reply holds none, which is why callers test for id > 0. It
// warns instead of using QCOMPARE, because that macro returns without a value and cannot be used
// in a function that returns one.
qint64 MastersTest::add(const QString& path, const Account& who, const QString& name)
{
    const Reply r = m_api->post(path, {{"name", name}}, who.token);
    if (r.status != 201)
        qWarning("add: %s", qPrintable(r.describe()));
    return r.object().value("item").toObject().value("id").toInteger();
}

void MastersTest::crud_data()
{
    QTest::addColumn<QString>("path");
    QTest::newRow("categories") << "/api/categories";
    QTest::newRow("brands") << "/api/brands";
}

void MastersTest::crud()
{
    QFETCH(QString, path);
    // The last part of the path goes into the tag ("/api/brands" gives "masters-brands"), so the
    // two rows get different accounts and each begins with an empty list.
    const Account me = registerAccount(*m_api, QStringLiteral("masters-") + path.section(QLatin1Char('/'), -1));
    QVERIFY2(me.ok(), qPrintable(me.error));
    // Compared as a raw value and not through names(): a missing "items" key would be undefined,
    // which is not equal to an empty array.
    QCOMPARE(m_api->get(path, me.token).object().value("items"), QJsonValue(QJsonArray()));
    const qint64 zebra = add(path, me, "Zebra");
    const qint64 apple = add(path, me, "  apple  ");
    add(path, me, "Mango");
    QVERIFY(zebra > 0 && apple > 0);
    QCOMPARE(names(path, me), QStringLiteral("apple,Mango,Zebra")); // trimmed, name order ignoring case

    const Reply dup = m_api->post(path, {{"name", "ZEBRA"}}, me.token);
    QCOMPARE(dup.status, 409);
    // The search is case-sensitive, so the message has to quote the name as it was typed, not the
    // stored "Zebra".
    QVERIFY2(dup.message().contains("ZEBRA"), qPrintable(dup.message()));
    QCOMPARE(m_api->post(path, {{"name", "  "}}, me.token).status, 422);

    const QString applePath = path + QStringLiteral("/%1").arg(apple);
    // "mango" belongs to another entry and is refused. The next rename differs from the entry's
    // own name only in case, so the uniqueness check has to leave out the entry being renamed.
    QCOMPARE(m_api->put(applePath, {{"name", "mango"}}, me.token).status, 409);
    const Reply renamed = m_api->put(applePath, {{"name", "Apple"}}, me.token); // its own name in another case
    QCOMPARE(renamed.status, 200);
    QCOMPARE(renamed.object().value("item").toObject(), (QJsonObject{{"id", apple}, {"name", "Apple"}}));
    QCOMPARE(m_api->put(applePath, {{"name", "Banana"}}, me.token).status, 200);
    QCOMPARE(names(path, me), QStringLiteral("Banana,Mango,Zebra"));

    QCOMPARE(m_api->del(applePath, me.token).status, 200);
    QCOMPARE(m_api->del(applePath, me.token).status, 404);
    QCOMPARE(m_api->put(applePath, {{"name", "X"}}, me.token).status, 404);
    QCOMPARE(names(path, me), QStringLiteral("Mango,Zebra"));
    QCOMPARE(add(path, me, "banana") > 0, true); // a deleted name can come back
}

void MastersTest::itemsKeepTheirTexts()
{
    QV_ACCOUNT(me, *m_api, "masters-items");
    const qint64 category = add("/api/categories", me, "Kitchen");
    const qint64 brand = add("/api/brands", me, "Prestige");
    // The item is created with the category and brand as text; their ids serve only for the rename
    // and the delete below.
    const qint64 item = m_api->post("/api/items", {{"productName", "Pan"}, {"category", "Kitchen"}, {"brand", "Prestige"}}, me.token)
                            .object().value("item").toObject().value("id").toInteger();
    QCOMPARE(m_api->put(QStringLiteral("/api/categories/%1").arg(category), {{"name", "Cookware"}}, me.token).status, 200);
    QCOMPARE(m_api->del(QStringLiteral("/api/brands/%1").arg(brand), me.token).status, 200);
    const QJsonObject read = m_api->get(QStringLiteral("/api/items/%1").arg(item), me.token).object().value("item").toObject();
    QCOMPARE(read.value("category").toString(), QStringLiteral("Kitchen"));
    QCOMPARE(read.value("brand").toString(), QStringLiteral("Prestige"));
}

void MastersTest::isolation()
{
    const TwoAccounts two = registerTwoAccounts(*m_api);
    QVERIFY2(two.ok(), qPrintable(two.error()));
    for (const QString& path : {QStringLiteral("/api/categories"), QStringLiteral("/api/brands")}) {
        const qint64 id = add(path, two.a, "Shared name");
        // One entry has no GET route: PUT and DELETE are the ways to reach it.
        QCOMPARE(m_api->put(path + QStringLiteral("/%1").arg(id), {{"name", "Taken over"}}, two.b.token).status, 404);
        QCOMPARE(m_api->del(path + QStringLiteral("/%1").arg(id), two.b.token).status, 404);
        QCOMPARE(names(path, two.b), QString());
        // A's unchanged list shows that the refused rename and delete had no effect, beyond
        // answering 404.
        QCOMPARE(names(path, two.a), QStringLiteral("Shared name"));
        QVERIFY(add(path, two.b, "shared NAME") > 0); // unique per account only
        QCOMPARE(m_api->get(path).status, 401);
    }
}

QTEST_GUILESS_MAIN(MastersTest)
#include "tst_masters.moc"
