// GSTR-1 in the offline tool's JSON: the sections, the HSN summary (B2B and B2C apart), the
// documents issued, and the summary rows the screen shows.
#include "gst/Returns.h"
#include "gst/ReturnsBooks.h"

#include "format/Format.h"
#include "gst/Gstin.h"

#include <QRegularExpression>

#include <cmath>
#include <map>
#include <tuple>

namespace qv::gst::returns {

using namespace detail;

namespace {

// These three keys exist for the screen and not for the portal. build() writes them beside the
// sections and portalFile() strips them, so a further key meant just for the screen has to be
// added to that list too.
const QString kProblems = QStringLiteral("problems");
const QString kSummary = QStringLiteral("summary");
const QString kTotals = QStringLiteral("totals");

// The tax of an item as the portal writes it: IGST for inter-State supplies, CGST and SGST
// otherwise, cess always.
void putTax(QJsonObject& o, const Amounts& a, bool inter)
{
    // Just one side is written, so the inter flag has to agree with how the amounts were split.
    // With inter set, CGST and SGST held in the amounts would not reach the JSON at all.
    if (inter) {
        o.insert(QStringLiteral("iamt"), rupees(a.igst));
    } else {
        o.insert(QStringLiteral("camt"), rupees(a.cgst));
        o.insert(QStringLiteral("samt"), rupees(a.sgst));
    }
    o.insert(QStringLiteral("csamt"), rupees(a.cess));
}

// The lines of an entry taxed above 0%, summed per rate (0% lines are nil rated, reported apart);
// of an export, every line (an export is zero rated, never nil).
std::map<double, Amounts> byRate(const Entry& e)
{
    // The map merges lines whose rates are exactly equal and keeps the rates ascending. Lines at
    // 18, 5 and 18 give two entries, 5 first and then 18 with both lines added up.
    std::map<double, Amounts> out;
    for (const Line& line : e.lines)
        if (line.rate > 0 || e.exportSupply != Export::None)
            out[line.rate].add(line.amounts);
    return out;
}

// Wraps each rate of byRate() in a numbered itm_det object. The result is empty when every line is
// at 0% and the entry is no export, and addSupply() relies on that to keep wholly nil rated
// documents out of the invoice and note sections.
QJsonArray items(const Entry& e)
{
    QJsonArray out;
    int num = 0;
    for (const auto& [rate, amounts] : byRate(e)) {
        QJsonObject detail{{QStringLiteral("txval"), rupees(amounts.taxable)}, {QStringLiteral("rt"), rate}};
        putTax(detail, amounts, e.inter);
        out.append(QJsonObject{{QStringLiteral("num"), ++num}, {QStringLiteral("itm_det"), detail}});
    }
    return out;
}

// The filter has to stay the same as in byRate(): this sum feeds the summary while byRate() feeds
// the section, and the two would disagree if one of them took in other lines.
Amounts taxedAmounts(const Entry& e)
{
    Amounts a;
    for (const Line& line : e.lines)
        if (line.rate > 0 || e.exportSupply != Export::None)
            a.add(line.amounts);
    return a;
}

// The kind of an export as the portal names it, in the export section and on notes.
QString exportCode(const Entry& e) { return e.exportSupply == Export::WithTax ? QStringLiteral("WPAY") : QStringLiteral("WOPAY"); }

// An export's lines per rate, 0% included (an export is zero rated, never nil): txval, rt, iamt, csamt.
QJsonArray exportItems(const Entry& e)
{
    QJsonArray out;
    // Unlike items(), the figures sit directly in the item without num or itm_det, and there is no
    // CGST or SGST to write.
    for (const auto& [rate, a] : byRate(e))
        out.append(QJsonObject{{QStringLiteral("txval"), rupees(a.taxable)}, {QStringLiteral("rt"), rate},
                               {QStringLiteral("iamt"), rupees(a.igst)},     {QStringLiteral("csamt"), rupees(a.cess)}});
    return out;
}

QString rchrg(const Entry& e) { return e.reverseCharge ? QStringLiteral("Y") : QStringLiteral("N"); }

// Per section of the summary: how many entries, their value and amounts (notes signed).
struct Tally {
    int count = 0;
    // In paise, and counted for the whole document. An invoice that mixes taxed and 0% lines adds
    // its full value here but just its taxed lines to the amounts.
    qint64 value = 0;
    Amounts amounts;
};

QJsonObject summaryRow(const char* section, const char* title, const Tally& t)
{
    return {{QStringLiteral("section"), QLatin1String(section)}, {QStringLiteral("title"), QString::fromUtf8(title)},
            {QStringLiteral("count"), t.count},                  {QStringLiteral("value"), rupees(t.value)},
            {QStringLiteral("taxable"), rupees(t.amounts.taxable)}, {QStringLiteral("igst"), rupees(t.amounts.igst)},
            {QStringLiteral("cgst"), rupees(t.amounts.cgst)},       {QStringLiteral("sgst"), rupees(t.amounts.sgst)},
            {QStringLiteral("cess"), rupees(t.amounts.cess)}};
}

// Runs once through the entries, adding each to grouped accumulators, and then writes these out as
// JSON. The std::map members give the groups a sorted order that does not depend on the order of
// the entries. Amounts stay in integer paise until a row is written, so summing brings in no
// rounding error.
class Gstr1Builder {
public:
    // The books are held by reference and have to outlive the builder, while the entries are read
    // once and kept for both the sections and the checks.
    explicit Gstr1Builder(const Books& books)
        : m_books(books)
        , m_entries(readEntries(books))
    {
    }

