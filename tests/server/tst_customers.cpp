// Customers and vendors on both databases: a record saved and read back whole, the opening balance as
// a number or numeric text, pages and their numbers at the edges, search (case, characters that
// patterns or the index's query language treat specially, every searched field, type), refusals,
// and tenant isolation.
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/TestService.h"

#include "api/ListResource.h"
#include "api/SearchIndex.h"
#include "db/Database.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QUrl>

using namespace qv::test;

namespace {

// Drives the customer and vendor routes over HTTP against one service shared by the whole run, and
// checks answers as whole JSON objects, joined name lists or page numbers. Request bodies start
// from party(), go out through create() or the client directly, and come back through page() and
// names(). Accounts large enough to be searched in memory are filled by writing rows straight into
// the database, then the same requests run against them. Tests that count rows register an account
// of their own, because parties left behind by one test stay in the shared service for the next.
const QString kPath = QStringLiteral("/api/customers");

// A body with every field filled except the shipping address. createReadUpdateDelete() compares
// whole answers with this object plus an id, so a field the service adds to its answers must be
// added here too. The blanks around the notes are deliberate: they show that texts are stored
// untrimmed. Phone, e-mail and GSTIN are searched as well, so parties built from these defaults
// share those texts unless a test blanks them.
QJsonObject party(const QString& name, const QString& type = QStringLiteral("customer"))
{
    return {{QStringLiteral("fullName"), name},
            {QStringLiteral("partyType"), type},
            {QStringLiteral("phoneCountryCode"), QStringLiteral("+91")},
            {QStringLiteral("phone"), QStringLiteral("98450 11111")},
            {QStringLiteral("email"), QStringLiteral("accounts@example.in")},
            {QStringLiteral("gstin"), QStringLiteral("29ABCDE1234F1ZW")},
            {QStringLiteral("stateCode"), QStringLiteral("29")},
            {QStringLiteral("billingAddress"), QStringLiteral("12 MG Road\nBengaluru 560001")},
            {QStringLiteral("shippingAddress"), QString()},
            {QStringLiteral("openingBalanceType"), QStringLiteral("credit")},
            {QStringLiteral("openingBalanceAmount"), 1500.5},
            {QStringLiteral("tdsEnabled"), true},
            {QStringLiteral("notes"), QStringLiteral(" pays by cheque ")},
            {QStringLiteral("tags"), QStringLiteral("wholesale")},
            {QStringLiteral("discount"), QStringLiteral("5%")},
            {QStringLiteral("ccEmails"), QStringLiteral("a@example.in, b@example.in")},
            {QStringLiteral("pricelist"), QStringLiteral("Retail")},
            {QStringLiteral("creditLimit"), QStringLiteral("50000")}};
}

// Returns the new party's id, or 0 when the request was refused, since a missing value reads as 0.
// Callers that need the party therefore check for more than 0, and the warning shows the reply
// behind a failure.
qint64 create(ApiClient& api, const Account& who, const QJsonObject& body)
{
    const Reply r = api.post(kPath, body, who.token);
    if (r.status != 201)
        qWarning("create: %s", qPrintable(r.describe()));
    // The answer wraps the record in a "customer" object; each missing step of this chain gives an
    // empty object, so the result falls through to 0 instead of failing here.
    return r.object().value(QStringLiteral("customer")).toObject().value(QStringLiteral("id")).toInteger();
}

// One list page; `query` is "key=value&…" (values percent-encoded by the caller where needed).
QJsonObject page(ApiClient& api, const Account& who, const QString& query)
{
    // The status is not looked at: an answer without a customers list gives an empty name list,
    // just as an empty page does. Tests that must tell the two apart also look at the pagination.
    return api.get(kPath + QLatin1Char('?') + query, who.token).object();
}

// The names on a page, in the service's order, joined by "|".
QString names(const QJsonObject& page)
{
    // Order matters to the callers, which compare the joined text in one go. No name used here
    // contains "|", so search() can also count the separators to get the number of rows.
    QStringList out;
    for (const QJsonValue& v : page.value(QStringLiteral("customers")).toArray())
        out << v.toObject().value(QStringLiteral("fullName")).toString();
    return out.join(QLatin1Char('|'));
}

// Asks for 100 rows, the largest page the service gives, so that small result sets fit on one page
// whatever the default size is. The text is percent-encoded as UTF-8, without which "%", quotes or
// "É" would not reach the service as typed. An empty type leaves the parameter out, which tests
// the service's default of "customer".
QString searchQuery(const QString& q, const QString& type)
{
    QString query = QStringLiteral("pageSize=100&q=") + QString::fromLatin1(QUrl::toPercentEncoding(q));
    return type.isEmpty() ? query : query + QStringLiteral("&type=") + type;
}

// Letters that no search of these tests contains: "qwxy…" spelling the number in base 4.
QString fillerName(int i)
{
    // Each pass takes the lowest base-4 digit and puts it in front, so the name reads from the
    // highest digit down: 0 gives "qqqqqqq" and 5, which is 11 in base 4, gives "qqqqqww". Seven
    // digits give 4^7 = 16384 different names; a larger number would repeat an earlier one.
    QString name;
    for (int d = 0; d < 7; ++d, i /= 4)
        name.prepend(QLatin1Char("qwxy"[i % 4]));
    return name;
}

// Many customers written straight into the database, oldest first (a load no test should wait for
// request by request).
void addFillers(TestService& svc, qint64 accountId, int count)
{
    // Opens the service's own database, so the rows are there for its next request without passing
    // through its routes, checks or rate limits.
    const auto database = svc.openDatabase();
    qv::server::db::Sql sql(*database);
    // One transaction around the whole loop: thousands of single commits would take far longer.
    qv::server::db::Transaction tx(sql);
    // All rows carry the same time, so their order in a list cannot come from created_at alone.
    // The tests rely on later inserts counting as newer even so.
    const qint64 now = qv::server::db::nowMs();
    // The search text is built with the service's own function, because searches look at that
    // column and not at the name. A value made in another way could leave the fillers unfindable
    // or match differently from records created over HTTP.
    for (int i = 0; i < count; ++i)
        sql.change(QStringLiteral("INSERT INTO customers (account_id, full_name, party_type, search_text, created_at, updated_at) VALUES (?, ?, 'customer', ?, ?, ?)"),
                   {accountId, fillerName(i), qv::server::api::searchText({fillerName(i)}), now, now});
    tx.commit();
}

} // namespace

