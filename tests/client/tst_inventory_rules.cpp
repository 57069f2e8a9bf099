// The inventory screens' rules without widgets: reason labels and tag colours, the change column,
// the product fallback, the ledger's filter, search and reason order, and the peak-hours chart.
#include "inventory/InventoryText.h"

#include <QTest>

using namespace qv;
using namespace qv::inventory;

namespace {

// A null name or barcode leaves its key out, while an empty one is sent as an empty string. The
// tests use the difference to cover both a missing and a blank field.
QJsonObject movement(const QString& reason, const QString& name, const QString& barcode, const QString& reference)
{
    QJsonObject m{{"reason", reason}, {"reference", reference}};
    if (!name.isNull())
        m.insert("productName", name);
    if (!barcode.isNull())
        m.insert("barcode", barcode);
    return m;
}

// The references stand for the movements in the filter test, so one string list shows both which
// rows are left and in what order.
QStringList references(const QJsonArray& movements)
{
    QStringList out;
    for (const QJsonValue& m : movements)
        out << m.toObject().value("reference").toString();
    return out;
}

// The count is a QJsonValue so that a row can also hold a fraction, such as 0.5.
QJsonObject hour(int h, const QJsonValue& count) { return {{"hour", h}, {"count", count}}; }

} // namespace

// These tests call the rule functions directly on hand-made JSON, so they need no service, session
// or window.
class TestInventoryRules : public QObject {
    Q_OBJECT
private Q_SLOTS:
    void reasons_data();
    void reasons();
    void change_data();
    void change();
    void movementCells();
    void ledgerFilter_data();
    void ledgerFilter();
    void reasonButtonsFollowFirstOccurrence();
    void peakHours_data();
    void peakHours();
    void hourLabels();
};

void TestInventoryRules::reasons_data()
{
    QTest::addColumn<QString>("reason");
    QTest::addColumn<QString>("label");
    QTest::addColumn<QString>("ground");
    QTest::addColumn<QString>("ink");
    QTest::newRow("purchase") << "purchase" << "Purchase" << "#dcfce7" << "#166534";
    QTest::newRow("sale") << "sale" << "Sale" << "#fee2e2" << "#991b1b";
    QTest::newRow("sale return") << "sale_return" << "Sale Return" << "#fef9c3" << "#854d0e";
    QTest::newRow("adjustment") << "adjustment" << "Adjustment" << "#dbeafe" << "#1e40af";
    QTest::newRow("opening") << "opening" << "Opening" << "#e2e8f0" << "#334155";
    // An unknown reason is its own label and gets neutral colours, so a new kind of movement still
    // shows up readably.
    QTest::newRow("other reason reads as itself") << "transfer_out" << "transfer_out" << "#eef2f7" << "#475569";
    // Reasons are matched exactly: "Sale" reads like the known label, but its neutral colours show
    // that it was not taken for "sale".
    QTest::newRow("case matters") << "Sale" << "Sale" << "#eef2f7" << "#475569";
}

void TestInventoryRules::reasons()
{
    QFETCH(QString, reason);
    QFETCH(QString, label);
    QFETCH(QString, ground);
    QFETCH(QString, ink);
    QCOMPARE(reasonLabel(reason), label);
    const TagColors colors = reasonColors(reason);
    QCOMPARE(colors.background.name(), ground);
    QCOMPARE(colors.foreground.name(), ink);
}

void TestInventoryRules::change_data()
{
    QTest::addColumn<QJsonValue>("change");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("colour");
    QTest::newRow("in") << QJsonValue(5) << "+5" << "#16a34a";
    // Zero takes the green of incoming stock but no plus sign.
    QTest::newRow("zero") << QJsonValue(0) << "0" << "#16a34a";
    QTest::newRow("out") << QJsonValue(-3) << "-3" << "#dc2626";
    QTest::newRow("fraction in") << QJsonValue(2.5) << "+2.5" << "#16a34a";
    // A number sent as text is read as a number, so it gets both the right sign and the right
    // colour.
    QTest::newRow("numeric text") << QJsonValue("-1.25") << "-1.25" << "#dc2626";
    // A default-constructed QJsonValue is Null, and it counts as no change.
    QTest::newRow("missing") << QJsonValue() << "0" << "#16a34a";
}

void TestInventoryRules::change()
{
    QFETCH(QJsonValue, change);
    QFETCH(QString, text);
    QFETCH(QString, colour);
    QCOMPARE(changeText(change), text);
    QCOMPARE(changeColor(change).name(), colour);
}

// Name, else barcode, else a dash; the date in Indian form (local time), empty when absent.
void TestInventoryRules::movementCells()
{
    QCOMPARE(productText(movement("sale", "Tea 250g", "890123", "")), QStringLiteral("Tea 250g"));
    // A blank name falls back to the barcode just as a missing one would; the dash needs both to
    // be absent.
    QCOMPARE(productText(movement("sale", "", "890123", "")), QStringLiteral("890123"));
    QCOMPARE(productText(movement("sale", QString(), QString(), "")), QStringLiteral("—"));
    // The expected text needs the local time to be UTC+5:30: 10:15:12Z becomes 15:45:12, written
    // as 3:45:12 pm. Day and month carry no leading zero.
    QCOMPARE(movementTime(QJsonObject{{"createdAt", "2025-01-05T10:15:12Z"}}), QStringLiteral("5/1/2025, 3:45:12 pm"));
    QCOMPARE(movementTime(QJsonObject{}), QString());
    QCOMPARE(movementTime(QJsonObject{{"createdAt", QJsonValue::Null}}), QString());
}