    // Meant to be called once per builder: the accumulators are not cleared, so a second call
    // would count every entry twice. The sections and the summary read what the loop collected, so
    // both have to come after it.
    QJsonObject build()
    {
        for (const Entry& e : m_entries) {
            // This comes before the target test because a cancelled document still used up a
            // number of its series. It has to appear in the documents issued although it adds
            // nothing to the supplies, the nil amounts or the HSN summary.
            addDocument(e);
            if (e.target == Target::None)
                continue;
            // The next three calls look at the same entry from different sides. An invoice with
            // one line at 18% and one at 0% puts the first into its section and the second into
            // the nil amounts, and both into the HSN summary if they carry a code.
            addSupply(e);
            addNil(e);
            addHsn(e);
        }
        QJsonObject out{{QStringLiteral("gstin"), cleanGstin(m_books.seller.gstin)}, {QStringLiteral("fp"), m_books.period.fp()}};
        putSections(out);
        QJsonArray problems;
        checkEntries(m_books, m_entries, problems);
        out.insert(kProblems, problems);
        putSummary(out);
        return out;
    }

private:
    void addSupply(const Entry& e)
    {
        const QJsonArray its = items(e);
        switch (e.target) {
        case Target::B2b:
            // With no taxed line there is nothing to list here; addNil() reports the 0% lines. The
            // value of a mixed invoice still covers the whole document, so it can exceed its items
            // plus their tax.
            if (!its.isEmpty()) {
                m_b2b[e.gstin].append(QJsonObject{{QStringLiteral("inum"), e.doc->number}, {QStringLiteral("idt"), dateText(e.doc->day)},
                                                  {QStringLiteral("val"), rupees(e.valuePaise)}, {QStringLiteral("pos"), e.pos},
                                                  {QStringLiteral("rchrg"), rchrg(e)}, {QStringLiteral("inv_typ"), QStringLiteral("R")},
                                                  {QStringLiteral("itms"), its}});
                tally(m_tB2b, e);
            }
            break;
        case Target::B2cl:
            if (!its.isEmpty()) {
                // The place of supply is the key of the group and is written once by
                // putSections(), so the invoice itself does not repeat it.
                m_b2cl[e.pos].append(QJsonObject{{QStringLiteral("inum"), e.doc->number}, {QStringLiteral("idt"), dateText(e.doc->day)},
                                                 {QStringLiteral("val"), rupees(e.valuePaise)}, {QStringLiteral("itms"), its}});
                tally(m_tB2cl, e);
            }
            break;
        case Target::Cdnr:
            if (!its.isEmpty()) {
                // The note's own figures are written without the sign, since ntty already tells
                // debit from credit. The sign is applied just in tally(), where a credit note has
                // to lower the section's total.
                m_cdnr[e.gstin].append(QJsonObject{{QStringLiteral("ntty"), e.debit ? QStringLiteral("D") : QStringLiteral("C")},
                                                   {QStringLiteral("nt_num"), e.doc->number}, {QStringLiteral("nt_dt"), dateText(e.doc->day)},
                                                   {QStringLiteral("val"), rupees(e.valuePaise)}, {QStringLiteral("pos"), e.pos},
                                                   {QStringLiteral("rchrg"), rchrg(e)}, {QStringLiteral("inv_typ"), QStringLiteral("R")},
                                                   {QStringLiteral("itms"), its}});
                tally(m_tCdnr, e);
            }
            break;
        case Target::Exp: {
            // An export is listed without testing its items, since its 0% lines belong here as
            // well and addNil() leaves them out.
            QJsonObject inv{{QStringLiteral("inum"), e.doc->number}, {QStringLiteral("idt"), dateText(e.doc->day)},
                            {QStringLiteral("val"), rupees(e.valuePaise)}, {QStringLiteral("itms"), exportItems(e)}};
            const QJsonObject invoice = e.doc->payload.value(QLatin1String("invoice")).toObject();
            const QString port = toText(invoice.value(QLatin1String("portCode"))).trimmed().toUpper();
            const QString bill = toText(invoice.value(QLatin1String("shippingBillNumber"))).trimmed();
            const QDate billDate = QDate::fromString(toText(invoice.value(QLatin1String("shippingBillDate"))).trimmed(), Qt::ISODate);
            // Shipping details are optional: a blank port or bill number, or a date that does not
            // parse as an ISO date, leaves its key out instead of writing an empty value.
            if (!port.isEmpty())
                inv.insert(QStringLiteral("sbpcode"), port);
            if (!bill.isEmpty())
                inv.insert(QStringLiteral("sbnum"), bill);
            if (billDate.isValid())
                inv.insert(QStringLiteral("sbdt"), dateText(billDate));
            m_exp[exportCode(e)].append(inv);
            tally(m_tExp, e);
            break;
        }
        case Target::Cdnur:
            if (!its.isEmpty()) {
                const bool exported = e.exportSupply != Export::None;
                // Three outcomes: B2CL for a note on a domestic sale, EXPWP for one on an export
                // with tax, EXPWOP for one on any other export.
                QJsonObject nt{{QStringLiteral("typ"), !exported ? QStringLiteral("B2CL") : e.exportSupply == Export::WithTax ? QStringLiteral("EXPWP") : QStringLiteral("EXPWOP")},
                               {QStringLiteral("ntty"), e.debit ? QStringLiteral("D") : QStringLiteral("C")},
                               {QStringLiteral("nt_num"), e.doc->number}, {QStringLiteral("nt_dt"), dateText(e.doc->day)},
                               {QStringLiteral("val"), rupees(e.valuePaise)}, {QStringLiteral("itms"), its}};
                if (!exported)
                    nt.insert(QStringLiteral("pos"), e.pos); // an export's note has no place of supply in India
                m_cdnur.append(nt);
                tally(m_tCdnur, e);
            }
            break;
        case Target::B2cs: {
            // Summed per supply type, place of supply and rate; a note adjusts the sums.
            for (const auto& [rate, amounts] : byRate(e))
                m_b2cs[{e.inter ? QStringLiteral("INTER") : QStringLiteral("INTRA"), e.pos, rate}].add(amounts, e.sign);
            // These bills are not listed singly, so the tally is kept here by hand. A bill with
            // just 0% lines gives zero and is skipped, leaving it to addNil().
            const Amounts a = taxedAmounts(e);
            if (a.taxable != 0 || a.tax() != 0) {
                ++m_tB2cs.count;
                m_tB2cs.value += e.sign * e.valuePaise;
                m_tB2cs.amounts.add(a, e.sign);
            }
            break;
        }
        case Target::None:
            break;
        }
    }

