// The print count of a stored document on both databases: each print counts once, saves keep the
// count, other accounts' documents are not found, and prints at the same moment get distinct counts.
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/TestService.h"

#include <QJsonArray>
#include <QTest>
#include <QUrl>

#include <algorithm>
#include <mutex>
#include <thread>

using namespace qv::test;

namespace {

QString path(const QString& number) { return QStringLiteral("/api/invoices/") + QString::fromLatin1(QUrl::toPercentEncoding(number)); }

// Saving replaces the document under its number, so calling this again with another client name
// makes a real edit to the same document.
QJsonObject body(const QString& number, const QString& client)
{
    return {{QStringLiteral("payload"),
             QJsonObject{{QStringLiteral("documentType"), QStringLiteral("barcode")},
                         {QStringLiteral("client"), QJsonObject{{QStringLiteral("name"), client}}},
                         {QStringLiteral("invoice"), QJsonObject{{QStringLiteral("number"), number}, {QStringLiteral("status"), QStringLiteral("Paid")}}},
                         {QStringLiteral("items"), QJsonArray{QJsonObject{{QStringLiteral("productName"), QStringLiteral("Soap")},
                                                                          {QStringLiteral("quantity"), 2}, {QStringLiteral("rate"), 40}}}}}}};
}

// The count after one more print, or -status when refused.
int printed(ApiClient& api, const QString& token, const QString& number)
{
    const Reply r = api.post(path(number) + QStringLiteral("/printed"), QJsonObject{}, token);
    // Counts start at 1 and refusals are negative, so one integer tells them apart: 3 is the third
    // print, -404 an unknown document. An answer without "printCount" reads as 0, which matches
    // neither.
    return r.status == 200 ? r.object().value(QStringLiteral("printCount")).toInt() : -r.status;
}

} // namespace

class InvoicePrintsTest : public QObject {
    Q_OBJECT

private slots:
    void countsEachPrint();
    void printsAtOnce();
};

void InvoicePrintsTest::countsEachPrint()
{
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(me, api, "counter");
    QV_ACCOUNT(other, api, "other");
    const QString number = QStringLiteral("BINV/26/001"); // a "/" in the number travels encoded
    QCOMPARE(api.put(path(number), body(number, QStringLiteral("Walk-in")), me.token).status, 200);

    QCOMPARE(printed(api, me.token, number), 1);
    QCOMPARE(printed(api, me.token, number), 2);
    // A save (an edit, a payment) keeps what was printed.
    QCOMPARE(api.put(path(number), body(number, QStringLiteral("Asha")), me.token).status, 200);
    // Getting 3 and not 1 shows that the save in between did not reset the count.
    QCOMPARE(printed(api, me.token, number), 3);

    // This must run before the other account saves a document under the same number below; after
    // that the number would be found.
    QCOMPARE(printed(api, other.token, number), -404);
    QCOMPARE(printed(api, me.token, QStringLiteral("BINV/26/999")), -404);
    QCOMPARE(api.post(path(number) + QStringLiteral("/printed"), QJsonObject{}, QString()).status, 401);
    // Another account's document of the same number has its own count.
    QCOMPARE(api.put(path(number), body(number, QStringLiteral("Elsewhere")), other.token).status, 200);
    QCOMPARE(printed(api, other.token, number), 1);
    // The other account's print has left this count at 3, so the next one is 4.
    QCOMPARE(printed(api, me.token, number), 4);
}

// Six threads print five times each, 30 prints in all. If two prints could read the same old count
// before either wrote the new one, a number would appear twice and another would be missing from 1
// to 30.
void InvoicePrintsTest::printsAtOnce()
{
    TestService svc;
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(me, api, "counters");
    const QString number = QStringLiteral("BINV-0042");
    QCOMPARE(api.put(path(number), body(number, QStringLiteral("Walk-in")), me.token).status, 200);

    constexpr int kCounters = 6;
    constexpr int kPrints = 5;
    std::mutex mutex;
    QList<int> counts;
    std::vector<std::thread> counters;
    for (int c = 0; c < kCounters; ++c) {
        counters.emplace_back([&] {
            // Each thread makes its own client, so no client object is shared between threads.
            ApiClient mine(svc.baseUrl());
            for (int i = 0; i < kPrints; ++i) {
                const int n = printed(mine, me.token, number);
                // The lock covers only the append. Holding it during the request would run the
                // prints one after another, and they would never overlap.
                std::lock_guard lock(mutex);
                counts << n;
            }
        });
    }
    // Joining keeps the captured locals alive until each thread has ended, and lets `counts` be
    // read afterwards without the lock.
    for (auto& t : counters)
        t.join();
    // The threads finish in no fixed order, so only the set of counts matters. A refused print
    // would sort to the front as a negative number and fail the comparison.
    std::sort(counts.begin(), counts.end());
    QList<int> expected;
    for (int n = 1; n <= kCounters * kPrints; ++n)
        expected << n;
    QCOMPARE(counts, expected);
}

QTEST_GUILESS_MAIN(InvoicePrintsTest)
#include "tst_invoices_print.moc"
