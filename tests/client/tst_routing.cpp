/*
 * Checks which screen a user gets to see for a requested key, and that the menu list and the
 * screen registry agree. The first part is table-driven: a row holds the user as JSON text, the
 * requested key and the key expected. The test parses the user, hands the result of
 * allowedScreens() to resolveScreen() and compares. It runs on a core application without a GUI,
 * so no widget may be built here.
 */
#include "rules/MenuKeys.h"
#include "shell/Routing.h"
#include "shell/ScreenRegistry.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QTest>

using namespace qv::routing;

class TestRouting : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void resolve_data();
    void resolve();
    void everyScreenHasAView();
};

void TestRouting::resolve_data()
{
    QTest::addColumn<QString>("user");
    QTest::addColumn<QString>("requested");
    QTest::addColumn<QString>("shown");
    const QString reportsOnly = QStringLiteral(R"({"role":"user","menuPermissions":["reports"]})");
    const QString none = QStringLiteral(R"({"role":"user"})");
    const QString empty = QStringLiteral(R"({"role":"user","menuPermissions":[]})");
    const QString kacha = QStringLiteral(R"({"role":"user","menuPermissions":["kacha","sales"]})");
    const QString admin = QStringLiteral(R"({"role":"admin","menuPermissions":["reports"]})");
    // A refused request falls back to a screen this user may open: sales is not in the list, so
    // reports is shown.
    QTest::newRow("reports only: sales") << reportsOnly << "sales" << "reports";
    QTest::newRow("reports only: quotations") << reportsOnly << "quotations" << "reports";
    QTest::newRow("reports only: eway") << reportsOnly << "eway-bills" << "reports";
    // Receipts are sales documents; purchases and the inventory views have keys of their own.
    QTest::newRow("reports only: receipts") << reportsOnly << "receipts" << "reports";
    QTest::newRow("reports only: purchases") << reportsOnly << "purchases" << "reports";
    QTest::newRow("reports only: stock ledger") << reportsOnly << "stock-ledger" << "reports";
    // Company and backup open although the list names reports alone.
    QTest::newRow("reports only: company") << reportsOnly << "company" << "company";
    QTest::newRow("reports only: backup") << reportsOnly << "backup" << "backup";
    QTest::newRow("named: receipts with sales") << kacha << "receipts" << "receipts";
    QTest::newRow("no permissions: vendors") << none << "vendors" << "vendors";
    QTest::newRow("no permissions: purchases") << none << "purchases" << "purchases";
    QTest::newRow("no permissions: kacha") << none << "kacha" << "sales";
    QTest::newRow("empty permissions: barcode") << empty << "barcode" << "sales";
    QTest::newRow("empty permissions: analytics") << empty << "analytics" << "sales";
    QTest::newRow("named: kacha") << kacha << "kacha" << "kacha";
    // Kacha and sales are both permitted here; the fallback expected is kacha, which the list
    // names first.
    QTest::newRow("named: expenses") << kacha << "expenses" << "kacha";
    // A key that is no screen comes back unchanged instead of falling back.
    QTest::newRow("unknown key kept") << none << "nowhere" << "nowhere";
    // The admin's own list names reports alone, yet sales opens and analytics falls back to sales:
    // the list is not applied.
    QTest::newRow("admin gets defaults") << admin << "sales" << "sales";
    QTest::newRow("admin: analytics") << admin << "analytics" << "sales";
}

void TestRouting::resolve()
{
    QFETCH(QString, user);
    QFETCH(QString, requested);
    QFETCH(QString, shown);
    const QJsonObject u = QJsonDocument::fromJson(user.toUtf8()).object();
    QCOMPARE(resolveScreen(requested, allowedScreens(u)), shown);
}

void TestRouting::everyScreenHasAView()
{
    // Equal counts together with the loop below mean that neither side has a screen the other
    // lacks, as long as the keys are unique.
    QCOMPARE(qv::screens::all().size(), qv::menus::screens().size());
    for (const qv::menus::Screen& s : qv::menus::screens())
        QVERIFY2(qv::screens::isKnown(s.key) && qv::screens::route(s.key).factory, qPrintable(s.key));
}

QTEST_GUILESS_MAIN(TestRouting)
#include "tst_routing.moc"