// Holds one service, one client and three accounts for the whole run. Test functions and data rows
// run one after another on this object, so whatever they create in the shared accounts is still
// there for later ones.
class CustomersTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    // Qt Test calls this before each test function and each data row, so the requests of one row
    // do not count against the limits of the next.
    void init() { m_svc.forgetRateLimits(); }
    void createReadUpdateDelete();
    void openingBalance_data();
    void openingBalance();
    void paging_data();
    void paging();
    void search_data();
    void search();
    void bigAccountSeesChanges();
    void patchesMatchAFreshRead();
    void refusals_data();
    void refusals();
    void isolation();

private:
    // Fills an account with the parties that search_data() names. It must run exactly once for
    // each account, since a second run would double each expected result.
    void addSearchFixture(const Account& account);

    // Declared before the client, so it is destroyed after it.
    TestService m_svc;
    std::unique_ptr<ApiClient> m_api;
    // General account for tests that look only at the records they made themselves. Its contents
    // grow during the run, so nothing may rely on its totals.
    Account m_me;
    // Holds only the search fixture, which keeps it below the size at which texts are searched in
    // memory.
    Account m_searcher;
    // Holds the same fixture on top of enough fillers to be searched in memory, so both ways of
    // searching can be held to one set of expected answers.
    Account m_bigSearcher;
};

// A failure here makes Qt Test skip the test functions, so they can use the three accounts without
// checking them again.
void CustomersTest::initTestCase()
{
    QV_START_SERVICE(m_svc);
    m_api = std::make_unique<ApiClient>(m_svc.baseUrl());
    m_me = registerAccount(*m_api, QStringLiteral("parties"));
    QVERIFY2(m_me.ok(), qPrintable(m_me.error));
    m_searcher = registerAccount(*m_api, QStringLiteral("parties-search"));
    QVERIFY2(m_searcher.ok(), qPrintable(m_searcher.error));
    m_bigSearcher = registerAccount(*m_api, QStringLiteral("parties-search-big"));
    QVERIFY2(m_bigSearcher.ok(), qPrintable(m_bigSearcher.error));
}

