// A long register against the real service: the table fetches the next page as it scrolls, the
// footer shows the service's sums over every document (a part-paid bill's paid and due parts), and a
// page that fails to load says so instead of looking like the end of the list.
#include "RegisterFixture.h"

using namespace qv;
using namespace qv::test;

namespace {

constexpr int kDocuments = 230; // more than two pages of 100

void scrollToEnd(SalesDashboard* screen)
{
    QScrollBar* bar = screen->table()->view()->verticalScrollBar();
    bar->setValue(bar->maximum());
}

} // namespace

class TestRegisterPaging : public QObject, public RegisterFixture {
    Q_OBJECT
private Q_SLOTS:
    void initTestCase();
    void init() { newAccount(); }
    void cleanup() { endAccount(); }
    void scrollingFetchesMore();
    void failedPageShowsAnError(); // stops the service: the last test
};

void TestRegisterPaging::initTestCase() { startService(QStringLiteral("tst_register_paging")); }

void TestRegisterPaging::scrollingFetchesMore()
{
    // The oldest is a bill of 1,180 with tax, 500 of it paid; the rest are "Paid" bills of 12 (11.80 payable, rounded).
    save(document("INV-0000", "Sent", "Asha Stores", 500));
    for (int i = 1; i < kDocuments; ++i)
        save(document(QStringLiteral("INV-%1").arg(i, 4, 10, QLatin1Char('0')), "Paid", "Ravi Kumar", 5));
    const Reply paid = m_api->post(QStringLiteral("/api/payments"),
                                   {{"direction", "in"},
                                    {"date", "2026-04-05"},
                                    {"amount", 500},
                                    {"allocations", QJsonArray{QJsonObject{{"documentNumber", "INV-0000"}, {"amount", 500}}}}},
                                   m_account.token);
    QCOMPARE(paid.status, 201);

    auto screen = openScreen("sales", "invoice");
    QVERIFY(screen);
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(screen->list().size(), 100);
    QCOMPARE(screen->table()->model()->rowCount(), 100);
    QCOMPARE(screen->matchingCount(), qint64(kDocuments));
    QCOMPARE(screen->shownBill(0), QStringLiteral("INV-0229"));
    // The sums cover every document, loaded or not: 229 × 12 (11.80 rounded) + 1,180, of which 680 is still due.
    QCOMPARE(screen->tabs().at(0)->text(), QStringLiteral("All 230"));
    QCOMPARE(screen->totalLabel()->text(), QStringLiteral("Total ₹3,928.00"));
    QCOMPARE(screen->paidLabel()->text(), QStringLiteral("Paid ₹3,248.00"));
    QCOMPARE(screen->pendingLabel()->text(), QStringLiteral("Pending ₹680.00"));

    scrollToEnd(screen.get());
    QTRY_COMPARE(screen->list().size(), 200);
    scrollToEnd(screen.get());
    QTRY_COMPARE(screen->list().size(), kDocuments);
    QCOMPARE(screen->table()->model()->rowCount(), kDocuments);
    QCOMPARE(screen->shownBill(kDocuments - 1), QStringLiteral("INV-0000"));
    QVERIFY(!screen->canFetchMore());
    QCOMPARE(screen->errorText(), QString());
    // A loaded row's actions read its record: the part-paid bill still offers a payment.
    screen->toggleMenu(QStringLiteral("INV-0000"));
    QCOMPARE(screen->menuEntry(QStringLiteral("payment"))->text(), QStringLiteral("Record payment"));
    screen->closeMenu();

    // A tab asks the service again; its sums are its own.
    screen->tabs().at(1)->click(); // Pending
    QTRY_COMPARE(screen->list().size(), 1);
    QCOMPARE(screen->totalLabel()->text(), QStringLiteral("Total ₹1,180.00"));
    QCOMPARE(screen->paidLabel()->text(), QStringLiteral("Paid ₹500.00"));
    QCOMPARE(screen->pendingLabel()->text(), QStringLiteral("Pending ₹680.00"));
    QCOMPARE(screen->tabs().at(0)->text(), QStringLiteral("All 230"));
    qv::test::grabToPng(screen.get(), QStringLiteral("register-paging-pending"));
}

void TestRegisterPaging::failedPageShowsAnError()
{
    for (int i = 0; i < 150; ++i)
        save(document(QStringLiteral("B-%1").arg(i), "Sent", "Ravi Kumar", 5));
    auto screen = openScreen("sales", "invoice");
    QVERIFY(screen);
    QTRY_VERIFY(!screen->isLoading());
    QCOMPARE(screen->list().size(), 100);
    m_svc.stop();
    scrollToEnd(screen.get());
    QTRY_VERIFY(screen->errorText().startsWith(QStringLiteral("Could not load more invoices")));
    QCOMPARE(screen->list().size(), 100);
    QCOMPARE(screen->table()->placeholderText(), QString());
    QVERIFY(!screen->canFetchMore());
}

QTEST_MAIN(TestRegisterPaging)
#include "tst_register_paging.moc"