    void tally(Tally& t, const Entry& e)
    {
        // Sign is 1 or -1, so an invoice of 1,180 and a credit note of 118 count as two documents
        // with a value of 1,062.
        ++t.count;
        t.value += e.sign * e.valuePaise;
        t.amounts.add(taxedAmounts(e), e.sign);
    }

    // Adds up the 0% lines of an entry under one of four kinds, made of inter or intra State and
    // registered or not. A credit note lowers the sum of its kind, which may therefore end at zero
    // or below.
    void addNil(const Entry& e)
    {
        if (e.exportSupply != Export::None)
            return; // zero rated, in the export section
        qint64 nil = 0;
        for (const Line& line : e.lines)
            if (line.rate <= 0)
                nil += line.amounts.taxable;
        if (nil == 0)
            return;
        // The prefixes differ by one letter: an inter-State sale to a registered buyer gives
        // INTRB2B, the same sale within the State INTRAB2B.
        const QString type = QStringLiteral("%1%2").arg(e.inter ? QStringLiteral("INTR") : QStringLiteral("INTRA"),
                                                        e.registered() ? QStringLiteral("B2B") : QStringLiteral("B2C"));
        m_nil[type] += e.sign * nil;
        m_tNil.amounts.taxable += e.sign * nil;
    }

