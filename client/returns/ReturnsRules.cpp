/*
 * Derives period lists, table records, headings, file names and the contents of a zip pack from a
 * date, a return's JSON or a workbook sheet. Nothing here keeps state beyond two constant lookup
 * tables. Period choices pass through gst::returns::parsePeriod, so keys and labels come from one
 * parser. Sheet cells are keyed by column index, and the heading tests match the workbook's full
 * wording, so they have to see a heading before shortHeading changes it. packEntries takes names
 * from the same functions that callers can use for single files.
 */
#include "returns/ReturnsRules.h"

#include "gst/Returns.h"
#include "common/RecordTable.h"
#include "shell/ScreenRegistry.h"

#include <QHash>

#include <QJsonDocument>

namespace qv::returns {

namespace {

// The four-argument form of arg() fills all places in one pass, so a "%" inside a value is not
// taken for a placeholder. A key missing from the answer leaves its part empty but keeps the
// underscores.
QString nameOf(const QJsonObject& answer, const char* kind, const char* periodKey, const char* extension)
{
    return QStringLiteral("%1_%2_%3.%4")
        .arg(QLatin1String(kind), answer.value(QLatin1String("gstin")).toString(), answer.value(QLatin1String(periodKey)).toString(), QLatin1String(extension));
}

} // namespace

// Steps back a month at a time, across year ends: from 15 January 2025 with a count of 3 the keys
// asked for are 2025-01, 2024-12 and 2024-11. A period the parser rejects is skipped, so the list
// can be shorter than count.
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
    // Integer division drops the month to its quarter's first: May gives (5 - 1) / 3 * 3 + 1 = 4,
    // April. The loop turns that back into a quarter number, (4 - 1) / 3 + 1 = 2, hence "2025-Q2".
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
    // Screens without a document type are passed over, so an empty kind ends at "sales" instead of
    // matching one of them. The first match wins.
    for (const screens::Screen& s : screens::all())
        if (!s.documentType.isEmpty() && s.documentType == kind)
            return s.key;
    return QStringLiteral("sales");
}

// QJsonObject orders its keys as text, "c10" before "c2", so a reader has to look cells up by key
// and not by position. A row shorter than the headings gives a record without the last keys.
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

// Case-sensitive match on the workbook's wording: "Taxable Value" passes, but its short form
// "Taxable" does not.
bool isMoneyColumn(const QString& heading)
{
    return heading.contains(QLatin1String("Value")) || heading.contains(QLatin1String("Amount")) || heading.contains(QLatin1String("Supplies"));
}

bool isHiddenColumn(const QString& heading)
{
    static const QStringList hidden{QStringLiteral("E-Commerce GSTIN"), QStringLiteral("Applicable % of Tax Rate"), QStringLiteral("Receiver Name"),
                                    QStringLiteral("Cess Amount"),      QStringLiteral("Invoice Type"),            QStringLiteral("Note Supply Type"),
                                    QStringLiteral("Non-GST Supplies")};
    return hidden.contains(heading);
}

QString shortHeading(const QString& heading)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("GSTIN/UIN of Recipient"), QStringLiteral("GSTIN")},
        {QStringLiteral("Invoice Number"), QStringLiteral("Number")},
        {QStringLiteral("Invoice date"), QStringLiteral("Date")},
        {QStringLiteral("Invoice Value"), QStringLiteral("Value")},
        {QStringLiteral("Place Of Supply"), QStringLiteral("Place of supply")},
        {QStringLiteral("Reverse Charge"), QStringLiteral("RCM")},
        {QStringLiteral("Taxable Value"), QStringLiteral("Taxable")},
        {QStringLiteral("Note Number"), QStringLiteral("Number")},
        {QStringLiteral("Note Date"), QStringLiteral("Date")},
        {QStringLiteral("Note Type"), QStringLiteral("C/D")},
        {QStringLiteral("Note Value"), QStringLiteral("Value")},
        {QStringLiteral("UR Type"), QStringLiteral("Type")},
        {QStringLiteral("Total Quantity"), QStringLiteral("Qty")},
        {QStringLiteral("Total Value"), QStringLiteral("Value")},
        {QStringLiteral("Integrated Tax Amount"), QStringLiteral("IGST")},
        {QStringLiteral("Central Tax Amount"), QStringLiteral("CGST")},
        {QStringLiteral("State/UT Tax Amount"), QStringLiteral("SGST/UTGST")},
        {QStringLiteral("Nature of Document"), QStringLiteral("Document")},
        {QStringLiteral("Sr. No. From"), QStringLiteral("From")},
        {QStringLiteral("Sr. No. To"), QStringLiteral("To")},
        {QStringLiteral("Total Number"), QStringLiteral("Total")},
        {QStringLiteral("Nil Rated Supplies"), QStringLiteral("Nil rated")},
        {QStringLiteral("Exempted(other than nil rated/non GST supply)"), QStringLiteral("Exempted")},
    };
    // A heading without an entry comes back unchanged. Several headings share a short form, such
    // as "Invoice Number" and "Note Number", so the result cannot identify a column.
    return names.value(heading, heading);
}

int columnWidth(const QString&) { return TableColumn::kFitContent; }

QString workbookFileName(const QJsonObject& gstr1) { return nameOf(gstr1, "GSTR1", "fp", "xlsx"); }
QString gstr3bFileName(const QJsonObject& gstr3b) { return nameOf(gstr3b, "GSTR3B", "ret_period", "json"); }
QString packFileName(const QJsonObject& gstr1) { return nameOf(gstr1, "GST_Returns", "fp", "zip"); }

QList<zip::Entry> packEntries(const QJsonObject& gstr1, const QJsonObject& gstr3b, const QByteArray& workbook, const QByteArray& summaryPdf,
                              const QJsonArray& registerRows, const QString& periodKey)
{
    // The PDF is named by the return's own fp, the register by the caller's periodKey, so the two
    // names may spell the period differently.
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
    // A return without a "problems" array adds nothing, since toArray() then gives an empty one.
    QJsonArray out = gstr1.value(QLatin1String("problems")).toArray();
    for (const QJsonValue& v : gstr3b.value(QLatin1String("problems")).toArray())
        out.append(v);
    return out;
}

} // namespace qv::returns
