/*
 * Turns a finished GSTR-1 JSON into the sheets of a workbook, one builder per sheet, without going
 * back to the books. A builder walks its section of the JSON, appends rows and gathers totals for
 * the summary line on the way. Within a sheet the headers, rows, summary labels and summary values
 * are matched by position alone, so a column has to be added or moved in all four at once. Amounts
 * are rupees held as doubles, and the totals are rounded to paise only when they are written to
 * the summary.
 */
#include "gst/ReturnsSheets.h"

#include "gst/Returns.h"
#include "gst/States.h"

#include <QDate>
#include <QJsonArray>
#include <QSet>

#include <cmath>

namespace qv::gst::returns {

namespace {

using Row = QList<QJsonValue>;

// Gives an empty string for a missing key and also for a value that is not a JSON string, so
// numeric fields must go through number instead.
QString text(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toString(); }
QJsonArray array(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toArray(); }
// Gives 0 for a missing key, and also for a number that is stored as a string.
double number(const QJsonObject& o, const char* key) { return o.value(QLatin1String(key)).toDouble(); }

// The workbook writes dates as the tool shows them: 05-May-2025.
QString sheetDate(const QString& portalDate)
{
    // Spelled out here so that the month names stay English whatever the system's locale.
    static const char* const months[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun", "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    // The portal's form is day-month-year in digits: "05-05-2025" becomes "05-May-2025". Text that
    // doesn't parse, such as an empty shipping bill date, is passed through unchanged.
    const QDate d = QDate::fromString(portalDate, QStringLiteral("dd-MM-yyyy"));
    return d.isValid() ? QStringLiteral("%1-%2-%3").arg(d.day(), 2, 10, QLatin1Char('0')).arg(QLatin1String(months[d.month() - 1])).arg(d.year())
                       : portalDate;
}

// Falls back to the bare code when there is no label for it, so that an unknown place still shows
// in the sheet.
QString place(const QString& pos)
{
    const QString label = stateLabel(pos);
    return label.isEmpty() ? pos : label;
}

// Rounds to whole paise. Summing doubles leaves traces, such as 0.1 + 0.2 giving slightly more
// than 0.3, and this removes them from a total.
double money(double v) { return std::round(v * 100) / 100; }

// The rate lines of invoices and notes keep their figures one level down in itm_det. Export items
// don't, and expSheet reads them without this helper.
QJsonObject detailOf(const QJsonValue& item) { return item.toObject().value(QLatin1String("itm_det")).toObject(); }

// What a sheet's summary line counts: the documents and their value, and their items' taxable value and cess.
struct Totals {
    int documents = 0;
    double value = 0, taxable = 0, cess = 0;

    // Call once per document, outside the item loop. The document's value is repeated on each of
    // its rows, so adding it per row would count it more than once.
    void document(const QJsonObject& d)
    {
        ++documents;
        value += number(d, "val");
    }
    // Call once per rate line, since taxable value and cess are split over the items.
    void item(const QJsonObject& detail)
    {
        taxable += number(detail, "txval");
        cess += number(detail, "csamt");
    }
};

// One row per rate line of an invoice. An invoice of 2,230.00 with 1,000.00 at 5% and 1,000.00 at
// 18% gives two rows that both show 2,230.00, while the summary counts one invoice, 2,230.00 in
// value and 2,000.00 taxable.
Sheet b2bSheet(const QJsonObject& g1)
{
    Sheet s{QStringLiteral("b2b,sez,de"), QStringLiteral("Summary For B2B, SEZ, DE (4A, 4B, 6B, 6C)"), {}, {}, {}, {}};
    s.headers = {QStringLiteral("GSTIN/UIN of Recipient"), QStringLiteral("Receiver Name"), QStringLiteral("Invoice Number"),
                 QStringLiteral("Invoice date"), QStringLiteral("Invoice Value"), QStringLiteral("Place Of Supply"),
                 QStringLiteral("Reverse Charge"), QStringLiteral("Applicable % of Tax Rate"), QStringLiteral("Invoice Type"),
                 QStringLiteral("E-Commerce GSTIN"), QStringLiteral("Rate"), QStringLiteral("Taxable Value"), QStringLiteral("Cess Amount")};
    int recipients = 0;
    Totals t;
    for (const QJsonValue& p : array(g1, "b2b")) {
        // Counts the entries of the section, which equals the number of buyers as long as the
        // GSTR-1 groups a buyer's invoices under a single ctin.
        ++recipients;
        for (const QJsonValue& v : array(p.toObject(), "inv")) {
            const QJsonObject inv = v.toObject();
            t.document(inv);
            for (const QJsonValue& item : array(inv, "itms")) {
                const QJsonObject d = detailOf(item);
                t.item(d);
                // The empty strings hold the places of the receiver name, applicable percentage
                // and e-commerce columns. Without them the later cells would slide under the wrong
                // headings.
                s.rows << Row{text(p.toObject(), "ctin"), QString(), text(inv, "inum"), sheetDate(text(inv, "idt")), number(inv, "val"),
                              place(text(inv, "pos")), text(inv, "rchrg"), QString(), QStringLiteral("Regular B2B"), QString(),
                              number(d, "rt"), number(d, "txval"), number(d, "csamt")};
            }
        }
    }
    s.summaryLabels = {QStringLiteral("No. of Recipients"), {}, QStringLiteral("No. of Invoices"), {}, QStringLiteral("Total Invoice Value"), {}, {}, {}, {}, {}, {},
                       QStringLiteral("Total Taxable Value"), QStringLiteral("Total Cess")};
    // The empty values are padding too: a total has to sit at the same index as its label and as
    // the column it sums.
    s.summaryValues = {recipients, {}, t.documents, {}, money(t.value), {}, {}, {}, {}, {}, {}, money(t.taxable), money(t.cess)};
    return s;
}

// Same shape as b2bSheet, but the invoices are grouped by place of supply instead of by buyer, so
// there is no recipient count.
Sheet b2clSheet(const QJsonObject& g1)
{
    Sheet s{QStringLiteral("b2cl"), QStringLiteral("Summary For B2CL(5)"), {}, {}, {}, {}};
    s.headers = {QStringLiteral("Invoice Number"), QStringLiteral("Invoice date"), QStringLiteral("Invoice Value"), QStringLiteral("Place Of Supply"),
                 QStringLiteral("Applicable % of Tax Rate"), QStringLiteral("Rate"), QStringLiteral("Taxable Value"), QStringLiteral("Cess Amount"),
                 QStringLiteral("E-Commerce GSTIN")};
    Totals t;
    for (const QJsonValue& p : array(g1, "b2cl")) {
        for (const QJsonValue& v : array(p.toObject(), "inv")) {
            const QJsonObject inv = v.toObject();
            t.document(inv);
            for (const QJsonValue& item : array(inv, "itms")) {
                const QJsonObject d = detailOf(item);
                t.item(d);
                // The place comes from the group p and is repeated on its rows; the other cells
                // come from the invoice and the item.
                s.rows << Row{text(inv, "inum"), sheetDate(text(inv, "idt")), number(inv, "val"), place(text(p.toObject(), "pos")), QString(),
                              number(d, "rt"), number(d, "txval"), number(d, "csamt"), QString()};
            }
        }
    }
    s.summaryLabels = {QStringLiteral("No. of Invoices"), {}, QStringLiteral("Total Inv Value"), {}, {}, {}, QStringLiteral("Total Taxable Value"),
                       QStringLiteral("Total Cess"), {}};
    s.summaryValues = {t.documents, {}, money(t.value), {}, {}, {}, money(t.taxable), money(t.cess), {}};
    return s;
}

// The section holds totals per row, not single documents, so there is nothing to count and two
// plain sums replace Totals.
Sheet b2csSheet(const QJsonObject& g1)
{
    Sheet s{QStringLiteral("b2cs"), QStringLiteral("Summary For B2CS(7)"), {}, {}, {}, {}};
    s.headers = {QStringLiteral("Type"), QStringLiteral("Place Of Supply"), QStringLiteral("Applicable % of Tax Rate"), QStringLiteral("Rate"),
                 QStringLiteral("Taxable Value"), QStringLiteral("Cess Amount"), QStringLiteral("E-Commerce GSTIN")};
    double taxable = 0, cess = 0;
    for (const QJsonValue& v : array(g1, "b2cs")) {
        const QJsonObject r = v.toObject();
        taxable += number(r, "txval");
        cess += number(r, "csamt");
        s.rows << Row{text(r, "typ"), place(text(r, "pos")), QString(), number(r, "rt"), number(r, "txval"), number(r, "csamt"), QString()};
    }
    s.summaryLabels = {{}, {}, {}, {}, QStringLiteral("Total Taxable  Value"), QStringLiteral("Total Cess"), {}};
    s.summaryValues = {{}, {}, {}, {}, money(taxable), money(cess), {}};
    return s;
}

// One row per rate line of a note to a registered buyer. Amounts are shown and summed unsigned,
// with ntty in the Note Type column telling credit from debit: a credit note of 100.00 and a debit
// note of 40.00 make a total note value of 140.00. The GSTR-3B figures, in contrast, apply the
// sign.
Sheet cdnrSheet(const QJsonObject& g1)
{
    Sheet s{QStringLiteral("cdnr"), QStringLiteral("Summary For CDNR(9B)"), {}, {}, {}, {}};
    s.headers = {QStringLiteral("GSTIN/UIN of Recipient"), QStringLiteral("Receiver Name"), QStringLiteral("Note Number"), QStringLiteral("Note Date"),
                 QStringLiteral("Note Type"), QStringLiteral("Place Of Supply"), QStringLiteral("Reverse Charge"), QStringLiteral("Note Supply Type"),
                 QStringLiteral("Note Value"), QStringLiteral("Applicable % of Tax Rate"), QStringLiteral("Rate"), QStringLiteral("Taxable Value"),
                 QStringLiteral("Cess Amount")};
    int recipients = 0;
    Totals t;
    for (const QJsonValue& p : array(g1, "cdnr")) {
        ++recipients;
        for (const QJsonValue& v : array(p.toObject(), "nt")) {
            const QJsonObject nt = v.toObject();
            t.document(nt);
            for (const QJsonValue& item : array(nt, "itms")) {
                const QJsonObject d = detailOf(item);
                t.item(d);
                s.rows << Row{text(p.toObject(), "ctin"), QString(), text(nt, "nt_num"), sheetDate(text(nt, "nt_dt")), text(nt, "ntty"),
                              place(text(nt, "pos")), text(nt, "rchrg"), QStringLiteral("Regular B2B"), number(nt, "val"), QString(),
                              number(d, "rt"), number(d, "txval"), number(d, "csamt")};
            }
        }
    }
    s.summaryLabels = {QStringLiteral("No. of Recipients"), {}, QStringLiteral("No. of Notes"), {}, {}, {}, {}, {}, QStringLiteral("Total Note Value"), {}, {},
                       QStringLiteral("Total Taxable Value"), QStringLiteral("Total Cess")};
    // The note value stands in the ninth column here, not the fifth as on the invoice sheet, so
    // the padding differs from b2bSheet and can't be copied over.
    s.summaryValues = {recipients, {}, t.documents, {}, {}, {}, {}, {}, money(t.value), {}, {}, money(t.taxable), money(t.cess)};
    return s;
}

// The notes lie flat in the array with no buyer above them, so type and place are read from the
// note itself and recipients aren't counted. Amounts are unsigned, as in cdnrSheet.
Sheet cdnurSheet(const QJsonObject& g1)
{
    Sheet s{QStringLiteral("cdnur"), QStringLiteral("Summary For CDNUR(9B)"), {}, {}, {}, {}};
    s.headers = {QStringLiteral("UR Type"), QStringLiteral("Note Number"), QStringLiteral("Note Date"), QStringLiteral("Note Type"),
                 QStringLiteral("Place Of Supply"), QStringLiteral("Note Value"), QStringLiteral("Applicable % of Tax Rate"), QStringLiteral("Rate"),
                 QStringLiteral("Taxable Value"), QStringLiteral("Cess Amount")};
    Totals t;
    for (const QJsonValue& v : array(g1, "cdnur")) {
        const QJsonObject nt = v.toObject();
        t.document(nt);
        for (const QJsonValue& item : array(nt, "itms")) {
            const QJsonObject d = detailOf(item);
            t.item(d);
            s.rows << Row{text(nt, "typ"), text(nt, "nt_num"), sheetDate(text(nt, "nt_dt")), text(nt, "ntty"), place(text(nt, "pos")),
                          number(nt, "val"), QString(), number(d, "rt"), number(d, "txval"), number(d, "csamt")};
        }
    }
    s.summaryLabels = {{}, QStringLiteral("No. of Notes/Vouchers"), {}, {}, {}, QStringLiteral("Total Note Value"), {}, {},
                       QStringLiteral("Total Taxable Value"), QStringLiteral("Total Cess")};
    s.summaryValues = {{}, t.documents, {}, {}, {}, money(t.value), {}, {}, money(t.taxable), money(t.cess)};
    return s;
}

// Invoices are grouped by export type, which is read from the group and repeated on its rows.
Sheet expSheet(const QJsonObject& g1)
{
    Sheet s{QStringLiteral("exp"), QStringLiteral("Summary For EXP(6)"), {}, {}, {}, {}};
    s.headers = {QStringLiteral("Export Type"), QStringLiteral("Invoice Number"), QStringLiteral("Invoice date"), QStringLiteral("Invoice Value"),
                 QStringLiteral("Port Code"), QStringLiteral("Shipping Bill Number"), QStringLiteral("Shipping Bill Date"), QStringLiteral("Rate"),
                 QStringLiteral("Taxable Value"), QStringLiteral("Cess Amount")};
    int bills = 0;
    Totals t;
    for (const QJsonValue& type : array(g1, "exp")) {
        for (const QJsonValue& v : array(type.toObject(), "inv")) {
            const QJsonObject inv = v.toObject();
            t.document(inv);
            // Adds one for each invoice that carries a shipping bill number; exports without one
            // still get their rows, with those cells blank.
            bills += text(inv, "sbnum").isEmpty() ? 0 : 1;
            for (const QJsonValue& item : array(inv, "itms")) {
                // The item is itself the detail object. Going through detailOf would find no
                // itm_det and turn the rate and amounts into zeros.
                const QJsonObject d = item.toObject();
                t.item(d);
                s.rows << Row{text(type.toObject(), "exp_typ"), text(inv, "inum"), sheetDate(text(inv, "idt")), number(inv, "val"), text(inv, "sbpcode"),
                              text(inv, "sbnum"), sheetDate(text(inv, "sbdt")), number(d, "rt"), number(d, "txval"), number(d, "csamt")};
            }
        }
    }
    s.summaryLabels = {{}, QStringLiteral("No. of Invoices"), {}, QStringLiteral("Total Invoice Value"), {}, QStringLiteral("No. of Shipping Bill"), {}, {},
                       QStringLiteral("Total Taxable Value"), QStringLiteral("Total Cess")};
    s.summaryValues = {{}, t.documents, {}, money(t.value), {}, bills, {}, {}, money(t.taxable), money(t.cess)};
    return s;
}

// Unlike the other sheets it has a fixed set of four rows in a fixed order, taken from kinds and
// not from the JSON.
Sheet exempSheet(const QJsonObject& g1)
{
    Sheet s{QStringLiteral("exemp"), QStringLiteral("Summary For Nil rated, exempted and non GST outward supplies (8)"), {}, {}, {}, {}};
    s.headers = {QStringLiteral("Description"), QStringLiteral("Nil Rated Supplies"), QStringLiteral("Exempted(other than nil rated/non GST supply)"),
                 QStringLiteral("Non-GST Supplies")};
    const std::pair<const char*, const char*> kinds[] = {
        {"INTRB2B", "Inter-State supplies to registered persons"},
        {"INTRAB2B", "Intra-State supplies to registered persons"},
        {"INTRB2C", "Inter-State supplies to unregistered persons"},
        {"INTRAB2C", "Intra-State supplies to unregistered persons"},
    };
    const QJsonArray rows = g1.value(QLatin1String("nil")).toObject().value(QLatin1String("inv")).toArray();
    double nil = 0;
    for (const auto& [type, label] : kinds) {
        // Starts empty, so a supply type missing from the JSON still gets its row, with zeros. At
        // most one entry per sply_ty is expected, since a later match replaces an earlier one.
        QJsonObject found;
        for (const QJsonValue& v : rows)
            if (text(v.toObject(), "sply_ty") == QLatin1String(type))
                found = v.toObject();
        nil += number(found, "nil_amt");
        s.rows << Row{QLatin1String(label), number(found, "nil_amt"), number(found, "expt_amt"), number(found, "ngsup_amt")};
    }
    s.summaryLabels = {{}, QStringLiteral("Total Nil Rated Supplies"), QStringLiteral("Total Exempted Supplies"), QStringLiteral("Total Non-GST Supplies")};
    s.summaryValues = {{}, money(nil), 0, 0};
    return s;
}

// Serves two sheets with the same columns: key picks the table inside the hsn section and name
// becomes the sheet's name.
Sheet hsnSheet(const QJsonObject& g1, const char* key, const char* name)
{
    Sheet s{QLatin1String(name), QStringLiteral("Summary For HSN(12)"), {}, {}, {}, {}};
    s.headers = {QStringLiteral("HSN"), QStringLiteral("Description"), QStringLiteral("UQC"), QStringLiteral("Total Quantity"),
                 QStringLiteral("Total Value"), QStringLiteral("Rate"), QStringLiteral("Taxable Value"), QStringLiteral("Integrated Tax Amount"),
                 QStringLiteral("Central Tax Amount"), QStringLiteral("State/UT Tax Amount"), QStringLiteral("Cess Amount")};
    // A set, because a code can have several rows, for example one per rate. Code 8471 at 12% and
    // at 18% counts as one HSN.
    QSet<QString> codes;
    double total = 0, taxable = 0, igst = 0, cgst = 0, sgst = 0, cess = 0;
    for (const QJsonValue& v : g1.value(QLatin1String("hsn")).toObject().value(QLatin1String(key)).toArray()) {
        const QJsonObject r = v.toObject();
        codes.insert(text(r, "hsn_sc"));
        // The total value is worked out here as taxable value plus the four taxes: 1,000.00 with
        // 90.00 central and 90.00 State tax gives 1,180.00. It is rounded before it joins the
        // total, so the total agrees with the rows as shown.
        const double value = money(number(r, "txval") + number(r, "iamt") + number(r, "camt") + number(r, "samt") + number(r, "csamt"));
        total += value;
        taxable += number(r, "txval");
        igst += number(r, "iamt");
        cgst += number(r, "camt");
        sgst += number(r, "samt");
        cess += number(r, "csamt");
        s.rows << Row{text(r, "hsn_sc"), text(r, "desc"), uqcLabel(text(r, "uqc")), number(r, "qty"), value, number(r, "rt"), number(r, "txval"),
                      number(r, "iamt"), number(r, "camt"), number(r, "samt"), number(r, "csamt")};
    }
    s.summaryLabels = {QStringLiteral("No. of HSN"), {}, {}, {}, QStringLiteral("Total Value"), {}, QStringLiteral("Total Taxable Value"),
                       QStringLiteral("Total Integrated Tax"), QStringLiteral("Total Central Tax"), QStringLiteral("Total State/UT Tax"),
                       QStringLiteral("Total Cess")};
    s.summaryValues = {qsizetype(codes.size()), {}, {}, {}, money(total), {}, money(taxable), money(igst), money(cgst), money(sgst), money(cess)};
    return s;
}

// One row per number range, with the document's nature read from the group above it. The counts
// are whole numbers, so they are summed as int and need no rounding.
Sheet docsSheet(const QJsonObject& g1)
{
    Sheet s{QStringLiteral("docs"), QStringLiteral("Summary of documents issued during the tax period (13)"), {}, {}, {}, {}};
    s.headers = {QStringLiteral("Nature of Document"), QStringLiteral("Sr. No. From"), QStringLiteral("Sr. No. To"), QStringLiteral("Total Number"),
                 QStringLiteral("Cancelled")};
    int total = 0, cancelled = 0;
    for (const QJsonValue& d : g1.value(QLatin1String("doc_issue")).toObject().value(QLatin1String("doc_det")).toArray()) {
        for (const QJsonValue& v : array(d.toObject(), "docs")) {
            const QJsonObject r = v.toObject();
            total += r.value(QLatin1String("totnum")).toInt();
            cancelled += r.value(QLatin1String("cancel")).toInt();
            s.rows << Row{text(d.toObject(), "doc_typ"), text(r, "from"), text(r, "to"), r.value(QLatin1String("totnum")).toInt(),
                          r.value(QLatin1String("cancel")).toInt()};
        }
    }
    s.summaryLabels = {{}, {}, {}, QStringLiteral("Total Number"), QStringLiteral("Total Cancelled")};
    s.summaryValues = {{}, {}, {}, total, cancelled};
    return s;
}

} // namespace

// The order here is the order of the sheets. A section that is absent from the JSON still yields
// its sheet, with headers and zero totals, so the list has the same ten sheets for any period.
QList<Sheet> gstr1Sheets(const QJsonObject& g1)
{
    return {b2bSheet(g1),
            b2clSheet(g1),
            b2csSheet(g1),
            cdnrSheet(g1),
            cdnurSheet(g1),
            expSheet(g1),
            exempSheet(g1),
            hsnSheet(g1, "hsn_b2b", "hsn(b2b)"),
            hsnSheet(g1, "hsn_b2c", "hsn(b2c)"),
            docsSheet(g1)};
}

} // namespace qv::gst::returns
