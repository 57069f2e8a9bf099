/*
 * Checks the access rules built on menu keys: which method and path a set of keys permits, which
 * keys a user ends up holding, and whether keys and screens match. QTest runs allows() once for
 * each row that allows_data() adds, so a new access rule is tested by adding a row. The other two
 * tests call the rules directly, and no state is shared between tests.
 */
#include "rules/MenuKeys.h"

#include <QTest>

using namespace qv::menus;

class TestMenuKeys : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void allows_data();
    void allows();
    void held();
    void everyKeyOpensAScreen();
};

void TestMenuKeys::allows_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("method");
    QTest::addColumn<QString>("path");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("reports: report") << "reports" << "GET" << "/api/reports/financial" << true;
    QTest::newRow("reports: party picker") << "reports" << "GET" << "/api/customers" << true;
    QTest::newRow("reports: no new party") << "reports" << "POST" << "/api/customers" << false;
    QTest::newRow("reports: no items") << "reports" << "GET" << "/api/items/7" << false;
    QTest::newRow("read also by HEAD") << "sales" << "HEAD" << "/api/items" << true;
    // The editor's barcode block creates a product for an unknown code; nothing else of the catalogue.
    QTest::newRow("sales: product from a scan") << "sales" << "POST" << "/api/items" << true;
    QTest::newRow("sales: no item edit") << "sales" << "PUT" << "/api/items/7" << false;
    QTest::newRow("sales: no posts below") << "sales" << "POST" << "/api/items/7" << false;
    QTest::newRow("kacha: product from a scan") << "kacha" << "POST" << "/api/items" << true;
    // The slash in the invoice number stays encoded as %2F, so the number remains one path
    // segment.
    QTest::newRow("sales: e-mail a bill") << "sales" << "POST" << "/api/invoices/INV%2F7/email" << true;
    QTest::newRow("vendors: parties") << "vendors" << "DELETE" << "/api/customers/3" << true;
    QTest::newRow("inventory: ledger") << "inventory" << "GET" << "/api/stock/movements" << true;
    QTest::newRow("open: settings") << "" << "PUT" << "/api/company-profile" << true;
    QTest::newRow("open: session") << "" << "POST" << "/api/auth/logout" << true;
    // A prefix covers whole path segments only.
    QTest::newRow("segment boundary") << "products" << "GET" << "/api/itemsets" << false;
    QTest::newRow("unlisted") << "sales,reports,analytics" << "GET" << "/api/payroll" << false;
    QTest::newRow("unknown key grants nothing") << "payroll" << "GET" << "/api/expenses" << false;
}

void TestMenuKeys::allows()
{
    QFETCH(QString, keys);
    QFETCH(QString, method);
    QFETCH(QString, path);
    QFETCH(bool, allowed);
    // The qualified name is needed because the member allows() hides the free function.
    // SkipEmptyParts turns an empty text into an empty list rather than a list with one empty key.
    QCOMPARE(qv::menus::allows(keys.split(QLatin1Char(','), Qt::SkipEmptyParts), method, path), allowed);
}

void TestMenuKeys::held()
{
    const QStringList saved{QStringLiteral("reports")};
    // The first flag outranks the saved keys, and a non-empty saved list outranks the last flag.
    // With nothing saved, the last flag chooses between all keys and the default ones.
    QCOMPARE(heldKeys(true, saved, false), allKeys());
    QCOMPARE(heldKeys(false, saved, true), saved);
    QCOMPARE(heldKeys(false, {}, true), allKeys());
    QCOMPARE(heldKeys(false, {}, false), defaultKeys());
    QVERIFY(defaultKeys().contains(QStringLiteral("vendors")) && !defaultKeys().contains(QStringLiteral("kacha")));
}

// Each key opens a screen of its own name (where the workspace lands when it is the first key).
void TestMenuKeys::everyKeyOpensAScreen()
{
    for (const MenuKey& k : keys()) {
        const Screen* s = screen(k.key);
        QVERIFY2(s && s->permission == k.key, qPrintable(k.key));
    }
    // The reverse direction: a screen may name no permission, but one that it does name has to be
    // a known key.
    for (const Screen& s : screens())
        QVERIFY2(s.permission.isEmpty() || isKey(s.permission), qPrintable(s.key));
}

QTEST_GUILESS_MAIN(TestMenuKeys)
#include "tst_menu_keys.moc"