// Saved as sent (texts untrimmed), read back by id and in the list; the search follows renames and
// deletes.
void CustomersTest::createReadUpdateDelete()
{
    QV_ACCOUNT(me, *m_api, "parties-crud");
    // The trailing blank in the name is part of the test: a service that trimmed names would fail
    // the comparison with the object as sent.
    QJsonObject sent = party(QStringLiteral("Green Leaf Traders "), QStringLiteral("vendor"));
    const Reply created = m_api->post(kPath, sent, me.token);
    QCOMPARE(created.status, 201);
    const qint64 id = created.object().value(QStringLiteral("customer")).toObject().value(QStringLiteral("id")).toInteger();
    QVERIFY(id > 0);
    sent.insert(QStringLiteral("id"), id);
    QCOMPARE(created.object().value(QStringLiteral("customer")).toObject(), sent);
    const QString one = kPath + QStringLiteral("/%1").arg(id);
    QCOMPARE(m_api->get(one, me.token).object().value(QStringLiteral("customer")).toObject(), sent);
    // The account is new, so its vendor list must hold exactly this record, with the same fields
    // as the single read.
    QCOMPARE(page(*m_api, me, QStringLiteral("type=vendor")).value(QStringLiteral("customers")).toArray(), QJsonArray{sent});

    QJsonObject changed = party(QStringLiteral("Blue Hill Stores"), QStringLiteral("vendor"));
    // Sent as text to cover the conversion on update as well; the expected object is switched to
    // the number 250.75 before the comparison, as answers carry numbers.
    changed.insert(QStringLiteral("openingBalanceAmount"), QStringLiteral("250.75"));
    const Reply put = m_api->put(one, changed, me.token);
    QCOMPARE(put.status, 200);
    changed.insert(QStringLiteral("id"), id);
    changed.insert(QStringLiteral("openingBalanceAmount"), 250.75);
    QCOMPARE(put.object().value(QStringLiteral("customer")).toObject(), changed);
    // The upper-case word and the encoded space check that the new name is searchable without
    // regard to case; the next line checks that the old name no longer is.
    QCOMPARE(names(page(*m_api, me, QStringLiteral("type=vendor&q=blue%20HILL"))), QStringLiteral("Blue Hill Stores"));
    QCOMPARE(names(page(*m_api, me, QStringLiteral("type=vendor&q=leaf"))), QString());

    QCOMPARE(m_api->del(one, me.token).status, 200);
    QCOMPARE(m_api->get(one, me.token).status, 404);
    // A second delete and an update of a deleted id are both 404, so an update can never bring a
    // record back under its old id.
    QCOMPARE(m_api->del(one, me.token).status, 404);
    QCOMPARE(m_api->put(one, changed, me.token).status, 404);
    QCOMPARE(names(page(*m_api, me, QStringLiteral("type=vendor&q=hill"))), QString());

    // Only a name: the defaults of every other field.
    const Reply minimal = m_api->post(kPath, {{QStringLiteral("fullName"), QStringLiteral("Ganesh")}}, me.token);
    QCOMPARE(minimal.status, 201);
    const QJsonObject m = minimal.object().value(QStringLiteral("customer")).toObject();
    QCOMPARE(m.value(QStringLiteral("partyType")), QJsonValue(QStringLiteral("customer")));
    QCOMPARE(m.value(QStringLiteral("phoneCountryCode")), QJsonValue(QStringLiteral("+91")));
    QCOMPARE(m.value(QStringLiteral("openingBalanceType")), QJsonValue(QStringLiteral("debit")));
    QCOMPARE(m.value(QStringLiteral("openingBalanceAmount")), QJsonValue(0));
    QCOMPARE(m.value(QStringLiteral("tdsEnabled")), QJsonValue(false));
    QCOMPARE(m.value(QStringLiteral("gstin")), QJsonValue(QString()));
}

// The amount arrives as a number, as the text of one, or empty; it is kept in whole paise.
void CustomersTest::openingBalance_data()
{
    QTest::addColumn<QJsonValue>("sent");
    QTest::addColumn<QJsonValue>("stored");
    QTest::newRow("number") << QJsonValue(1500.5) << QJsonValue(1500.5);
    QTest::newRow("numeric text") << QJsonValue(QStringLiteral("1250.50")) << QJsonValue(1250.5);
    QTest::newRow("text with blanks") << QJsonValue(QStringLiteral(" 99 ")) << QJsonValue(99);
    QTest::newRow("empty text") << QJsonValue(QString()) << QJsonValue(0);
    // Undefined is only a marker for the test function, which then sends a body without the key.
    // The null row below sends the key with a null value.
    QTest::newRow("absent") << QJsonValue(QJsonValue::Undefined) << QJsonValue(0);
    QTest::newRow("null") << QJsonValue() << QJsonValue(0);
    // No double is exactly 10.005; the nearest lies just below it, and 100 times that rounds to
    // 1000 paise, or 10.00. The expected 10.01 holds only if the half paisa is rounded up from the
    // decimal value.
    QTest::newRow("rounded to paise") << QJsonValue(QStringLiteral("10.005")) << QJsonValue(10.01);
    QTest::newRow("negative") << QJsonValue(-3) << QJsonValue(-3);
    // This is 12345678999 paise, more than 32 bits can hold, so the amount must stay exact in a
    // wider type.
    QTest::newRow("crores") << QJsonValue(QStringLiteral("123456789.99")) << QJsonValue(123456789.99);
}

