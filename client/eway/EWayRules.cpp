/*
 * Turns billing records into e-way bill rows and holds the rules that work on them, without
 * widgets or changing state. ewayRow flattens a record, and the list functions then filter, count,
 * sum and search rows by the names it sets. formForRow, goods, issues and the address functions
 * prepare and check what the form shows for one row. Two statuses run side by side: "status" is
 * that of the e-way bill, "documentStatus" that of the invoice in the register. The last functions
 * put the GSP settings into words.
 */
#include "eway/EWayRules.h"

#include "billing/RegisterRows.h"
#include "common/Pill.h"
#include "format/Format.h"

#include "gst/Engine.h"

#include <QDate>
#include <QDateTime>
#include <QHash>

namespace qv::eway {

namespace {

QString text(const QJsonObject& o, const char* field) { return toText(o.value(QLatin1String(field))); }
QJsonObject group(const QJsonObject& o, const char* name) { return o.value(QLatin1String(name)).toObject(); }
// Text made only of spaces counts as missing, but a kept value is returned untrimmed. So "  "
// gives b, while " X " comes back with its spaces.
QString either(const QString& a, const QString& b) { return a.trimmed().isEmpty() ? b : a; }

// An empty or blank search matches everything. The fields are joined with spaces before the
// comparison, so a search may run across two neighbours: "7 ret" finds a row with the fields
// "INV-7" and "Retail". The order of the fields therefore affects what matches.
bool contains(const QStringList& parts, const QString& search)
{
    const QString needle = search.trimmed().toLower();
    return needle.isEmpty() || parts.join(QLatin1Char(' ')).toLower().contains(needle);
}

} // namespace

// "not-created" needs its own case, as the general rule would leave the hyphen: "generated"
// becomes "Generated", but this one would become "Not-created". An empty filter gives an empty
// caption.
QString filterCaption(const QString& filter)
{
    if (filter == QLatin1String("not-created"))
        return QStringLiteral("Not Created");
    if (filter == QLatin1String("all"))
        return QStringLiteral("All");
    return filter.left(1).toUpper() + filter.mid(1);
}

// Gathers fields from three places: the record itself, the "ewayBill" object in its payload, and
// the register row for customer, phone and date. The defaults set here ("not-created", mode "1",
// supply "O") are relied on later, since formForRow copies these fields without checking them. The
// whole payload travels along for the form and the rules on goods and addresses.
QJsonObject ewayRow(const QJsonObject& record, const QString& business)
{
    const QJsonObject payload = group(record, "payload");
    const QJsonObject eway = group(payload, "ewayBill");
    const QString number = text(record, "invoiceNumber");
    const QJsonObject reg = registers::registerRow(record, business);
    QJsonObject row{
        {QStringLiteral("id"), number},
        {QStringLiteral("invoiceNumber"), number},
        {QStringLiteral("payload"), payload},
        {QStringLiteral("ewayNumber"), text(eway, "number")},
        {QStringLiteral("amount"), toNumber(record.value(QLatin1String("total")))},
        {QStringLiteral("status"), either(text(eway, "status"), QStringLiteral("not-created"))},
        {QStringLiteral("documentStatus"), registers::rowStatus(record)},
        {QStringLiteral("customer"), reg.value(QLatin1String("customer"))},
        {QStringLiteral("phone"), reg.value(QLatin1String("phone"))},
        {QStringLiteral("business"), business},
        {QStringLiteral("date"), registers::rowDate(reg)},
        {QStringLiteral("createdAt"), record.value(QLatin1String("createdAt"))},
        {QStringLiteral("updatedAt"), record.value(QLatin1String("updatedAt"))},
        {QStringLiteral("vehicleNumber"), text(eway, "vehicleNumber")},
        {QStringLiteral("transporterName"), text(eway, "transporterName")},
        {QStringLiteral("validUntil"), text(eway, "validUntil")},
        {QStringLiteral("generatedAt"), text(eway, "generatedAt")},
        {QStringLiteral("distanceKm"), eway.contains(QLatin1String("distanceKm")) ? eway.value(QLatin1String("distanceKm")) : QJsonValue(QString())},
        {QStringLiteral("transportMode"), either(text(eway, "transportMode"), QStringLiteral("1"))},
        {QStringLiteral("supplyType"), either(text(eway, "supplyType"), QStringLiteral("O"))},
    };
    return row;
}

// A merge of two sorted lists, which relies on both being in order already and does not sort.
// Invoices made at 10:00 and 08:00 and a barcode bill made at 09:00 come out as 10:00, 09:00,
// 08:00. On equal times the invoice goes first.
QJsonArray mergeLists(const QJsonArray& invoices, const QJsonArray& barcodeBills)
{
    // Each list is newest first by creation; ISO times in UTC compare as texts.
    QJsonArray out;
    qsizetype a = 0, b = 0;
    while (a < invoices.size() || b < barcodeBills.size()) {
        // The tests on the sizes come first so that the times are compared only while both lists
        // still have an entry; after that the rest of the longer one is copied.
        const bool takeA = b >= barcodeBills.size()
            || (a < invoices.size()
                && text(invoices.at(a).toObject(), "createdAt") >= text(barcodeBills.at(b).toObject(), "createdAt"));
        out.append(takeA ? invoices.at(a++) : barcodeBills.at(b++));
    }
    return out;
}

// Looks at the invoice's own status. A row can be cancelled here while its e-way bill still says
// "generated", and the other way round.
bool documentCancelled(const QJsonObject& row) { return text(row, "documentStatus") == QLatin1String("cancelled"); }

// Whether a row is under `filter`: a bill cancelled in the register waits for no e-way bill.
static bool underFilter(const QJsonObject& row, const QString& filter)
{
    if (filter == QLatin1String("all"))
        return true;
    if (filter == QLatin1String("not-created") && documentCancelled(row))
        return false;
    // A cancelled document still shows under its e-way status, for instance "generated", and under
    // "all"; it is kept out of "not-created" alone.
    return text(row, "status") == filter;
}

// Replaces the first hyphen only, which is enough for "not-created". A status with two hyphens
// would keep the second.
QString statusText(const QString& status)
{
    QString out = status;
    const qsizetype hyphen = out.indexOf(QLatin1Char('-'));
    if (hyphen >= 0)
        out[hyphen] = QLatin1Char(' ');
    return out;
}

// A status not named here gets the neutral tone, so a new one still shows without a change to this
// function.
int statusTone(const QString& status)
{
    if (status == QLatin1String("generated") || status == QLatin1String("submitted"))
        return int(Pill::Tone::Success);
    if (status == QLatin1String("expired") || status == QLatin1String("cancelled"))
        return int(Pill::Tone::Danger);
    if (status == QLatin1String("not-created"))
        return int(Pill::Tone::Warning);
    return int(Pill::Tone::Neutral);
}

// The code must be written exactly as the number: "2" gives Rail, while "02" parses as 2 but
// differs from "2" and is returned unchanged. An empty code counts as Road, in line with the
// default mode "1" in ewayRow. The range test also guards the table index.
QString transportModeName(const QString& code)
{
    static const char* names[] = {"Road", "Rail", "Air", "Ship"};
    const int n = code.toInt();
    if (n >= 1 && n <= 4 && code == QString::number(n))
        return QLatin1String(names[n - 1]);
    return code.isEmpty() ? QStringLiteral("Road") : code;
}

// Returns positions in `rows`, not the rows themselves. They hold only as long as the array is
// unchanged and must be used with the same array, as in sumAmounts.
QList<int> filterRows(const QJsonArray& rows, const QString& filter, const QString& search)
{
    QList<int> out;
    for (int i = 0; i < rows.size(); ++i) {
        const QJsonObject r = rows.at(i).toObject();
        if (!underFilter(r, filter))
            continue;
        if (contains({text(r, "invoiceNumber"), text(r, "ewayNumber"), text(r, "customer"), text(r, "phone"), text(r, "vehicleNumber"),
                      text(r, "transporterName")},
                     search))
            out << i;
    }
    return out;
}

// Shares underFilter with filterRows, so a count equals the length of that filter's list when the
// search is blank. This also makes "all" a valid argument, which counts every row.
int countStatus(const QJsonArray& rows, const QString& status)
{
    int n = 0;
    for (const QJsonValue& v : rows)
        n += underFilter(v.toObject(), status);
    return n;
}

// Cancelled documents may be listed but add nothing: shown rows of 500 and 300, the second
// cancelled, give 500. `shown` must hold positions in this same array.
double sumAmounts(const QJsonArray& rows, const QList<int>& shown)
{
    double sum = 0;
    for (int i : shown) {
        const QJsonObject row = rows.at(i).toObject();
        if (!documentCancelled(row))
            sum += toNumber(row.value(QLatin1String("amount")));
    }
    return sum;
}

// Lists what an e-way bill can still be made for. Excluded are rows already generated, rows whose
// e-way bill was cancelled and rows whose document was cancelled; others, such as "expired", stay
// in. Unlike filterRows, the search here covers the amount and status but not the e-way number,
// vehicle or transporter.
QList<int> eligibleRows(const QJsonArray& rows, const QString& search)
{
    QList<int> out;
    for (int i = 0; i < rows.size(); ++i) {
        const QJsonObject r = rows.at(i).toObject();
        const QString status = text(r, "status");
        if (status == QLatin1String("generated") || status == QLatin1String("cancelled") || documentCancelled(r))
            continue;
        if (contains({text(r, "invoiceNumber"), text(r, "customer"), text(r, "phone"), text(r, "amount"), status}, search))
            out << i;
    }
    return out;
}

// Compares the whole number, case included, and returns the first match, or -1 when there is none;
// callers must test for that before using it as an index.
int indexOfInvoice(const QJsonArray& rows, const QString& number)
{
    for (int i = 0; i < rows.size(); ++i) {
        if (text(rows.at(i).toObject(), "invoiceNumber") == number)
            return i;
    }
    return -1;
}

// Names every field that the form's values() returns, so the two sets of keys must stay alike. The
// transaction type given here does not survive formForRow, which puts in either the saved one or
// one worked out from the addresses.
QJsonObject defaultForm(const QString& today)
{
    return QJsonObject{
        {QStringLiteral("transporterId"), QString()},      {QStringLiteral("transporterName"), QString()},
        {QStringLiteral("vehicleNumber"), QString()},      {QStringLiteral("distanceKm"), QString()},
        {QStringLiteral("supplyType"), QStringLiteral("O")}, {QStringLiteral("subSupplyType"), QStringLiteral("Supply")},
        {QStringLiteral("transactionType"), QStringLiteral("Combination of 2 and 3")},
        {QStringLiteral("transportMode"), QStringLiteral("1")}, {QStringLiteral("vehicleType"), QStringLiteral("Regular")},
        {QStringLiteral("transporterDocNo"), QString()},   {QStringLiteral("transporterDocDate"), today},
        {QStringLiteral("dispatchFrom"), QString()},       {QStringLiteral("shippingTo"), QString()},
    };
}

// Layers the form's values: defaults first, then the row, then what was saved with the e-way bill,
// then addresses and transaction type. Expects a row made by ewayRow.
QJsonObject formForRow(const QJsonObject& row, const QString& today)
{
    const QJsonObject payload = group(row, "payload");
    const QJsonObject eway = group(payload, "ewayBill");
    QJsonObject form = defaultForm(today);
    form.insert(QStringLiteral("transporterId"), text(eway, "transporterId"));
    // Copied as they are, because ewayRow has already filled in their defaults. Inserting an
    // undefined value removes the key, so a row lacking one of these fields would lose the default
    // as well.
    for (const char* field : {"transporterName", "vehicleNumber", "distanceKm", "supplyType", "transportMode"})
        form.insert(QLatin1String(field), row.value(QLatin1String(field)));
    // Here an empty saved value must not replace a default: without a saved transport document
    // date, for example, the form keeps today's.
    for (const char* field : {"subSupplyType", "transactionType", "vehicleType", "transporterDocNo", "transporterDocDate"}) {
        if (!text(eway, field).isEmpty())
            form.insert(QLatin1String(field), text(eway, field));
    }
    const QString companyAddress = text(group(payload, "company"), "address");
    const QString billTo = text(group(payload, "client"), "address");
    // A saved choice wins over the address in the document. With neither, the result stays blank
    // and issues() reports it.
    const QString dispatch = either(text(eway, "dispatchFrom"), companyAddress);
    // Falls back in two steps: the saved choice, then the client's shipping address, then the
    // billing address.
    const QString shipTo = either(text(eway, "shippingTo"), either(text(group(payload, "client"), "shippingAddress"), billTo));
    form.insert(QStringLiteral("dispatchFrom"), dispatch);
    form.insert(QStringLiteral("shippingTo"), shipTo);
    // Without a saved choice the transaction type follows the addresses: goods going from the seller's
    // address to the buyer's are a regular supply.
    if (text(eway, "transactionType").isEmpty()) {
        // Compared after simplified(), so a line break or double space between the same words does
        // not count as another place. Differences in case or punctuation still do.
        const bool shipsElsewhere = shipTo.simplified() != billTo.simplified();
        const bool dispatchedElsewhere = dispatch.simplified() != companyAddress.simplified();
        // With the seller at A and the buyer billed at B, goods going from A to C give "Bill To -
        // Ship To", from D to B "Bill From - Dispatch From", from D to C the combination, and from
        // A to B "Regular". The texts must equal the form's choices.
        form.insert(QStringLiteral("transactionType"), shipsElsewhere && dispatchedElsewhere ? QStringLiteral("Combination of 2 and 3")
                                                       : shipsElsewhere                        ? QStringLiteral("Bill To - Ship To")
                                                       : dispatchedElsewhere                   ? QStringLiteral("Bill From - Dispatch From")
                                                                                               : QStringLiteral("Regular"));
    }
    return form;
}

// Always gives something to show, down to a fixed caption. formForRow looks at the "address" field
// alone, so a fallback from here is offered in the list without being selected.
QString companyAddressText(const QJsonObject& payload)
{
    const QJsonObject company = group(payload, "company");
    return either(text(company, "address"), either(text(company, "billingAddress"), QStringLiteral("Company address")));
}

// Prefers the billing address, whereas formForRow prefers the shipping address. When the two
// differ, this one is the offered entry and the form's choose() adds the shipping address as
// another.
QString clientAddressText(const QJsonObject& payload, const QString& customer)
{
    const QJsonObject client = group(payload, "client");
    return either(text(client, "address"), either(text(client, "shippingAddress"), either(customer, QStringLiteral("Customer address"))));
}

// Takes the issue date, or the creation time when there is none. Text that cannot be read as a
// date is returned as stored, so the user still sees it.
QString documentDate(const QJsonObject& row)
{
    const QString stored = either(text(group(group(row, "payload"), "invoice"), "issueDate"), text(row, "createdAt"));
    QDate d = QDate::fromString(stored.left(10), Qt::ISODate);
    // More than ten characters means that a time is included, and the day must then be the local
    // one: 20:00 UTC on the 31st is already the 1st where clocks are 5:30 ahead. A bare date skips
    // this, as it has no time zone to convert from.
    if (stored.size() > 10) {
        const QDateTime t = QDateTime::fromString(stored, Qt::ISODateWithMs);
        d = t.isValid() ? t.toLocalTime().date() : QDate();
    }
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : stored;
}

// An empty list means ready. The check needs both arguments: goods come from the stored payload,
// addresses and transport from the form as it stands.
QStringList issues(const QJsonObject& payload, const QJsonObject& form)
{
    QStringList out;
    for (const QJsonValue& g : goods(payload)) {
        if (text(g.toObject(), "hsnSac").isEmpty()) {
            out << QStringLiteral("HSN Code is missing for few items.");
            // One message covers all lines, so the search stops at the first line without a code.
            break;
        }
    }
    if (text(form, "dispatchFrom").isEmpty())
        out << QStringLiteral("\"Dispatch From\" address is missing.");
    // Either field alone is enough; the message appears only when both are empty.
    if (text(form, "transporterId").isEmpty() && text(form, "vehicleNumber").isEmpty())
        out << QStringLiteral("Either of Transporter Id or Vehicle Number is required.");
    return out;
}

// Cleans the payload's items for display and for the HSN check. A line with neither name nor
// description is dropped, so an unused line at the end of an invoice raises no missing-code issue.
// Positions in the result can therefore differ from those in "items".
QJsonArray goods(const QJsonObject& payload)
{
    QJsonArray out;
    for (const QJsonValue& v : payload.value(QLatin1String("items")).toArray()) {
        const QJsonObject item = v.toObject();
        const QString name = text(item, "productName").trimmed();
        const QString description = text(item, "description").trimmed();
        if (name.isEmpty() && description.isEmpty())
            continue;
        const double quantity = toNumber(item.value(QLatin1String("quantity")));
        const double rate = toNumber(item.value(QLatin1String("rate")));
        // A missing name is replaced by the description and a missing unit by NOS, but a missing
        // code stays empty because issues() looks for exactly that. The amount is plain quantity
        // times rate: 3 at 120.50 gives 361.50, with no discount or tax applied.
        out.append(QJsonObject{
            {QStringLiteral("productName"), either(name, either(description, QStringLiteral("Item")))},
            {QStringLiteral("description"), description},
            {QStringLiteral("hsnSac"), text(item, "hsnSac").trimmed()},
            {QStringLiteral("unit"), either(text(item, "unit").trimmed(), QStringLiteral("NOS"))},
            {QStringLiteral("quantity"), quantity},
            {QStringLiteral("rate"), rate},
            {QStringLiteral("amount"), quantity * rate},
        });
    }
    return out;
}

// The engine's figure is in hundredths, so 123450 becomes 1234.50. Dividing by 100.0 keeps the
// fraction even if the figure is an integer.
double taxableValue(const QJsonObject& payload)
{
    return gst::compute(payload).taxable / 100.0;
}

// Decided by the payment status in the payload, compared without regard to case or outer spaces:
// "Paid" gives 0. Any other status, or none, gives the row's full amount.
double amountPending(const QJsonObject& row)
{
    const QString status = text(group(group(row, "payload"), "invoice"), "status").trimmed().toLower();
    return status == QLatin1String("paid") ? 0.0 : toNumber(row.value(QLatin1String("amount")));
}

// An unknown key is shown as it is, so a new provider still appears in messages before it has a
// caption here.
QString providerName(const QString& key)
{
    if (key == QLatin1String("cleartax"))
        return QStringLiteral("ClearTax");
    if (key == QLatin1String("vayana"))
        return QStringLiteral("Vayana");
    if (key == QLatin1String("custom"))
        return QStringLiteral("Custom GSP");
    return key;
}

// The table is built once, on the first call. A setting without an entry is returned under its own
// name, so it still shows up in the list of what is missing.
QString missingSettingText(const QString& name)
{
    static const QHash<QString, QString> words{
        {QStringLiteral("provider"), QStringLiteral("provider")},         {QStringLiteral("baseUrl"), QStringLiteral("GSP base URL")},
        {QStringLiteral("generatePath"), QStringLiteral("generate path")}, {QStringLiteral("gstin"), QStringLiteral("GSTIN")},
        {QStringLiteral("username"), QStringLiteral("GSP username")},     {QStringLiteral("password"), QStringLiteral("GSP password")},
    };
    return words.value(name, name);
}

// "verified" counts only once "configured" is true, which gives three messages: connected, saved
// but not yet checked, and incomplete. With "gstin" and "password" missing, the last reads "GSP
// setup incomplete: GSTIN, GSP password".
QString gspMessage(const QJsonObject& status)
{
    const QString provider = providerName(text(status, "provider"));
    if (status.value(QLatin1String("configured")).toBool()) {
        if (status.value(QLatin1String("verified")).toBool())
            return QStringLiteral("Connected to %1 for %2").arg(provider, text(status, "gstin"));
        // The provider fills %1 in both places, so two arguments serve three markers.
        return QStringLiteral("GSP details saved for %1 (GSTIN %2): %1 checks them with the first e-way bill.").arg(provider, text(status, "gstin"));
    }
    QStringList missing;
    for (const QJsonValue& v : status.value(QLatin1String("missing")).toArray())
        missing << missingSettingText(v.toString());
    return QStringLiteral("GSP setup incomplete: ") + missing.join(QStringLiteral(", "));
}

} // namespace qv::eway
