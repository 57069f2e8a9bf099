#include "returns/ReturnsRules.h"

#include "gst/Returns.h"
#include "shell/ScreenRegistry.h"

#include <QJsonDocument>

namespace qv::returns {

namespace {

QString nameOf(const QJsonObject& answer, const char* kind, const char* periodKey, const char* extension)
{
    return QStringLiteral("%1_%2_%3.%4")
        .arg(QLatin1String(kind), answer.value(QLatin1String("gstin")).toString(), answer.value(QLatin1String(periodKey)).toString(), QLatin1String(extension));
}

} // namespace

QList<PeriodChoice> monthChoices(const QDate& today, int count)
{
    QList<PeriodChoice> out;
    const QDate first(today.year(), today.month(), 1);
    for (int i = 0; i < count; ++i) {
        const auto p = gst::returns::parsePeriod(first.addMonths(-i).toString(QStringLiteral("yyyy-MM")));
        if (p)
            out << PeriodChoice{p->key(), p->label()};
    }
    return out;
}

QList<PeriodChoice> quarterChoices(const QDate& today, int count)
{
    QList<PeriodChoice> out;
    const QDate first(today.year(), (today.month() - 1) / 3 * 3 + 1, 1);
    for (int i = 0; i < count; ++i) {
        const QDate q = first.addMonths(-3 * i);
        const auto p = gst::returns::parsePeriod(QStringLiteral("%1-Q%2").arg(q.year()).arg((q.month() - 1) / 3 + 1));
        if (p)
            out << PeriodChoice{p->key(), p->label()};
    }
    return out;
}

QString registerScreenFor(const QString& kind)
{
    for (const screens::Screen& s : screens::all())
        if (!s.documentType.isEmpty() && s.documentType == kind)
            return s.key;
    return QStringLiteral("sales");
}

QJsonArray sheetRecords(const gst::returns::Sheet& sheet)
{
    QJsonArray out;
    for (const QList<QJsonValue>& row : sheet.rows) {
        QJsonObject record;
        for (int c = 0; c < row.size(); ++c)
            record.insert(QStringLiteral("c%1").arg(c), row[c]);
        out.append(record);
    }
    return out;
}

bool isMoneyColumn(const QString& heading)
{
    return heading.contains(QLatin1String("Value")) || heading.contains(QLatin1String("Amount")) || heading.contains(QLatin1String("Supplies"));
}

QString workbookFileName(const QJsonObject& gstr1) { return nameOf(gstr1, "GSTR1", "fp", "xlsx"); }
QString gstr3bFileName(const QJsonObject& gstr3b) { return nameOf(gstr3b, "GSTR3B", "ret_period", "json"); }
QString packFileName(const QJsonObject& gstr1) { return nameOf(gstr1, "GST_Returns", "fp", "zip"); }

QList<zip::Entry> packEntries(const QJsonObject& gstr1, const QJsonObject& gstr3b, const QByteArray& workbook, const QByteArray& summaryPdf,
                              const QJsonArray& registerRows, const QString& periodKey)
{
    const QString fp = gstr1.value(QLatin1String("fp")).toString();
    return {
        {gst::returns::gstr1FileName(gstr1), QJsonDocument(gst::returns::portalFile(gstr1)).toJson(QJsonDocument::Compact)},
        {gstr3bFileName(gstr3b), QJsonDocument(gst::returns::portalFile(gstr3b)).toJson(QJsonDocument::Compact)},
        {workbookFileName(gstr1), workbook},
        {QStringLiteral("GST_Returns_Summary_%1.pdf").arg(fp), summaryPdf},
        {QStringLiteral("Sales_Register_%1.csv").arg(periodKey), gst::returns::salesRegisterCsv(registerRows)},
    };
}

QJsonArray allProblems(const QJsonObject& gstr1, const QJsonObject& gstr3b)
{
    QJsonArray out = gstr1.value(QLatin1String("problems")).toArray();
    for (const QJsonValue& v : gstr3b.value(QLatin1String("problems")).toArray())
        out.append(v);
    return out;
}

} // namespace qv::returns