    // Takes in lines of every rate, 0% and exports included, unlike the invoice sections. Whether
    // the buyer has a GSTIN alone picks the table, so an export to a buyer without one lands in
    // the B2C table.
    void addHsn(const Entry& e)
    {
        for (const Line& line : e.lines) {
            if (line.hsn.isEmpty())
                continue; // the checks name the line
            const QString code = uqc(line.unit, line.hsn);
            // Code, rate and unit code together make a row, so the same HSN sold at two rates or
            // in two units gives separate rows, and quantities of different units are never added
            // up.
            Hsn& h = (e.registered() ? m_hsnB2b : m_hsnB2c)[{line.hsn, line.rate, code}];
            // The first line with a name describes the row, cut to 30 characters; later names
            // under the same key are ignored.
            if (h.description.isEmpty())
                h.description = line.name.left(30);
            // Under the unit code NA the quantity stays 0, while the amounts are still summed.
            // Elsewhere a credit note takes its quantity back: 10 sold and 2 returned leave 8.
            h.quantity += code == QLatin1String("NA") ? 0 : e.sign * line.quantity;
            h.amounts.add(line.amounts, e.sign);
        }
    }

    // Numbers of a series: the text before the trailing digits, and the digits' value.
    struct Series {
        QString from, to;
        int total = 0;
        int cancelled = 0;
    };

    static std::pair<QString, QString> seriesOf(const QString& number)
    {
        // Walks back over the trailing digits only, so INV/24-25/007 splits into INV/24-25/ and
        // 007. Digits inside the prefix stay there, and a number without trailing digits becomes a
        // series of its own with empty digits.
        qsizetype cut = number.size();
        while (cut > 0 && number.at(cut - 1).isDigit())
            --cut;
        return {number.left(cut), number.mid(cut)};
    }

    // Orders two numbers of a series by the value of their digits without converting them, so a
    // long run of digits cannot overflow. Once leading zeros are gone the shorter one is smaller,
    // as 9 before 10, and equal lengths compare as text. Equal values such as 007 and 7 fall back
    // to the full text, which keeps the order strict.
    static bool before(const QString& a, const QString& b)
    {
        const QString da = seriesOf(a).second;
        const QString db = seriesOf(b).second;
        const QString ta = da.size() > 0 ? QString(da).remove(QRegularExpression(QStringLiteral("^0+"))) : da;
        const QString tb = db.size() > 0 ? QString(db).remove(QRegularExpression(QStringLiteral("^0+"))) : db;
        if (ta.size() != tb.size())
            return ta.size() < tb.size();
        return ta != tb ? ta < tb : a < b;
    }

