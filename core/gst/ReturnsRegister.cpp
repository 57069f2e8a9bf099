// The period's sales register: one row per sale or note with its tax by head, from the engine.
#include "gst/Returns.h"
#include "gst/ReturnsBooks.h"

#include "csv/Csv.h"
#include "format/Format.h"
#include "gst/Gstin.h"
#include "gst/States.h"
#include "rules/DocumentKinds.h"

#include <algorithm>

namespace qv::gst::returns {

using namespace detail;

namespace {

// Reads a field one level down, as in invoice.status. A missing group acts as an empty object.
QString text(const QJsonObject& o, const char* group, const char* key)
{
    return toText(o.value(QLatin1String(group)).toObject().value(QLatin1String(key))).trimmed();
}

// The two notes are named here, before the lookup in the billing kinds that serves the other
// documents.
QString kindLabel(const QString& kind)
{
    if (kind == QLatin1String(kCreditNote))
        return QStringLiteral("Credit Note");
    if (kind == QLatin1String(kDebitNote))
        return QStringLiteral("Debit Note");
    return billing::documentKind(kind).label;
}

// The keys into a register row, matched by position with kHeadings. Add, drop or move a column in
// both arrays together, or the CSV headings will stand over the wrong figures.
const char* const kColumns[] = {"date", "number", "kind", "customer", "gstin", "placeOfSupply", "taxable", "cgst", "sgst", "igst", "tax", "total", "status"};
const char* const kHeadings[] = {"Date", "Number", "Kind", "Customer", "GSTIN", "Place of supply", "Taxable value", "CGST", "SGST/UTGST", "IGST",
                                 "Tax", "Total", "Status"};

} // namespace

QJsonArray salesRegister(const Books& books)
{
    // Keeps day and number beside the finished JSON so that sorting need not parse them back.
    struct Row {
        QDate day;
        QString number;
        QJsonObject json;
    };
    QList<Row> rows;
    for (const Document& doc : books.documents) {
        // The payload's own type wins; the stored kind only fills in when it is blank.
        QString kind = doc.payload.value(QLatin1String("documentType")).toString().trimmed();
        if (kind.isEmpty())
            kind = doc.storedKind.trimmed();
        const bool note = kind == QLatin1String(kCreditNote) || kind == QLatin1String(kDebitNote);
        // Notes are let through before saleSign is asked, so only other kinds can be dropped by
        // it.
        if (!note && billing::documentKind(kind).saleSign == 0)
            continue; // quotations
        const QString status = text(doc.payload, "invoice", "status");
        const bool cancelled = status.compare(QLatin1String("Cancelled"), Qt::CaseInsensitive) == 0;
        // A cancelled document keeps its row and number but shows zero amounts. A credit note with
        // 1,000.00 taxable shows -1,000.00, so the columns can be summed directly.
        const int sign = cancelled ? 0 : kind == QLatin1String(kCreditNote) ? -1 : 1;
        const DocumentFigures f = compute(doc.payload);
        const QString pos = f.head == Head::None ? QString() : f.placeOfSupply;
        // Under reverse charge the tax is added to payable for the total: payable 1,000.00 and tax
        // 180.00 give 1,180.00.
        rows << Row{doc.day, doc.number,
                    QJsonObject{{QStringLiteral("date"), doc.day.toString(Qt::ISODate)},
                                {QStringLiteral("number"), doc.number},
                                {QStringLiteral("documentType"), kind.isEmpty() ? QStringLiteral("invoice") : kind},
                                {QStringLiteral("kind"), kindLabel(kind)},
                                {QStringLiteral("customer"), text(doc.payload, "client", "name")},
                                {QStringLiteral("gstin"), cleanGstin(text(doc.payload, "client", "gstin"))},
                                {QStringLiteral("placeOfSupply"), stateLabel(pos)},
                                {QStringLiteral("taxable"), rupees(sign * f.taxable)},
                                {QStringLiteral("cgst"), rupees(sign * f.cgst)},
                                {QStringLiteral("sgst"), rupees(sign * f.sgst)},
                                {QStringLiteral("igst"), rupees(sign * f.igst)},
                                {QStringLiteral("tax"), rupees(sign * f.tax)},
                                {QStringLiteral("total"), rupees(sign * (f.payable + (f.reverseCharge ? f.tax : 0)))},
                                {QStringLiteral("status"), status}}};
    }
    // Numbers compare as text, so INV-10 comes before INV-9 on the same day. Full ties keep the
    // order of the books.
    std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.day != b.day ? a.day < b.day : a.number < b.number; });
    QJsonArray out;
    for (const Row& r : rows)
        out.append(r.json);
    return out;
}

// Takes the output of salesRegister and picks the cells by kColumns, which fixes their order.
// Fields outside that list, such as documentType, stay out of the CSV.
QByteArray salesRegisterCsv(const QJsonArray& rows)
{
    QStringList lines;
    QList<QJsonValue> heading;
    for (const char* h : kHeadings)
        heading << QLatin1String(h);
    lines << csv::csvRow(heading);
    for (const QJsonValue& v : rows) {
        QList<QJsonValue> cells;
        for (const char* c : kColumns)
            cells << v.toObject().value(QLatin1String(c));
        lines << csv::csvRow(cells);
    }
    return csv::csvFile(lines);
}

} // namespace qv::gst::returns