void CustomersTest::openingBalance()
{
    QFETCH(QJsonValue, sent);
    QFETCH(QJsonValue, stored);
    QJsonObject body = party(QStringLiteral("Balance"));
    if (sent.isUndefined())
        body.remove(QStringLiteral("openingBalanceAmount"));
    else
        body.insert(QStringLiteral("openingBalanceAmount"), sent);
    const qint64 id = create(*m_api, m_me, body);
    QVERIFY(id > 0);
    const QJsonObject read = m_api->get(kPath + QStringLiteral("/%1").arg(id), m_me.token).object().value(QStringLiteral("customer")).toObject();
    QCOMPARE(read.value(QStringLiteral("openingBalanceAmount")), stored);
}

// Page numbers at the edges: none, exactly one full page, one more than a page; newest first.
void CustomersTest::paging_data()
{
    QTest::addColumn<int>("count");
    QTest::addColumn<QString>("query");
    QTest::addColumn<QString>("rows");
    QTest::addColumn<QJsonObject>("pagination");
    // Builds the pagination object as the service answers it, compared as a whole: page, page
    // size, total and number of pages, in that order.
    auto numbers = [](int page, int size, int total, int pages) {
        return QJsonObject{{QStringLiteral("page"), page}, {QStringLiteral("pageSize"), size},
                           {QStringLiteral("total"), total}, {QStringLiteral("totalPages"), pages}};
    };
    // The default size is 4, and an empty list still counts as one page.
    QTest::newRow("none, defaults") << 0 << QString() << QString() << numbers(1, 4, 0, 1);
    QTest::newRow("exactly four") << 4 << QStringLiteral("page=1&pageSize=4") << "P4|P3|P2|P1" << numbers(1, 4, 4, 1);
    // A page past the end is not moved back to the last one: the answer repeats the number asked
    // for, with no rows.
    QTest::newRow("four, page 2 empty") << 4 << QStringLiteral("page=2&pageSize=4") << QString() << numbers(2, 4, 4, 1);
    QTest::newRow("five, page 1") << 5 << QStringLiteral("page=1&pageSize=4") << "P5|P4|P3|P2" << numbers(1, 4, 5, 2);
    QTest::newRow("five, page 2") << 5 << QStringLiteral("page=2&pageSize=4") << "P1" << numbers(2, 4, 5, 2);
    // Five rows at two a page make three pages; page 3 skips four rows and leaves only P1, the
    // oldest.
    QTest::newRow("five, page size 2, page 3") << 5 << QStringLiteral("page=3&pageSize=2") << "P1" << numbers(3, 2, 5, 3);
    // 500 is lowered to 100, and the answer reports the size used, not the one asked for.
    QTest::newRow("page size capped") << 5 << QStringLiteral("pageSize=500") << "P5|P4|P3|P2|P1" << numbers(1, 100, 5, 1);
    // Numbers that cannot be read or are negative fall back to page 1 and size 4 instead of being
    // refused.
    QTest::newRow("unreadable numbers") << 5 << QStringLiteral("page=x&pageSize=-3") << "P5|P4|P3|P2" << numbers(1, 4, 5, 2);
}

void CustomersTest::paging()
{
    QFETCH(int, count);
    QFETCH(QString, query);
    QFETCH(QString, rows);
    QFETCH(QJsonObject, pagination);
    // Keeps its value across data rows, so each row registers an account under a new name and
    // starts from an empty list.
    static int run = 0;
    const Account me = registerAccount(*m_api, QStringLiteral("parties-paging-%1").arg(++run));
    QVERIFY2(me.ok(), qPrintable(me.error));
    // The queries name no type, so this vendor must appear in neither the rows nor the total. In
    // the row with no customers the total is 0 although the account has a party.
    create(*m_api, me, party(QStringLiteral("A vendor"), QStringLiteral("vendor"))); // not of the default type
    for (int i = 1; i <= count; ++i)
        QVERIFY(create(*m_api, me, party(QStringLiteral("P%1").arg(i))) > 0);
    const QJsonObject answer = page(*m_api, me, query);
    QCOMPARE(names(answer), rows);
    QCOMPARE(answer.value(QStringLiteral("pagination")).toObject(), pagination);
}