    void addDocument(const Entry& e)
    {
        // These numbers are also the keys of the names in documents(); a new one needs a name
        // there, or names.at() throws.
        const int docNum = !e.note ? 1 : e.debit ? 4 : 5;
        Series& s = m_docs[docNum][seriesOf(e.doc->number).first];
        const QString& number = e.doc->number;
        // A total of 0 means the series was just created by the lookup and has no bounds yet, so
        // its first document sets both. The total may go up only after the two tests.
        if (s.total == 0 || before(number, s.from))
            s.from = number;
        if (s.total == 0 || before(s.to, number))
            s.to = number;
        ++s.total;
        if (e.cancelled)
            ++s.cancelled;
    }

    // Writes a section only when it has something in it. The b2cs and nil sums can cancel out to
    // zero, so these are filtered row by row before the section is judged empty.
    void putSections(QJsonObject& out) const
    {
        if (!m_b2b.empty())
            out.insert(QStringLiteral("b2b"), byParty(m_b2b, "inv"));
        if (!m_b2cl.empty()) {
            QJsonArray b2cl;
            for (const auto& [pos, invoices] : m_b2cl)
                b2cl.append(QJsonObject{{QStringLiteral("pos"), pos}, {QStringLiteral("inv"), invoices}});
            out.insert(QStringLiteral("b2cl"), b2cl);
        }
        QJsonArray b2cs;
        for (const auto& [key, a] : m_b2cs) {
            const auto& [type, pos, rate] = key;
            // A sale and a credit note for the same amount at the same rate and place leave zeros;
            // such a row is dropped. A negative balance is kept.
            if (a.taxable == 0 && a.tax() == 0)
                continue;
            QJsonObject row{{QStringLiteral("sply_ty"), type}, {QStringLiteral("pos"), pos}, {QStringLiteral("typ"), QStringLiteral("OE")},
                            {QStringLiteral("txval"), rupees(a.taxable)}, {QStringLiteral("rt"), rate}};
            // The supply type in the key is the only trace left of the entry's inter flag, so the
            // text has to match what addSupply() put there.
            putTax(row, a, type == QLatin1String("INTER"));
            b2cs.append(row);
        }
        if (!b2cs.isEmpty())
            out.insert(QStringLiteral("b2cs"), b2cs);
        if (!m_exp.empty()) {
            QJsonArray exp;
            for (const auto& [type, invoices] : m_exp)
                exp.append(QJsonObject{{QStringLiteral("exp_typ"), type}, {QStringLiteral("inv"), invoices}});
            out.insert(QStringLiteral("exp"), exp);
        }
        if (!m_cdnr.empty())
            out.insert(QStringLiteral("cdnr"), byParty(m_cdnr, "nt"));
        if (!m_cdnur.isEmpty())
            out.insert(QStringLiteral("cdnur"), m_cdnur);
        QJsonArray nil;
        // All 0% supplies are reported as nil rated, so the exempt and non-GST amounts of the row
        // are fixed at 0.
        for (const auto& [type, amount] : m_nil)
            if (amount != 0)
                nil.append(QJsonObject{{QStringLiteral("sply_ty"), type}, {QStringLiteral("nil_amt"), rupees(amount)},
                                       {QStringLiteral("expt_amt"), 0}, {QStringLiteral("ngsup_amt"), 0}});
        if (!nil.isEmpty())
            out.insert(QStringLiteral("nil"), QJsonObject{{QStringLiteral("inv"), nil}});
        QJsonObject hsn;
        if (!m_hsnB2b.empty())
            hsn.insert(QStringLiteral("hsn_b2b"), hsnRows(m_hsnB2b));
        if (!m_hsnB2c.empty())
            hsn.insert(QStringLiteral("hsn_b2c"), hsnRows(m_hsnB2c));
        if (!hsn.isEmpty())
            out.insert(QStringLiteral("hsn"), hsn);
        if (!m_docs.empty())
            out.insert(QStringLiteral("doc_issue"), QJsonObject{{QStringLiteral("doc_det"), documents()}});
    }

