// GSTR-3B in the portal's JSON: the outward figures read off the GSTR-1 of the same books (as the
// portal fills them in), and the input tax credit of the period's purchases.
#include "gst/Returns.h"
#include "gst/ReturnsBooks.h"

#include "format/Format.h"
#include "gst/Gstin.h"
#include "gst/States.h"

#include <map>

namespace qv::gst::returns {

using namespace detail;

namespace {

// Trimmed so that a code such as a place of supply with stray spaces lands on the same map key as
// the clean one.
QString text(const QJsonObject& o, const char* key) { return toText(o.value(QLatin1String(key))).trimmed(); }

// Reads the five figures into paise in the member order of Amounts: taxable, integrated, central,
// State, cess. It needs the object that holds the keys directly: an item's itm_det, a b2cs row, or
// an export item.
Amounts itemAmounts(const QJsonObject& detail)
{
    return {paiseOf(detail.value(QLatin1String("txval"))), paiseOf(detail.value(QLatin1String("iamt"))),
            paiseOf(detail.value(QLatin1String("camt"))),  paiseOf(detail.value(QLatin1String("samt"))),
            paiseOf(detail.value(QLatin1String("csamt")))};
}

// Adds up a document's itms, reaching into itm_det for the figures. A document without itms comes
// out as zero. Export invoices can't go through here, since outwardOf reads their figures from the
// item itself.
Amounts itemsAmounts(const QJsonObject& document)
{
    Amounts a;
    for (const QJsonValue& item : document.value(QLatin1String("itms")).toArray())
        a.add(itemAmounts(item.toObject().value(QLatin1String("itm_det")).toObject()));
    return a;
}

// Notes carry unsigned figures, so the direction comes from ntty: "C" takes away, and anything
// else, a missing ntty included, adds.
int noteSign(const QJsonObject& note) { return note.value(QLatin1String("ntty")).toString() == QLatin1String("C") ? -1 : 1; }

// One tax block of the return, converted from paise to rupees. Credit blocks leave out txval, and
// the zero-rated block leaves out camt and samt, so the flags decide which keys exist at all, not
// whether they are zero.
QJsonObject taxes(const Amounts& a, bool withTaxable, bool withCentral = true)
{
    QJsonObject o;
    if (withTaxable)
        o.insert(QStringLiteral("txval"), rupees(a.taxable));
    o.insert(QStringLiteral("iamt"), rupees(a.igst));
    if (withCentral) {
        o.insert(QStringLiteral("camt"), rupees(a.cgst));
        o.insert(QStringLiteral("samt"), rupees(a.sgst));
    }
    o.insert(QStringLiteral("csamt"), rupees(a.cess));
    return o;
}

// A credit line is a tax block without taxable value, tagged with the ty that tells it from its
// neighbours in the array.
QJsonObject itcRow(const char* type, const Amounts& a)
{
    QJsonObject o = taxes(a, false);
    o.insert(QStringLiteral("ty"), QLatin1String(type));
    return o;
}

QJsonObject summaryRow(const QString& table, const QString& label, const Amounts& a)
{
    return {{QStringLiteral("table"), table},          {QStringLiteral("label"), label},
            {QStringLiteral("taxable"), rupees(a.taxable)}, {QStringLiteral("igst"), rupees(a.igst)},
            {QStringLiteral("cgst"), rupees(a.cgst)},    {QStringLiteral("sgst"), rupees(a.sgst)},
            {QStringLiteral("cess"), rupees(a.cess)}};
}

// What the sales of the period owe (3.1) and sell across State lines to unregistered buyers (3.2).
struct Outward {
    Amounts taxable; // 3.1(a)
    Amounts zero;    // 3.1(b): exports
    qint64 nil = 0;  // 3.1(c)
    // Being an ordered map, it also fixes the order of the 3.2 rows in the return: ascending by
    // place code.
    std::map<QString, Amounts> unregisteredInter; // 3.2, by place of supply
};

Outward outwardOf(const QJsonObject& g1)
{
    Outward out;
    // Reverse charge: the value is the supplier's, the tax the buyer's.
    const auto add = [&out](const QJsonObject& document, int sign) {
        Amounts a = itemsAmounts(document);
        // An invoice of 1,000.00 with 180.00 IGST under reverse charge therefore adds 1,000.00 to
        // the taxable value of 3.1(a) and nothing to its tax.
        if (document.value(QLatin1String("rchrg")).toString() == QLatin1String("Y"))
            a = Amounts{a.taxable, 0, 0, 0, 0};
        out.taxable.add(a, sign);
    };
    for (const QJsonValue& party : g1.value(QLatin1String("b2b")).toArray())
        for (const QJsonValue& inv : party.toObject().value(QLatin1String("inv")).toArray())
            add(inv.toObject(), 1);
    for (const QJsonValue& place : g1.value(QLatin1String("b2cl")).toArray()) {
        // In b2cl the place of supply stands on the group, not on the invoice, so it is read once
        // for the invoices below it.
        const QString pos = text(place.toObject(), "pos");
        for (const QJsonValue& inv : place.toObject().value(QLatin1String("inv")).toArray()) {
            add(inv.toObject(), 1);
            out.unregisteredInter[pos].add(itemsAmounts(inv.toObject()));
        }
    }
    for (const QJsonValue& v : g1.value(QLatin1String("b2cs")).toArray()) {
        const QJsonObject row = v.toObject();
        // These rows are already totals with the figures on the row itself, so there is no itms
        // level to walk. Only the INTER ones go on to 3.2.
        const Amounts a = itemAmounts(row);
        out.taxable.add(a);
        if (text(row, "sply_ty") == QLatin1String("INTER"))
            out.unregisteredInter[text(row, "pos")].add(a);
    }
    for (const QJsonValue& party : g1.value(QLatin1String("cdnr")).toArray())
        for (const QJsonValue& nt : party.toObject().value(QLatin1String("nt")).toArray())
            add(nt.toObject(), noteSign(nt.toObject()));
    // Export items have no itm_det wrapper, so they are read with itemAmounts directly. They go to
    // 3.1(b) and stay out of 3.1(a).
    for (const QJsonValue& type : g1.value(QLatin1String("exp")).toArray())
        for (const QJsonValue& inv : type.toObject().value(QLatin1String("inv")).toArray())
            for (const QJsonValue& item : inv.toObject().value(QLatin1String("itms")).toArray())
                out.zero.add(itemAmounts(item.toObject()));
    for (const QJsonValue& v : g1.value(QLatin1String("cdnur")).toArray()) {
        const QJsonObject nt = v.toObject();
        // A note against an export corrects 3.1(b). The continue keeps it out of both 3.1(a) and
        // 3.2, where the export itself was never counted.
        if (text(nt, "typ").startsWith(QLatin1String("EXP"))) {
            out.zero.add(itemsAmounts(nt), noteSign(nt));
            continue;
        }
        add(nt, noteSign(nt));
        // The note must move 3.2 with the same sign as 3.1(a), or the breakdown would no longer
        // match the total it belongs to.
        out.unregisteredInter[text(nt, "pos")].add(itemsAmounts(nt), noteSign(nt));
    }
    // The return has one line for nil rated and exempted supplies together, so both amounts are
    // summed over the supply types.
    for (const QJsonValue& v : g1.value(QLatin1String("nil")).toObject().value(QLatin1String("inv")).toArray())
        out.nil += paiseOf(v.toObject().value(QLatin1String("nil_amt"))) + paiseOf(v.toObject().value(QLatin1String("expt_amt")));
    return out;
}

struct Inward {
    Amounts reverseCharge; // 3.1(d) and 4(A)(3)
    Amounts other;         // 4(A)(5)
};

// Records why a purchase gave no credit, with its id and date so that the bill can be found. It
// only reports; the caller has already left the amounts out.
void addPurchaseProblem(QJsonArray& problems, const Purchase& p, const QString& problem, const QString& fix)
{
    problems.append(QJsonObject{{QStringLiteral("purchaseId"), p.id},
                                {QStringLiteral("supplierName"), p.supplierName},
                                {QStringLiteral("date"), p.day.toString(Qt::ISODate)},
                                {QStringLiteral("problem"), problem},
                                {QStringLiteral("fix"), fix}});
}

// Sorts the taxed purchases into reverse charge, ordinary credit, or a problem entry. The order of
// the tests matters: reverse charge is taken first, so such a purchase needs no supplier GSTIN and
// raises no problem. Cess is passed as zero.
Inward inwardOf(const Books& books, QJsonArray& problems)
{
    Inward in;
    for (const Purchase& p : books.purchases) {
        if (!purchaseHasTax(p.payload))
            continue;
        const DocumentFigures f = purchaseFigures(p.payload);
        const Amounts a{f.taxable, f.igst, f.cgst, f.sgst, 0};
        const QString gstin = cleanGstin(text(p.payload, "supplierGstin"));
        if (f.reverseCharge) {
            in.reverseCharge.add(a);
        } else if (!gstin.isEmpty() && isValidGstin(gstin)) {
            // Ordinary credit is given only on a supplier GSTIN that passes validation. A bill of
            // 180.00 tax without one adds nothing here and yields a problem entry instead; if the
            // computed tax is zero, no credit is lost and nothing is reported.
            in.other.add(a);
        } else if (f.tax > 0) {
            addPurchaseProblem(problems, p,
                               gstin.isEmpty() ? QStringLiteral("Tax of %1 without the supplier's GSTIN: no input tax credit.").arg(formatRupees(rupees(f.tax)))
                                               : QStringLiteral("The supplier's GSTIN %1 is not valid: no input tax credit.").arg(gstin),
                               QStringLiteral("Enter the supplier's GSTIN from the bill on the purchase."));
        }
    }
    return in;
}

} // namespace

// Looks at the rates alone, not at quantities or names. It can thus be true for a purchase whose
// taxed line purchaseFigures then skips, which leaves the computed tax at zero.
bool purchaseHasTax(const QJsonObject& payload)
{
    for (const QJsonValue& v : payload.value(QLatin1String("items")).toArray())
        if (toNumber(v.toObject().value(QLatin1String("taxRate"))) > 0)
            return true;
    return false;
}

// Runs a purchase through the same engine as a sale by putting the supplier in the seller's place.
// The split between integrated and central/State tax then follows from the supplier's state and
// the place of supply.
DocumentFigures purchaseFigures(const QJsonObject& payload)
{
    DocumentInput in;
    in.taxed = true;
    in.sellerState = normalizeStateCode(text(payload, "supplierState"));
    // The first two digits of a GSTIN are the state code, so it can stand in when the supplier's
    // state is not entered or not recognised.
    if (in.sellerState.isEmpty())
        in.sellerState = gstinStateCode(cleanGstin(text(payload, "supplierGstin")));
    in.placeOfSupply = normalizeStateCode(text(payload, "placeOfSupply"));
    in.reverseCharge = payload.value(QLatin1String("reverseCharge")).toBool();
    for (const QJsonValue& v : payload.value(QLatin1String("items")).toArray()) {
        const QJsonObject item = v.toObject();
        LineInput line;
        line.quantity = toNumber(item.value(QLatin1String("quantity")));
        // Lines without a product name or a positive quantity count as unfilled and don't reach
        // the engine.
        if (line.quantity <= 0 || text(item, "productName").isEmpty())
            continue;
        line.rate = toNumber(item.value(QLatin1String("purchasePrice")));
        line.taxRate = toNumber(item.value(QLatin1String("taxRate")));
        line.taxInclusive = item.value(QLatin1String("taxInclusive")).toBool();
        line.hsnSac = text(item, "hsnSac");
        in.lines << line;
    }
    return compute(in);
}

// Derives the GSTR-1 first, so that both returns rest on the same books.
QJsonObject gstr3b(const Books& books) { return gstr3b(books, gstr1(books)); }

// For callers that already hold the GSTR-1. It must come from these same books: outward figures
// are read from g1, while credit, GSTIN and period are read from books, and nothing here checks
// that they agree.
QJsonObject gstr3b(const Books& books, const QJsonObject& g1)
{
    const Outward out = outwardOf(g1);
    QJsonArray problems;
    const Inward in = inwardOf(books, problems);

    QJsonArray unregistered;
    QJsonArray summary{
        summaryRow(QStringLiteral("3.1(a)"), QStringLiteral("Outward taxable supplies (other than zero rated, nil rated and exempted)"), out.taxable),
        summaryRow(QStringLiteral("3.1(b)"), QStringLiteral("Outward taxable supplies (zero rated)"), Amounts{out.zero.taxable, out.zero.igst, 0, 0, out.zero.cess}),
        summaryRow(QStringLiteral("3.1(c)"), QStringLiteral("Other outward supplies (nil rated, exempted)"), Amounts{out.nil}),
        summaryRow(QStringLiteral("3.1(d)"), QStringLiteral("Inward supplies (liable to reverse charge)"), in.reverseCharge),
        summaryRow(QStringLiteral("3.1(e)"), QStringLiteral("Non-GST outward supplies"), {}),
    };
    for (const auto& [pos, a] : out.unregisteredInter) {
        // A place whose sales were fully taken back nets to zero, for instance 3,00,000 sold and a
        // credit note of 3,00,000, and gets no row.
        if (a.taxable == 0 && a.igst == 0)
            continue;
        unregistered.append(QJsonObject{{QStringLiteral("pos"), pos}, {QStringLiteral("txval"), rupees(a.taxable)}, {QStringLiteral("iamt"), rupees(a.igst)}});
        summary.append(summaryRow(QStringLiteral("3.2"), QStringLiteral("Inter-State supplies to unregistered persons, %1").arg(stateLabel(pos)),
                                  Amounts{a.taxable, a.igst}));
    }
    // Reverse-charge tax is owed under 3.1(d) and also claimed as credit, so it is part of the
    // net. The reversal rows below are zero, so net is simply the sum of the two credits.
    Amounts net = in.reverseCharge;
    net.add(in.other);
    // The credit rows pass 0 as taxable value because section 4 carries tax only.
    summary.append(summaryRow(QStringLiteral("4(A)(3)"), QStringLiteral("Input tax credit: inward supplies liable to reverse charge"),
                              Amounts{0, in.reverseCharge.igst, in.reverseCharge.cgst, in.reverseCharge.sgst, in.reverseCharge.cess}));
    summary.append(summaryRow(QStringLiteral("4(A)(5)"), QStringLiteral("Input tax credit: all other ITC"),
                              Amounts{0, in.other.igst, in.other.cgst, in.other.sgst, in.other.cess}));
    summary.append(summaryRow(QStringLiteral("4(C)"), QStringLiteral("Net input tax credit available"), Amounts{0, net.igst, net.cgst, net.sgst, net.cess}));

    // Fills the credit and reversal rows that the books give no figures for, so that they appear
    // with zeros instead of being absent.
    const Amounts none;
    return QJsonObject{
        {QStringLiteral("gstin"), cleanGstin(books.seller.gstin)},
        {QStringLiteral("ret_period"), books.period.fp()},
        {QStringLiteral("sup_details"),
         QJsonObject{{QStringLiteral("osup_det"), taxes(out.taxable, true)},
                     {QStringLiteral("osup_zero"), taxes(out.zero, true, false)},
                     {QStringLiteral("osup_nil_exmp"), QJsonObject{{QStringLiteral("txval"), rupees(out.nil)}}},
                     {QStringLiteral("isup_rev"), taxes(in.reverseCharge, true)},
                     {QStringLiteral("osup_nongst"), QJsonObject{{QStringLiteral("txval"), 0}}}}},
        {QStringLiteral("inter_sup"), QJsonObject{{QStringLiteral("unreg_details"), unregistered},
                                                  {QStringLiteral("comp_details"), QJsonArray()},
                                                  {QStringLiteral("uin_details"), QJsonArray()}}},
        {QStringLiteral("itc_elg"),
         QJsonObject{{QStringLiteral("itc_avl"), QJsonArray{itcRow("IMPG", none), itcRow("IMPS", none), itcRow("ISRC", in.reverseCharge),
                                                            itcRow("ISD", none), itcRow("OTH", in.other)}},
                     {QStringLiteral("itc_rev"), QJsonArray{itcRow("RUL", none), itcRow("OTH", none)}},
                     {QStringLiteral("itc_net"), taxes(net, false)},
                     {QStringLiteral("itc_inelg"), QJsonArray{itcRow("RUL", none), itcRow("OTH", none)}}}},
        {QStringLiteral("summary"), summary},
        {QStringLiteral("problems"), problems},
    };
}

} // namespace qv::gst::returns