void TestInventoryRules::ledgerFilter_data()
{
    QTest::addColumn<QString>("reason"); // null: "All"
    QTest::addColumn<QString>("search");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("all, no search") << QString() << "" << QStringList{"INV-1", "PUR-1", "INV-2", "ADJ"};
    QTest::newRow("one reason keeps the order") << "sale" << "" << QStringList{"INV-1", "INV-2"};
    // The movement is found by its barcode 89010456 although its name is blank; the shorter 8901
    // of INV-1 does not contain "0456".
    QTest::newRow("barcode part, empty name") << QString() << "0456" << QStringList{"INV-2"};
    QTest::newRow("trimmed, any case") << QString() << "  tea " << QStringList{"INV-1", "PUR-1"};
    QTest::newRow("reference") << QString() << "pur-" << QStringList{"PUR-1"};
    QTest::newRow("reason and search together") << "purchase" << "tea" << QStringList{"PUR-1"};
    // The search runs over the joined text "Tea Leaf 8901…", so a phrase may start in the name and
    // end in the barcode.
    QTest::newRow("parts joined by one space") << QString() << "leaf 890" << QStringList{"INV-1"};
    // ADJ has neither name nor barcode; if its absent fields were turned into the word "null",
    // this search would find it.
    QTest::newRow("a missing part is not text") << QString() << "null" << QStringList{};
    QTest::newRow("nothing of that reason") << "opening" << "" << QStringList{};
}

void TestInventoryRules::ledgerFilter()
{
    QFETCH(QString, reason);
    QFETCH(QString, search);
    QFETCH(QStringList, shown);
    const QJsonArray movements{movement("sale", "Tea Leaf", "8901", "INV-1"), movement("purchase", "TEA dust", QString(), "PUR-1"),
                               movement("sale", "", "89010456", "INV-2"), movement("adjustment", QString(), QString(), "ADJ")};
    // A null QString in the data row stands for "All" and becomes an empty optional; any other
    // text is passed on as the chosen reason.
    const std::optional<QString> chosen = reason.isNull() ? std::nullopt : std::optional<QString>(reason);
    QCOMPARE(references(filterMovements(movements, chosen, search)), shown);
}

void TestInventoryRules::reasonButtonsFollowFirstOccurrence()
{
    const QJsonArray movements{movement("sale", "A", "", "1"), movement("purchase", "B", "", "2"), movement("sale", "C", "", "3"),
                               movement("opening", "D", "", "4"), movement("purchase", "E", "", "5")};
    // Sale and purchase come up twice but are listed once, at their first place. "All" is not part
    // of this list.
    QCOMPARE(reasonOrder(movements), (QStringList{"sale", "purchase", "opening"}));
    QVERIFY(reasonOrder(QJsonArray{}).isEmpty());
}

void TestInventoryRules::peakHours_data()
{
    QTest::addColumn<QJsonArray>("hours");
    QTest::addColumn<QStringList>("bars"); // "hour share% count"
    // The share is the count over the busiest count, so 3 of 5 gives 60. The hour with no bills
    // gets no bar at all.
    QTest::newRow("busiest first, empty hours left out")
        << QJsonArray{hour(9, 3), hour(18, 5), hour(2, 0)} << QStringList{"18 100 5", "9 60 3"};
    // 14 and 11 both have half of the busiest count and stay in the order sent, so sorting by
    // count must be stable and must not fall back on the hour.
    QTest::newRow("ties keep the service's order")
        << QJsonArray{hour(14, 2), hour(10, 4), hour(11, 2)} << QStringList{"10 100 4", "14 50 2", "11 50 2"};
    // The divisor is never below one: 0.5 / 1 gives 50, where dividing by the busiest count itself
    // would give 100.
    QTest::newRow("below one, shares of one") << QJsonArray{hour(8, 0.5)} << QStringList{"8 50 0.5"};
    QTest::newRow("no bills") << QJsonArray{hour(1, 0), hour(2, 0)} << QStringList{};
    QTest::newRow("none sent") << QJsonArray{} << QStringList{};
}

void TestInventoryRules::peakHours()
{
    QFETCH(QJsonArray, hours);
    QFETCH(QStringList, bars);
    QStringList got;
    // The share is rounded to a whole percentage, so the comparison does not hang on the last
    // digits of a floating-point number.
    for (const PeakBar& bar : peakBars(hours))
        got << QStringLiteral("%1 %2 %3").arg(bar.hour).arg(qRound(bar.share * 100)).arg(bar.count);
    QCOMPARE(got, bars);
}

void TestInventoryRules::hourLabels()
{
    // The edges of the 12-hour clock: hour 0 is 12 AM and hour 12 is 12 PM, while from 13 on 12 is
    // taken off, so 23 gives 11 PM.
    const QList<QPair<int, QString>> cases{{0, "12 AM"}, {9, "9 AM"}, {11, "11 AM"}, {12, "12 PM"}, {13, "1 PM"}, {23, "11 PM"}};
    for (const auto& [h, label] : cases)
        QCOMPARE(hourLabel(h), label);
}

// The guiless main creates only a QCoreApplication, which is enough here because the tests use
// colours and text but no widgets.
QTEST_GUILESS_MAIN(TestInventoryRules)
#include "tst_inventory_rules.moc"