    // Both b2b and cdnr group by the buyer's GSTIN and differ only in the name of the inner list,
    // inv or nt.
    static QJsonArray byParty(const std::map<QString, QJsonArray>& parties, const char* listKey)
    {
        QJsonArray out;
        for (const auto& [ctin, list] : parties)
            out.append(QJsonObject{{QStringLiteral("ctin"), ctin}, {QLatin1String(listKey), list}});
        return out;
    }

    struct Hsn {
        QString description;
        double quantity = 0;
        Amounts amounts;
    };
    using HsnKey = std::tuple<QString, double, QString>; // code, rate, unit code

    // Writes all four taxes on each row without looking at inter, because one row can add up
    // supplies within the State and outside it.
    static QJsonArray hsnRows(const std::map<HsnKey, Hsn>& rows)
    {
        QJsonArray out;
        int num = 0;
        for (const auto& [key, h] : rows) {
            const auto& [code, rate, unit] = key;
            out.append(QJsonObject{{QStringLiteral("num"), ++num},
                                   {QStringLiteral("hsn_sc"), code},
                                   {QStringLiteral("desc"), h.description},
                                   {QStringLiteral("uqc"), unit},
                                   {QStringLiteral("qty"), std::round(h.quantity * 100) / 100},
                                   {QStringLiteral("rt"), rate},
                                   {QStringLiteral("txval"), rupees(h.amounts.taxable)},
                                   {QStringLiteral("iamt"), rupees(h.amounts.igst)},
                                   {QStringLiteral("camt"), rupees(h.amounts.cgst)},
                                   {QStringLiteral("samt"), rupees(h.amounts.sgst)},
                                   {QStringLiteral("csamt"), rupees(h.amounts.cess)}});
        }
        return out;
    }

    QJsonArray documents() const
    {
        static const std::map<int, const char*> names{
            {1, "Invoices for outward supply"}, {4, "Debit Note"}, {5, "Credit Note"}};
        QJsonArray out;
        for (const auto& [docNum, series] : m_docs) {
            QJsonArray docs;
            int num = 0;
            // The total counts the documents found and not the span of the numbers. A series from
            // 1 to 10 with 7 missing and 2 cancelled gives totnum 9, cancel 2 and net_issue 7.
            for (const auto& [prefix, s] : series)
                docs.append(QJsonObject{{QStringLiteral("num"), ++num},       {QStringLiteral("from"), s.from},
                                        {QStringLiteral("to"), s.to},         {QStringLiteral("totnum"), s.total},
                                        {QStringLiteral("cancel"), s.cancelled}, {QStringLiteral("net_issue"), s.total - s.cancelled}});
            out.append(QJsonObject{{QStringLiteral("doc_num"), docNum}, {QStringLiteral("doc_typ"), QLatin1String(names.at(docNum))},
                                   {QStringLiteral("docs"), docs}});
        }
        return out;
    }