void CustomersTest::search_data()
{
    QTest::addColumn<QString>("q");
    QTest::addColumn<QString>("type");
    QTest::addColumn<QString>("found");
    QTest::newRow("case") << "MEHRA" << QString() << "Kiran MEHRA";
    QTest::newRow("default type is customer") << "kiran" << QString() << "Kiran MEHRA";
    QTest::newRow("vendor") << "KIRAN" << "vendor" << "Kiran Vendor";
    QTest::newRow("short") << "mE" << QString() << "Kiran MEHRA";
    // The text runs from the end of one word across a quote and a blank into the next, so it is
    // found only by matching characters, not whole words.
    QTest::newRow("quote, no word") << "i\" t" << QString() << "Ravi \"Bhai\" Traders";
    // As a pattern, "100%" would also match "Shop 1005", which is in the fixture for that reason.
    QTest::newRow("percent, long") << "100%" << QString() << "100% Cotton Mills";
    QTest::newRow("percent alone") << "%" << QString() << "100% Cotton Mills";
    // An underscore taken as "any character" would also find "Ganesh Stores".
    QTest::newRow("underscore") << "esh_sto" << QString() << "Ganesh_Stores";
    QTest::newRow("underscore alone") << "_" << QString() << "Ganesh_Stores";
    // A backslash taken as an escape would drop out of the text and find "AB Agencies" instead.
    QTest::newRow("backslash") << "a\\b agen" << QString() << "A\\B Agencies";
    QTest::newRow("double quotes") << "\"bhai\"" << QString() << "Ravi \"Bhai\" Traders";
    // Read as a query, this would find the party with "Bhai" in its name. Taken literally, no text
    // contains it.
    QTest::newRow("index syntax") << "bhai OR x*" << QString() << QString();
    // Folding only ASCII letters would leave "É" and "é" different and find nothing.
    QTest::newRow("non-ASCII case") << "ÉCLAIR" << QString() << "Éclair Foods";
    QTest::newRow("phone") << "12345" << QString() << "Green Leaf";
    QTest::newRow("e-mail") << "@LEAF.example" << QString() << "Green Leaf";
    QTest::newRow("GSTIN") << "29aabct" << QString() << "Green Leaf";
    // Asks for vendors because each search account has just one, while the big one has thousands
    // of customers that would all be listed.
    QTest::newRow("blank is no search") << "  " << "vendor" << "Kiran Vendor";
    QTest::newRow("nothing") << "zzz" << QString() << QString();
}

// Matches anywhere in name, phone, e-mail or GSTIN, case-insensitively, every character literally.
void CustomersTest::search()
{
    QFETCH(QString, q);
    QFETCH(QString, type);
    QFETCH(QString, found);
    // The first data row to run fills both accounts and later rows find them filled, so any single
    // row can also be run alone. Only the small account is looked at, as the two are filled
    // together.
    if (page(*m_api, m_searcher, QStringLiteral("type=customer")).value(QStringLiteral("customers")).toArray().isEmpty()) {
        addSearchFixture(m_searcher);
        // Past the size where the service searches an account's texts in memory: the same answers.
        addFillers(m_svc, m_bigSearcher.id, int(qv::server::api::kIndexedRecords));
        addSearchFixture(m_bigSearcher);
        // Matches the "kiran" rows by name but belongs to another account, so a search that
        // ignored the account would return one name too many.
        QVERIFY(create(*m_api, m_me, party(QStringLiteral("Kiran of another account"))) > 0);
    }
    for (const Account* account : {&m_searcher, &m_bigSearcher}) {
        const QJsonObject answer = page(*m_api, *account, searchQuery(q, type));
        // A refused request also yields no names; without this check it would pass for a search
        // that found nothing.
        QVERIFY(answer.contains(QStringLiteral("pagination")));
        QCOMPARE(names(answer), found);
        // Names are joined by one "|" between rows, so the expected total is the number of
        // separators plus one, or 0 for an empty text.
        QCOMPARE(answer.value(QStringLiteral("pagination")).toObject().value(QStringLiteral("total")).toInt(),
                 found.isEmpty() ? 0 : int(found.count(QLatin1Char('|')) + 1));
    }
}

void CustomersTest::addSearchFixture(const Account& account)
{
    // Several names come in pairs that differ only in the character under test, so a search that
    // treats it as special finds the wrong partner or both.
    for (const char* name : {"Kiran MEHRA", "100% Cotton Mills", "Shop 1005", "Ganesh_Stores", "Ganesh Stores", "A\\B Agencies",
                             "AB Agencies", "Ravi \"Bhai\" Traders", "Éclair Foods"}) {
        QJsonObject body = party(QString::fromUtf8(name));
        // Blanked so that these parties can be found by name only; with the shared defaults, a
        // search by phone or e-mail would return them all.
        body.insert(QStringLiteral("phone"), QString());
        body.insert(QStringLiteral("email"), QString());
        body.insert(QStringLiteral("gstin"), QString());
        QVERIFY(create(*m_api, account, body) > 0);
    }
    QJsonObject leaf = party(QStringLiteral("Green Leaf"));
    leaf.insert(QStringLiteral("phone"), QStringLiteral("9812345000"));
    leaf.insert(QStringLiteral("email"), QStringLiteral("orders@leaf.example"));
    leaf.insert(QStringLiteral("gstin"), QStringLiteral("29AABCT1332L1ZA"));
    QVERIFY(create(*m_api, account, leaf) > 0);
    // Shares a first name with a customer, so the two "kiran" rows show that the type separates
    // them.
    QVERIFY(create(*m_api, account, party(QStringLiteral("Kiran Vendor"), QStringLiteral("vendor"))) > 0);
}

