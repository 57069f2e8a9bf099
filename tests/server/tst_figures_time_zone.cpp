// The business day of figures in a configured time zone with daylight saving (America/New_York): a
// document without an issue date is dated by its creation day there, and peak hours count creation
// times by the local hour, also across a change of the zone's offset.
#include "support/Accounts.h"
#include "support/ApiClient.h"
#include "support/TestService.h"

#include "db/Database.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QTest>
#include <QTimeZone>

using namespace qv::test;

class FiguresTimeZoneTest : public QObject {
    Q_OBJECT

private slots:
    void undatedSalesByLocalDayAndHour();
};

void FiguresTimeZoneTest::undatedSalesByLocalDayAndHour()
{
    const QTimeZone zone("America/New_York");
    TestService svc;
    svc.config().timeZone = QString::fromLatin1(zone.id());
    QV_START_SERVICE(svc);
    ApiClient api(svc.baseUrl());
    QV_ACCOUNT(me, api, "figures-zone");

    // Two undated sales, then moved in time: 03:30 UTC is the evening before in New York. 250 days
    // apart, they lie on both sides of at least one change between standard and daylight time.
    const QDate utcToday = QDateTime::currentDateTimeUtc().date();
    const QList<QDateTime> created{QDateTime(utcToday.addDays(-280), QTime(3, 30), QTimeZone::utc()),
                                   QDateTime(utcToday.addDays(-30), QTime(3, 30), QTimeZone::utc())};
    auto database = svc.openDatabase();
    QVERIFY(database);
    qv::server::db::Sql sql(*database);
    for (qsizetype i = 0; i < created.size(); ++i) {
        const QString number = QStringLiteral("KB-%1").arg(i + 1);
        const QJsonObject payload{{QStringLiteral("documentType"), QStringLiteral("kacha")},
                                  {QStringLiteral("client"), QJsonObject{{QStringLiteral("name"), QStringLiteral("Walk-in")}}},
                                  {QStringLiteral("invoice"), QJsonObject{{QStringLiteral("number"), number}, {QStringLiteral("status"), QStringLiteral("Draft")}}},
                                  {QStringLiteral("items"), QJsonArray{QJsonObject{{QStringLiteral("productName"), QStringLiteral("Tea")},
                                                                                   {QStringLiteral("quantity"), 1},
                                                                                   {QStringLiteral("rate"), 100 * (i + 1)}}}}};
        QCOMPARE(api.put(QStringLiteral("/api/invoices/") + number, {{QStringLiteral("payload"), payload}}, me.token).status, 200);
        const qint64 ms = created[i].toMSecsSinceEpoch();
        sql.exec(QStringLiteral("UPDATE invoices SET created_at = ? WHERE invoice_number = ?"), {ms, number});
        sql.exec(QStringLiteral("UPDATE sale_items SET created_at = ? WHERE invoice_id = (SELECT id FROM invoices WHERE invoice_number = ?)"), {ms, number});
    }
    QVERIFY(zone.offsetFromUtc(created[0]) != zone.offsetFromUtc(created[1]) || !zone.transitions(created[0], created[1]).isEmpty());

    const QJsonObject analytics = api.get(QStringLiteral("/api/analytics/barcode?days=365"), me.token).object();
    std::array<int, 24> expected{};
    for (const QDateTime& t : created)
        ++expected[size_t(t.toTimeZone(zone).time().hour())];
    for (const QJsonValue& v : analytics.value(QStringLiteral("peakHours")).toArray())
        QCOMPARE(v[QStringLiteral("count")].toInt(), expected[size_t(v[QStringLiteral("hour")].toInt())]);

    // Each sale falls on the New York day before its UTC day.
    for (qsizetype i = 0; i < created.size(); ++i) {
        const QString day = created[i].toTimeZone(zone).date().toString(Qt::ISODate);
        QCOMPARE(day, created[i].date().addDays(-1).toString(Qt::ISODate));
        const QJsonObject report = api.get(QStringLiteral("/api/reports/financial?startDate=%1&endDate=%1").arg(day), me.token).object();
        const QJsonObject summary = report.value(QStringLiteral("summary")).toObject();
        QCOMPARE(summary.value(QStringLiteral("invoiceCount")).toInt(), 1);
        QCOMPARE(summary.value(QStringLiteral("salesTotal")).toDouble(), 100.0 * double(i + 1));
    }
}

QTEST_GUILESS_MAIN(FiguresTimeZoneTest)
#include "tst_figures_time_zone.moc"