    void putSummary(QJsonObject& out) const
    {
        Tally hsnB2b, hsnB2c;
        // The pairs hold pointers so that the loop writes into the two tallies themselves. The row
        // amounts already carry the sign of notes, so they are added as they are.
        for (const auto& [sum, map] : {std::pair{&hsnB2b, &m_hsnB2b}, std::pair{&hsnB2c, &m_hsnB2c}})
            for (const auto& [key, h] : *map) {
                ++sum->count;
                sum->amounts.add(h.amounts);
            }
        Tally docs;
        for (const auto& [docNum, series] : m_docs)
            for (const auto& [prefix, s] : series) {
                // Cancelled documents are counted here too, and the row's value and amounts stay
                // zero.
                docs.count += s.total;
            }
        // For this section the screen counts the summed rows and not the bills behind them, so the
        // count is taken afresh with the same zero test as in putSections().
        Tally b2cs = m_tB2cs;
        b2cs.count = 0;
        for (const auto& [key, a] : m_b2cs)
            if (a.taxable != 0 || a.tax() != 0)
                ++b2cs.count;
        // Counts the kinds with an amount left, at most four; the taxable sum was already gathered
        // by addNil().
        Tally nil = m_tNil;
        for (const auto& [type, amount] : m_nil)
            if (amount != 0)
                ++nil.count;
        out.insert(kSummary, QJsonArray{
                                 summaryRow("b2b", "B2B invoices (4A, 4B)", m_tB2b),
                                 summaryRow("b2cl", "B2C large invoices (5)", m_tB2cl),
                                 summaryRow("b2cs", "B2C small, summed (7)", b2cs),
                                 summaryRow("exp", "Exports (6A)", m_tExp),
                                 summaryRow("cdnr", "Credit/debit notes, registered (9B)", m_tCdnr),
                                 summaryRow("cdnur", "Credit/debit notes, unregistered (9B)", m_tCdnur),
                                 summaryRow("nil", "Nil rated supplies (8)", nil),
                                 summaryRow("hsn_b2b", "HSN summary, B2B (12)", hsnB2b),
                                 summaryRow("hsn_b2c", "HSN summary, B2C (12)", hsnB2c),
                                 summaryRow("doc_issue", "Documents issued (13)", docs),
                             });
        // The HSN and document rows stay out of the total: the HSN rows cover the same lines as
        // the sections and would count them twice. The nil tally is needed because the other
        // tallies leave out 0% lines.
        Amounts total;
        for (const Tally* t : {&m_tB2b, &m_tB2cl, &m_tB2cs, &m_tExp, &m_tCdnr, &m_tCdnur, &m_tNil})
            total.add(t->amounts);
        out.insert(kTotals, QJsonObject{{QStringLiteral("taxable"), rupees(total.taxable)}, {QStringLiteral("igst"), rupees(total.igst)},
                                        {QStringLiteral("cgst"), rupees(total.cgst)},       {QStringLiteral("sgst"), rupees(total.sgst)},
                                        {QStringLiteral("cess"), rupees(total.cess)},       {QStringLiteral("tax"), rupees(total.tax())}});
    }

    const Books& m_books;
    QList<Entry> m_entries;
    std::map<QString, QJsonArray> m_b2b;  // by the buyer's GSTIN
    std::map<QString, QJsonArray> m_b2cl; // by place of supply
    // Keyed by supply type, place of supply and rate.
    std::map<std::tuple<QString, QString, double>, Amounts> m_b2cs;
    std::map<QString, QJsonArray> m_exp; // by kind of export
    std::map<QString, QJsonArray> m_cdnr;
    QJsonArray m_cdnur;
    // In paise, keyed by the kind of supply as addNil() spells it.
    std::map<QString, qint64> m_nil;
    std::map<HsnKey, Hsn> m_hsnB2b, m_hsnB2c;
    std::map<int, std::map<QString, Series>> m_docs; // by document type, then series
    Tally m_tB2b, m_tB2cl, m_tB2cs, m_tExp, m_tCdnr, m_tCdnur, m_tNil;
};

} // namespace

QJsonObject gstr1(const Books& books) { return Gstr1Builder(books).build(); }

// Works on a copy, so the caller's answer keeps its problems and summary for the screen.
QJsonObject portalFile(const QJsonObject& answer)
{
    QJsonObject out = answer;
    for (const QString& key : {kProblems, kSummary, kTotals})
        out.remove(key);
    return out;
}

// Needs just gstin and fp, which portalFile() keeps, so the full answer and the stripped one give
// the same name. A missing key leaves its place in the name empty.
QString gstr1FileName(const QJsonObject& answer)
{
    return QStringLiteral("GSTR1_%1_%2.json").arg(answer.value(QLatin1String("gstin")).toString(), answer.value(QLatin1String("fp")).toString());
}

} // namespace qv::gst::returns