// An account searched in memory sees every change at once: a new party, a rename, a type change, a
// delete, each on the next request.
void CustomersTest::bigAccountSeesChanges()
{
    QV_ACCOUNT(me, *m_api, "parties-big");
    // Ten more than the limit keeps the account searched in memory throughout, also after the
    // delete below, and leaves a last page that is only partly filled.
    addFillers(m_svc, me.id, int(qv::server::api::kIndexedRecords) + 10);
    const auto total = [&](const QString& query) {
        return page(*m_api, me, query).value(QStringLiteral("pagination")).toObject().value(QStringLiteral("total")).toInt();
    };
    QCOMPARE(total(QStringLiteral("type=customer")), int(qv::server::api::kIndexedRecords) + 10);
    QCOMPARE(total(searchQuery(QStringLiteral("mango"), {})), 0);
    // The oldest party's text ends the block.
    QCOMPARE(names(page(*m_api, me, searchQuery(fillerName(0), {}))), fillerName(0));
    // Six q's in a row occur in numbers 0 to 3, which differ in the last letter only, and in 4096
    // = 4^6, "wqqqqqq". The next such number is 8192, beyond the rows added here, so the total is
    // 4 + 1 = 5.
    QCOMPARE(total(searchQuery(fillerName(0).left(6), {})), 5); // qqqqqq[qwxy] and wqqqqqq
    const qint64 id = create(*m_api, me, party(QStringLiteral("Mango Traders")));
    QVERIFY(id > 0);
    QCOMPARE(names(page(*m_api, me, searchQuery(QStringLiteral("mango"), {}))), QStringLiteral("Mango Traders"));
    // Renames and changes the type in one update, so the party must leave the customer searches
    // and turn up under vendors only.
    QJsonObject renamed = party(QStringLiteral("Papaya Traders"), QStringLiteral("vendor"));
    QCOMPARE(m_api->put(kPath + QStringLiteral("/%1").arg(id), renamed, me.token).status, 200);
    QCOMPARE(total(searchQuery(QStringLiteral("mango"), {})), 0);
    QCOMPARE(total(searchQuery(QStringLiteral("papaya"), {})), 0);
    QCOMPARE(names(page(*m_api, me, searchQuery(QStringLiteral("papaya"), QStringLiteral("vendor")))), QStringLiteral("Papaya Traders"));
    QCOMPARE(m_api->del(kPath + QStringLiteral("/%1").arg(id), me.token).status, 200);
    QCOMPARE(total(searchQuery(QStringLiteral("papaya"), QStringLiteral("vendor"))), 0);
    // Pages of the big list: newest first, the last page partly filled.
    const QJsonObject last = page(*m_api, me, QStringLiteral("type=customer&pageSize=100&page=51"));
    // The numbers here hold for a limit of 5000: 5010 customers at 100 a page make 50 full pages
    // and one of 10. A different limit needs a different page number and count.
    QCOMPARE(last.value(QStringLiteral("customers")).toArray().size(), 10);
    QCOMPARE(last.value(QStringLiteral("pagination")).toObject().value(QStringLiteral("totalPages")).toInt(), 51);
    QCOMPARE(last.value(QStringLiteral("customers")).toArray().last().toObject().value(QStringLiteral("fullName")).toString(), fillerName(0));
}

// Writes patch the texts held in memory; every answer is then the one a fresh read of the list
// gives, in the same order: new parties, old ones renamed into and out of a search, a type change,
// a delete, and a bulk insert in one statement.
void CustomersTest::patchesMatchAFreshRead()
{
    QV_ACCOUNT(me, *m_api, "parties-patched");
    addFillers(m_svc, me.id, int(qv::server::api::kIndexedRecords) + 50);
    // Chosen to cover the first rows, a page near the front, the last page, a search by each type,
    // a search that hits old fillers, and a type list without a search. The checks below pick
    // answers by position: 3 is "kesar" among customers, 4 among vendors.
    const QStringList queries{QStringLiteral("type=customer&pageSize=7"),
                              QStringLiteral("type=customer&pageSize=7&page=3"),
                              QStringLiteral("type=customer&pageSize=100&page=51"),
                              searchQuery(QStringLiteral("kesar"), {}),
                              searchQuery(QStringLiteral("kesar"), QStringLiteral("vendor")),
                              searchQuery(fillerName(0).left(5), {}),
                              searchQuery(QString(), QStringLiteral("vendor"))};
    // One line for each query, names and then total, so that two runs can be compared as a whole,
    // order included.
    const auto answers = [&] {
        QStringList out;
        for (const QString& q : queries) {
            const QJsonObject p = page(*m_api, me, q);
            out << names(p) + QStringLiteral(" #") + QString::number(p.value(QStringLiteral("pagination")).toObject().value(QStringLiteral("total")).toInt());
        }
        return out;
    };
    // Without this first read the writes below would have no texts in memory to patch, and the
    // comparison would set one fresh read against another.
    answers(); // the list is now held in memory
    // Page 20 lies well inside the list, so the changes hit entries in the middle and not just the
    // ends. The rows are kept from before the writes, because new parties shift the positions.
    const QJsonArray old = page(*m_api, me, QStringLiteral("type=customer&pageSize=100&page=20")).value(QStringLiteral("customers")).toArray();
    const auto oldId = [&](int i) { return old.at(i).toObject().value(QStringLiteral("id")).toInteger(); };
    qint64 newest = 0;
    // After the loop this is the id of "Kesar Traders 3", which is renamed out of the search
    // further down.
    for (int i = 1; i <= 3; ++i)
        newest = create(*m_api, me, party(QStringLiteral("Kesar Traders %1").arg(i)));
    QCOMPARE(m_api->put(kPath + QStringLiteral("/%1").arg(oldId(5)), party(QStringLiteral("Kesar Old Mills")), me.token).status, 200);
    QCOMPARE(m_api->put(kPath + QStringLiteral("/%1").arg(oldId(6)), party(QStringLiteral("Kesar Vendor"), QStringLiteral("vendor")), me.token).status, 200);
    QCOMPARE(m_api->del(kPath + QStringLiteral("/%1").arg(oldId(7)), me.token).status, 200);
    QCOMPARE(m_api->put(kPath + QStringLiteral("/%1").arg(newest), party(QStringLiteral("Plain Name")), me.token).status, 200);

    const QStringList patched = answers();
    // Traders 3 was renamed away and the vendor is of the other type, which leaves three. The
    // renamed old party comes last, so an update does not make a record newer.
    QCOMPARE(patched.at(3), QStringLiteral("Kesar Traders 2|Kesar Traders 1|Kesar Old Mills #3"));
    QCOMPARE(patched.at(4), QStringLiteral("Kesar Vendor #1"));
    // Drops the texts held in memory, so the next answers are built from the database and serve as
    // the reference for the patched ones.
    qv::server::api::forgetSearchBlocks();
    QCOMPARE(patched, answers());

    {
        const auto database = m_svc.openDatabase();
        qv::server::db::Sql sql(*database);
        const qint64 now = qv::server::db::nowMs();
        // Counts i from 0 to 4199, so a single statement adds 4200 rows. The search text is
        // written by hand in lower case, as nothing derives it for rows inserted this way.
        sql.change(QStringLiteral("WITH RECURSIVE n(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM n WHERE i < 4199) "
                                  "INSERT INTO customers (account_id, full_name, party_type, search_text, created_at, updated_at) "
                                  "SELECT ?, 'Kesar Bulk', 'customer', 'kesar bulk', ?, ? FROM n"),
                   {me.id, now, now});
    }
    const QStringList bulk = answers();
    // 4200 new rows and the three from before make 4203. Only the part after "#" is compared,
    // since the names are those of one page.
    QCOMPARE(bulk.at(3).section(QLatin1Char('#'), 1), QStringLiteral("4203"));
    qv::server::api::forgetSearchBlocks();
    QCOMPARE(bulk, answers());
}

void CustomersTest::refusals_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QJsonValue>("value");
    QTest::addColumn<QString>("message");
    QTest::newRow("name blank") << "fullName" << QJsonValue(QStringLiteral("  ")) << "Customer name is required.";
    // A default QJsonValue is null, so the body carries fullName with a null value; it is refused
    // with the same message as a blank name.
    QTest::newRow("name missing") << "fullName" << QJsonValue() << "Customer name is required.";
    // No field named: the value's fields all go into the body.
    QTest::newRow("vendor name blank") << QString()
                                       << QJsonValue(QJsonObject{{QStringLiteral("fullName"), QStringLiteral(" ")},
                                                                 {QStringLiteral("partyType"), QStringLiteral("vendor")}})
                                       << "Vendor name is required.";
    QTest::newRow("name a number") << "fullName" << QJsonValue(7) << "fullName must be text.";
    // One character over the limit of 200.
    QTest::newRow("name too long") << "fullName" << QJsonValue(QString(201, QLatin1Char('x'))) << "Name must be at most 200 characters.";
    QTest::newRow("unknown type") << "partyType" << QJsonValue(QStringLiteral("supplier")) << "partyType must be \"customer\" or \"vendor\".";
    QTest::newRow("amount not numeric") << "openingBalanceAmount" << QJsonValue(QStringLiteral("12abc")) << "openingBalanceAmount must be a number or empty.";
    QTest::newRow("amount too large") << "openingBalanceAmount" << QJsonValue(QStringLiteral("1e15")) << "Opening balance is too large.";
    QTest::newRow("amount a flag") << "openingBalanceAmount" << QJsonValue(true) << "openingBalanceAmount must be a number or empty.";
    QTest::newRow("TDS as text") << "tdsEnabled" << QJsonValue(QStringLiteral("yes")) << "tdsEnabled must be true or false.";
    // Differs from the valid number in party() in the last character only, so nothing but the
    // check digit can be the reason for the refusal.
    QTest::newRow("GSTIN check digit") << "gstin" << QJsonValue(QStringLiteral("29ABCDE1234F1Z5")) << "GSTIN has a wrong check digit: check it for a typing mistake.";
    // Has the right length of 15, but a hyphen where a letter or digit belongs, so it gets the
    // message about the pattern and not the one about the check digit.
    QTest::newRow("GSTIN pattern") << "gstin" << QJsonValue(QStringLiteral("29ABCDE1234F1-5")) << "GSTIN must be a State code, a PAN and three more characters, as 27AAPFU0939F1ZV.";
    QTest::newRow("unknown State") << "stateCode" << QJsonValue(QStringLiteral("45")) << "State must be a GST State code, as 29 for Karnataka.";
}

// Refused on create and on update alike; nothing changes.
void CustomersTest::refusals()
{
    QFETCH(QString, field);
    QFETCH(QJsonValue, value);
    QFETCH(QString, message);
    QJsonObject body = party(QStringLiteral("Refused"));
    // The message for a blank name depends on the type, so that case has to set two fields
    // together.
    if (field.isEmpty()) {
        const QJsonObject fields = value.toObject();
        for (auto it = fields.begin(); it != fields.end(); ++it)
            body.insert(it.key(), it.value());
    } else {
        body.insert(field, value);
    }
    const Reply created = m_api->post(kPath, body, m_me.token);
    QCOMPARE(created.status, 422);
    QCOMPARE(created.message(), message);
    // A fresh, valid party is the target of the refused update, which makes it possible to check
    // that its name is still the old one.
    const qint64 id = create(*m_api, m_me, party(QStringLiteral("Kept")));
    const QString one = kPath + QStringLiteral("/%1").arg(id);
    const Reply updated = m_api->put(one, body, m_me.token);
    QCOMPARE(updated.status, 422);
    QCOMPARE(updated.message(), message);
    QCOMPARE(m_api->get(one, m_me.token).object().value(QStringLiteral("customer")).toObject().value(QStringLiteral("fullName")).toString(),
             QStringLiteral("Kept"));
    QCOMPARE(names(page(*m_api, m_me, QStringLiteral("q=refused"))), QString());
    // Removed so that the data rows do not pile up parties in the shared account.
    QCOMPARE(m_api->del(one, m_me.token).status, 200);
}

// Another account's record is 404 on every route, and never in its lists or searches.
void CustomersTest::isolation()
{
    const TwoAccounts two = registerTwoAccounts(*m_api);
    QVERIFY2(two.ok(), qPrintable(two.error()));
    // Both accounts get a party with "party" in its name, so each search below would return two
    // names if the account were left out of it.
    const qint64 mine = create(*m_api, two.a, party(QStringLiteral("Owner's party")));
    create(*m_api, two.b, party(QStringLiteral("Stranger's party")));
    const QString err = checkIsolation(*m_api, two.a, two.b, kPath + QStringLiteral("/%1").arg(mine), party(QStringLiteral("Taken")));
    QVERIFY2(err.isEmpty(), qPrintable(err));
    QCOMPARE(names(page(*m_api, two.b, QString())), QStringLiteral("Stranger's party"));
    QCOMPARE(names(page(*m_api, two.b, QStringLiteral("q=party"))), QStringLiteral("Stranger's party"));
    // Repeats the search with two letters, so that short texts are held to the same separation as
    // longer ones.
    QCOMPARE(names(page(*m_api, two.b, QStringLiteral("q=pa"))), QStringLiteral("Stranger's party"));
    QCOMPARE(names(page(*m_api, two.a, QStringLiteral("q=party"))), QStringLiteral("Owner's party"));
}

QTEST_GUILESS_MAIN(CustomersTest)
#include "tst_customers.moc"
