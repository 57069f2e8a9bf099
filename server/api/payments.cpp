// Money received from customers and paid to vendors, each set against the bills it settles. A
// payment in is allocated to billing documents by number, a payment out to purchases by id; what is
// not allocated stays on the party's account as an advance. Recording or deleting a payment moves
// the documents' settled amounts and their "Paid" status in the same transaction.
#include "api/Fields.h"
#include "api/ListResource.h"
#include "api/Registry.h"
#include "api/payments.h"
#include "api/payments_parts.h"
#include "format/Format.h"
#include "format/Money.h"
#include "http/Http.h"
#include "ledger/Paise.h"
#include "ledger/SaleRecord.h"
#include "rules/DocumentKinds.h"

#include <QJsonArray>

#include <algorithm>
#include <array>
#include <map>
#include <set>

namespace qv::server::api {

using http::Access;
using http::Context;
using http::HttpError;

namespace {

// Each allocation costs a read of its bill and up to three writes inside one transaction, so this
// bounds how long a single request keeps those rows locked.
constexpr int kMaxAllocations = 200;
constexpr int kDefaultPageSize = 20;

// Drives both the reading of the request and the INSERT in createPayment, which takes its column
// list, placeholders and values from this table. The direction is not marked required here because
// checkPayment turns down an empty one itself.
constexpr std::array<Field, 8> kFields{{
    {.json = "direction", .column = "direction", .label = "Direction", .maxChars = 8},
    {.json = "date", .column = "payment_date", .label = "Payment date", .required = true, .maxChars = 40,
     .requiredMessage = "Payment date is required."},
    {.json = "amount", .column = "amount_paise", .type = FieldType::Money, .label = "Amount", .required = true,
     .requiredMessage = "Enter the amount of the payment.", .numericText = true},
    {.json = "tdsAmount", .column = "tds_paise", .type = FieldType::Money, .label = "TDS amount", .fallback = "0", .numericText = true},
    {.json = "mode", .column = "mode", .label = "Payment mode", .maxChars = 32, .fallback = "Cash"},
    {.json = "reference", .column = "reference", .label = "Reference"},
    {.json = "notes", .column = "notes", .label = "Notes", .maxChars = kLongTextChars},
    {.json = "partyName", .column = "party_name", .label = "Party", .maxChars = kNameChars},
}};

// The amount falls back to 0 but tdsAmount has no fallback: its absence must stay distinguishable
// from an explicit 0, and readAllocations tests it for null.
constexpr std::array<Field, 3> kAllocationFields{{
    {.json = "documentNumber", .column = "document_number", .label = "Bill number"},
    {.json = "amount", .column = "amount_paise", .type = FieldType::Money, .label = "Amount", .fallback = "0", .numericText = true},
    {.json = "tdsAmount", .column = "tds_paise", .type = FieldType::Money, .label = "TDS amount", .numericText = true},
}};

// The spellings that get stored. checkPayment repeats the same list in its error text, so a new
// mode has to be added in both places.
constexpr std::array<const char*, 6> kModes{"Cash", "UPI", "Bank Transfer", "Cheque", "Card", "Other"};

const QString kNotFound = QStringLiteral("Payment not found");

QString rupeesText(qint64 paise) { return qv::formatRupees(qv::rupeesFromPaise(paise)); }

// A null that still carries the 64-bit integer type, for binding to the id columns.
QVariant nullId() { return QVariant(QMetaType::fromType<qlonglong>()); }

// One bill named by an allocation, as stored now.
struct Bill {
    qint64 id = 0;
    QString label; // "INV-7", "Purchase #3"
    QString partyName;
    std::optional<qint64> partyId; // a purchase's supplier record
    // What was due when findBill read the row; cash and TDS together may not exceed it.
    qint64 owedPaise = 0;
};

// After readAllocations exactly one of documentNumber and purchaseId is set, the number for money
// in and the id for money out. Later steps tell a sale from a purchase by whether documentNumber
// is empty. The bill stays blank until settleBills looks it up.
struct Allocation {
    QString documentNumber;
    qint64 purchaseId = 0;
    qint64 amountPaise = 0;
    std::optional<qint64> tdsPaise; // none: a share of the payment's TDS is given to it
    Bill bill;
};

// A payment while it is being recorded. The party can come from the request, from a customers row
// or from a bill, so partyName here may differ from the one in the record until createPayment
// copies it back.
struct Payment {
    Record record;
    QString direction;
    std::optional<qint64> partyId;
    QString partyName;
    std::vector<Allocation> allocations;
};

// "in" or "out", the day (a date-time gives its day), an amount above 0, a known mode.
void checkPayment(Record& in)
{
    // Trimmed and lower-cased before it is stored, because readAllocations and the list's sums
    // compare it with exactly "in" and "out".
    const QString direction = in.text("direction").trimmed().toLower();
    if (direction != QLatin1String("in") && direction != QLatin1String("out"))
        throw HttpError(422, QStringLiteral("direction must be \"in\" (received) or \"out\" (paid)."));
    in.set("direction", direction);
    // Only the first ten characters count: "2025-01-05T18:30:00Z" is stored as "2025-01-05", the
    // day as written, with no time zone conversion.
    const QString day = in.text("date").trimmed().left(10);
    if (!QDate::fromString(day, Qt::ISODate).isValid())
        throw HttpError(422, QStringLiteral("Payment date must be a date such as 2025-01-05."));
    in.set("date", day);
    // The value is in paise here, so the smallest payment that passes is 1, or ₹0.01.
    if (in.value("amount").toLongLong() <= 0)
        throw HttpError(422, QStringLiteral("The amount must be more than ₹0."));
    if (in.value("tdsAmount").toLongLong() < 0)
        throw HttpError(422, QStringLiteral("The TDS amount must not be negative."));
    const QString mode = in.text("mode").trimmed();
    // Case is ignored for the match but the listed spelling is what gets stored: "upi" becomes
    // "UPI".
    const auto known = std::find_if(kModes.begin(), kModes.end(), [&](const char* m) { return mode.compare(QLatin1String(m), Qt::CaseInsensitive) == 0; });
    if (known == kModes.end())
        throw HttpError(422, QStringLiteral("Payment mode must be one of Cash, UPI, Bank Transfer, Cheque, Card or Other."));
    in.set("mode", QString::fromLatin1(*known));
    in.set("partyName", in.text("partyName").trimmed());
}

// Reads and checks the allocations as far as the request alone allows; whether the bills exist and
// what they owe is left to settleBills, inside the transaction. Errors name the entry by its
// position, counted from 1.
std::vector<Allocation> readAllocations(const http::JsonBody& body, const QString& direction)
{
    // A missing list reads as an empty one, which makes the whole payment an advance.
    const QJsonArray list = body.array(QStringLiteral("allocations")).value_or(QJsonArray());
    if (list.size() > kMaxAllocations)
        throw HttpError(422, QStringLiteral("A payment can be set against at most %1 bills.").arg(kMaxAllocations));
    const bool in = direction == QLatin1String("in");
    std::vector<Allocation> out;
    std::set<QString> seen;
    for (qsizetype i = 0; i < list.size(); ++i) {
        const QString where = QStringLiteral("Allocation %1").arg(i + 1);
        if (!list.at(i).isObject())
            throw HttpError(422, where + QStringLiteral(" must be an object."));
        const http::JsonBody one(list.at(i).toObject());
        Allocation a;
        try {
            const Record r(kAllocationFields, one);
            a.documentNumber = r.text("documentNumber");
            a.amountPaise = r.value("amount").toLongLong();
            // Set only when the request gave a value, so an explicit 0 is kept apart from no
            // value.
            if (!r.value("tdsAmount").isNull())
                a.tdsPaise = r.value("tdsAmount").toLongLong();
            // Without a purchaseId the field stays 0, which the checks below read as "names no
            // purchase".
            if (const std::optional<qint64> id = one.id(QStringLiteral("purchaseId")))
                a.purchaseId = *id;
        } catch (const HttpError& e) {
            // The field error is thrown again with its own status, only prefixed with the
            // position, as in "Allocation 2: ...".
            throw HttpError(e.status(), where + QStringLiteral(": ") + e.message());
        }
        // Naming both kinds of bill is refused as well as naming the wrong one, since
        // createPayment picks the table to update from documentNumber alone.
        if (in && (a.documentNumber.isEmpty() || a.purchaseId))
            throw HttpError(422, where + QStringLiteral(" must name a bill by its documentNumber."));
        if (!in && (a.purchaseId <= 0 || !a.documentNumber.isEmpty()))
            throw HttpError(422, where + QStringLiteral(" must name a purchase by its purchaseId."));
        if (a.amountPaise < 0 || a.tdsPaise.value_or(0) < 0)
            throw HttpError(422, where + QStringLiteral(": amounts must not be negative."));
        // An entry of TDS alone passes, such as amount 0 with a TDS of ₹50. An entry with amount 0
        // and no TDS named counts as 0 and is refused.
        if (a.amountPaise + a.tdsPaise.value_or(0) <= 0)
            throw HttpError(422, where + QStringLiteral(": the amount must be more than ₹0."));
        // A bill may appear only once because each entry is compared with the full amount owed:
        // two entries of ₹60 on a bill owing ₹100 would each pass, yet settle ₹120.
        const QString key = in ? a.documentNumber : QString::number(a.purchaseId);
        if (!seen.insert(key).second)
            throw HttpError(422, QStringLiteral("%1 is listed twice.").arg(in ? a.documentNumber : QStringLiteral("Purchase #") + key));
        out.push_back(std::move(a));
    }
    return out;
}

// PostgreSQL locks the bill rows a payment changes (SQLite's write transaction holds the database).
QString forUpdate(const db::Sql& sql) { return sql.dialect() == db::Dialect::Postgres ? QStringLiteral(" FOR UPDATE") : QString(); }

// Looks up the bill within the account and works out what it owes. It has to run inside the
// caller's transaction, as the lock taken on PostgreSQL lasts only until that ends.
Bill findBill(db::Sql& sql, qint64 accountId, const Allocation& a)
{
    if (!a.documentNumber.isEmpty()) {
        const auto row = sql.one(QStringLiteral("SELECT id, document_type, status, total_paise, settled_paise, credited_paise, client_name FROM invoices "
                                                "WHERE account_id = ? AND invoice_number = ?")
                                     + forUpdate(sql),
                                 {accountId, a.documentNumber});
        if (!row)
            throw HttpError(404, QStringLiteral("Bill %1 not found").arg(a.documentNumber));
        const billing::DocumentKind& kind = billing::documentKind(row->value(QStringLiteral("document_type")).toString());
        const QString status = row->value(QStringLiteral("status")).toString();
        // Only kinds with a positive saleSign can be paid, and a cancelled document cannot,
        // whatever the case or padding of its stored status.
        if (kind.saleSign <= 0 || status.trimmed().compare(QLatin1String("Cancelled"), Qt::CaseInsensitive) == 0)
            throw HttpError(422,
                            QStringLiteral("%1 is %2: it takes no payment.")
                                .arg(a.documentNumber, kind.saleSign <= 0 ? QStringLiteral("a ") + kind.label.toLower() : QStringLiteral("cancelled")));
        // An invoice gives only its client's name and no party id, so money in is matched to its
        // party by name.
        return {row->value(QStringLiteral("id")).toLongLong(), a.documentNumber, row->value(QStringLiteral("client_name")).toString(), std::nullopt,
                payments::rowBalance(*row).duePaise};
    }
    const auto row = sql.one(QStringLiteral("SELECT id, supplier_id, supplier_name, total_paise, settled_paise FROM purchases WHERE account_id = ? AND id = ?")
                                 + forUpdate(sql),
                             {accountId, a.purchaseId});
    if (!row)
        throw HttpError(404, QStringLiteral("Purchase #%1 not found").arg(a.purchaseId));
    // A purchase may have no supplier record; the null is kept as "no id" so that it is not taken
    // for record 0.
    const QVariant supplier = row->value(QStringLiteral("supplier_id"));
    return {a.purchaseId, QStringLiteral("Purchase #%1").arg(a.purchaseId), row->value(QStringLiteral("supplier_name")).toString(),
            supplier.isNull() ? std::nullopt : std::optional<qint64>(supplier.toLongLong()),
            payments::purchaseBalance(row->value(QStringLiteral("total_paise")).toLongLong(), row->value(QStringLiteral("settled_paise")).toLongLong()).duePaise};
}

// The bills, checked against the party and what each still owes; the payment's TDS spread over the
// allocations that name none, each taking what its cash leaves owing. Bills are read in one order so
// that concurrent payments lock them in that order.
void settleBills(db::Sql& sql, qint64 accountId, Payment& p)
{
    // Pointers are sorted rather than the allocations themselves, which keeps the request's order
    // for the steps below and for the inserts.
    std::vector<Allocation*> ordered;
    for (Allocation& a : p.allocations)
        ordered.push_back(&a);
    std::sort(ordered.begin(), ordered.end(), [](const Allocation* x, const Allocation* y) {
        // Within one payment all entries use the same kind of key, so this sorts by bill number
        // for money in and by id for money out.
        return std::tie(x->documentNumber, x->purchaseId) < std::tie(y->documentNumber, y->purchaseId);
    });
    // Two payments that both touch INV-7 and INV-9 ask for INV-7 first, so neither can hold one
    // bill while waiting for the other.
    for (Allocation* a : ordered)
        a->bill = findBill(sql, accountId, *a);

    for (const Allocation& a : p.allocations) {
        // The same supplier record is enough for a match even when the names differ, for example
        // when the name on the purchase is no longer the one on the record. Otherwise the names
        // are compared through their party keys.
        const bool sameRecord = p.partyId && a.bill.partyId && *p.partyId == *a.bill.partyId;
        // With no party in the request, the name and id are taken from the bill, and the bills
        // after it are compared with that party.
        if (p.partyName.isEmpty() && !p.partyId) {
            p.partyName = a.bill.partyName.trimmed();
            p.partyId = a.bill.partyId;
        } else if (!sameRecord && ledger::partyKey(a.bill.partyName) != ledger::partyKey(p.partyName)) {
            throw HttpError(422, QStringLiteral("%1 is for %2, not for %3.")
                                     .arg(a.bill.label, a.bill.partyName.trimmed().isEmpty() ? QStringLiteral("a walk-in customer") : a.bill.partyName.trimmed(),
                                          p.partyName));
        }
    }

    const qint64 amount = p.record.value("amount").toLongLong();
    const qint64 tds = p.record.value("tdsAmount").toLongLong();
    const bool tdsGiven = std::any_of(p.allocations.begin(), p.allocations.end(), [](const Allocation& a) { return a.tdsPaise.has_value(); });
    qint64 cash = 0;
    qint64 tdsLeft = tds;
    for (Allocation& a : p.allocations) {
        if (!tdsGiven)
            a.tdsPaise = std::clamp<qint64>(a.bill.owedPaise - a.amountPaise, 0, tdsLeft);
        tdsLeft -= *a.tdsPaise;
        cash += a.amountPaise;
        // Cash and TDS both settle the bill: one owing ₹1,000 takes ₹900 with ₹100 of TDS, but not
        // ₹901 with ₹100.
        if (a.amountPaise + *a.tdsPaise > a.bill.owedPaise)
            throw HttpError(422, QStringLiteral("%1 owes %2: %3 is more than that.")
                                     .arg(a.bill.label, rupeesText(a.bill.owedPaise), rupeesText(a.amountPaise + *a.tdsPaise)));
    }
    // Only the excess is an error. A payment of ₹1,000 with ₹700 set against bills is accepted and
    // leaves ₹300 as an advance.
    if (cash > amount)
        throw HttpError(422, QStringLiteral("The bills are given %1, more than the payment of %2.").arg(rupeesText(cash), rupeesText(amount)));
    // tdsLeft goes below zero when the bills name too much: a payment's TDS of ₹50 against ₹30 and
    // ₹40 leaves -₹20, and tds - tdsLeft gives the ₹70 shown in the message.
    if (tdsLeft < 0)
        throw HttpError(422, QStringLiteral("The bills are given %1 of TDS, more than the payment's %2.").arg(rupeesText(tds - tdsLeft), rupeesText(tds)));
}

// Builds the payment from the request and checks what needs no bill. checkPayment comes first
// because readAllocations relies on the normalized direction.
Payment readPayment(Context& ctx, db::Sql& sql)
{
    const http::JsonBody& body = ctx.body();
    Payment p{Record(kFields, body), {}, body.id(QStringLiteral("partyId")), {}, {}};
    checkPayment(p.record);
    p.direction = p.record.text("direction");
    p.partyName = p.record.text("partyName");
    p.allocations = readAllocations(body, p.direction);
    // When a party record is named, its stored name replaces the one sent, and the lookup by
    // account keeps another account's record from being used.
    if (p.partyId) {
        const auto party = sql.one(QStringLiteral("SELECT full_name FROM customers WHERE account_id = ? AND id = ?"), {ctx.accountId(), *p.partyId});
        if (!party)
            throw HttpError(404, QStringLiteral("Party not found"));
        p.partyName = party->value(QStringLiteral("full_name")).toString().trimmed();
    }
    return p;
}

// Records the payment, its allocations and the bills' new settled amounts as one unit, then
// replies with the payment as stored.
void createPayment(Context& ctx)
{
    db::Sql sql(ctx.db());
    Payment p = readPayment(ctx, sql);
    // Opened before settleBills so that the balances it checks cannot change before the updates
    // below are made.
    db::Transaction tx(sql);
    settleBills(sql, ctx.accountId(), p);
    // The name may have come from a customers row or a bill, and it must be in the record before
    // values() is read for the INSERT.
    p.record.set("partyName", p.partyName);

    // Cash and TDS together, so with TDS this can exceed the payment's own amount: ₹900 of cash
    // and ₹100 of TDS fully set against bills gives ₹1,000.
    qint64 allocated = 0;
    QStringList texts{p.partyName, p.record.text("reference"), p.record.text("notes"), p.record.text("mode")};
    for (const Allocation& a : p.allocations) {
        allocated += a.amountPaise + *a.tdsPaise;
        // With the labels in the search text, the list's search for "INV-7" also finds the
        // payments that settled it.
        texts << a.bill.label;
    }
    const qint64 now = db::nowMs();
    QVariantList params{ctx.accountId()};
    // The order must follow the column list of the INSERT below: account, the table's fields,
    // party id, party key, allocated sum, search text and the two times.
    params << p.record.values() << (p.partyId ? QVariant(*p.partyId) : nullId()) << ledger::partyKey(p.partyName) << allocated << searchText(texts) << now
           << now;
    // The placeholders bring their own leading comma, which is why %2 directly follows the first
    // question mark.
    const qint64 id = sql.insert(QStringLiteral("INSERT INTO payments (account_id, %1, party_id, party_key, allocated_paise, search_text, created_at, updated_at) "
                                                "VALUES (?%2, ?, ?, ?, ?, ?, ?) RETURNING id")
                                     .arg(columnList(kFields), placeholders(kFields)),
                                 params);
    for (const Allocation& a : p.allocations) {
        const bool sale = !a.documentNumber.isEmpty();
        // One of invoice_id and purchase_id is null in each row; deletePayment uses that to find
        // the table to correct.
        sql.change(QStringLiteral("INSERT INTO payment_allocations (account_id, payment_id, invoice_id, purchase_id, document_number, amount_paise, tds_paise) "
                                  "VALUES (?, ?, ?, ?, ?, ?, ?)"),
                   {ctx.accountId(), id, sale ? QVariant(a.bill.id) : nullId(), sale ? nullId() : QVariant(a.bill.id), a.documentNumber, a.amountPaise,
                    *a.tdsPaise});
        // Adds to the stored amount, so what earlier payments settled is kept.
        sql.change(QStringLiteral("UPDATE %1 SET settled_paise = settled_paise + ? WHERE account_id = ? AND id = ?")
                       .arg(sale ? QStringLiteral("invoices") : QStringLiteral("purchases")),
                   {a.amountPaise + *a.tdsPaise, ctx.accountId(), a.bill.id});
        // Runs after the settled amount has changed, as the document's status depends on it.
        // Purchases get no such step.
        if (sale)
            payments::reconcileDocument(sql, ctx.accountId(), a.bill.id, true);
    }
    tx.commit();
    ctx.reply(201, QJsonObject{{QStringLiteral("payment"), paymentparts::paymentJson(sql, ctx.accountId(), id)}});
}

void fetchPayment(Context& ctx)
{
    db::Sql sql(ctx.db());
    // An empty object stands for a payment this account does not have.
    const QJsonObject payment = paymentparts::paymentJson(sql, ctx.accountId(), ctx.idParam(0));
    if (payment.isEmpty())
        throw HttpError(404, kNotFound);
    ctx.reply(200, QJsonObject{{QStringLiteral("payment"), payment}});
}

// Undoes createPayment: removes the rows and takes the settled amounts back off the bills.
void deletePayment(Context& ctx)
{
    const qint64 id = ctx.idParam(0);
    db::Sql sql(ctx.db());
    db::Transaction tx(sql);
    // On PostgreSQL the lock makes a second delete of the same payment wait; it then finds no row
    // and answers 404, so the bills are not reduced twice.
    if (!sql.one(QStringLiteral("SELECT id FROM payments WHERE account_id = ? AND id = ?") + forUpdate(sql), {ctx.accountId(), id}))
        throw HttpError(404, kNotFound);
    // Read before the rows are deleted, since they alone say how much each bill was given. The sum
    // of cash and TDS is the same one createPayment added.
    const auto allocations = sql.all(QStringLiteral("SELECT invoice_id, purchase_id, amount_paise + tds_paise AS settled FROM payment_allocations "
                                                    "WHERE account_id = ? AND payment_id = ? ORDER BY document_number, purchase_id"),
                                     {ctx.accountId(), id});
    sql.change(QStringLiteral("DELETE FROM payment_allocations WHERE account_id = ? AND payment_id = ?"), {ctx.accountId(), id});
    sql.change(QStringLiteral("DELETE FROM payments WHERE account_id = ? AND id = ?"), {ctx.accountId(), id});
    for (const db::Row& a : allocations) {
        const qint64 settled = a.value(QStringLiteral("settled")).toLongLong();
        const QVariant invoice = a.value(QStringLiteral("invoice_id"));
        if (!invoice.isNull()) {
            sql.change(QStringLiteral("UPDATE invoices SET settled_paise = settled_paise - ? WHERE account_id = ? AND id = ?"),
                       {settled, ctx.accountId(), invoice.toLongLong()});
            // With less settled, the document may no longer count as paid, so its status is worked
            // out again after the subtraction.
            payments::reconcileDocument(sql, ctx.accountId(), invoice.toLongLong(), true);
        } else {
            sql.change(QStringLiteral("UPDATE purchases SET settled_paise = settled_paise - ? WHERE account_id = ? AND id = ?"),
                       {settled, ctx.accountId(), a.value(QStringLiteral("purchase_id")).toLongLong()});
        }
    }
    tx.commit();
    ctx.reply(200, http::messageObject(QStringLiteral("Payment deleted.")));
}

// Gives the day or an empty string when the parameter is absent. Unlike checkPayment it does not
// cut a date-time down: anything other than ten characters is refused.
QString dayQuery(const Context& ctx, const char* key)
{
    const QString text = ctx.query(QLatin1String(key)).trimmed();
    if (!text.isEmpty() && (text.size() != 10 || !QDate::fromString(text, Qt::ISODate).isValid()))
        throw HttpError(422, QStringLiteral("%1 must be a date such as 2025-01-05.").arg(QLatin1String(key)));
    return text;
}

// Lenient on purpose of paging: an absent value, "abc" or "-3" gives the fallback, and a number
// above max gives max.
qint64 positiveQuery(const Context& ctx, const char* key, qint64 fallback, qint64 max)
{
    bool ok = false;
    const qint64 n = ctx.query(QLatin1String(key)).trimmed().toLongLong(&ok);
    return ok && n > 0 ? std::min(n, max) : fallback;
}

// GET /api/payments?page=&pageSize=&q=&direction=&from=&to=&partyId= : newest first, with the sums
// received and paid over every matching payment.
void listPayments(Context& ctx)
{
    // The cap also keeps the offset product further down from overflowing for any ordinary page
    // size.
    const qint64 page = positiveQuery(ctx, "page", 1, 1'000'000'000);
    const qint64 pageSize = positiveQuery(ctx, "pageSize", kDefaultPageSize, kMaxPageSize);
    // Conditions and params grow together and in the same order, since the placeholders are
    // positional. User input goes only into params. The sums and the page share both, so they
    // cover the same payments.
    QString where = QStringLiteral("account_id = ?");
    QVariantList params{ctx.accountId()};
    const QString direction = ctx.query(QStringLiteral("direction")).trimmed().toLower();
    // No direction, or "all", adds no condition; any other word is an error.
    if (direction == QLatin1String("in") || direction == QLatin1String("out")) {
        where += QStringLiteral(" AND direction = ?");
        params << direction;
    } else if (!direction.isEmpty() && direction != QLatin1String("all")) {
        throw HttpError(422, QStringLiteral("direction must be \"in\", \"out\" or \"all\"."));
    }
    if (const QString from = dayQuery(ctx, "from"); !from.isEmpty()) {
        where += QStringLiteral(" AND payment_date >= ?");
        // Both day bounds are inclusive, so equal from and to select that single day.
        params << from;
    }
    if (const QString to = dayQuery(ctx, "to"); !to.isEmpty()) {
        where += QStringLiteral(" AND payment_date <= ?");
        params << to;
    }
    const QString party = ctx.query(QStringLiteral("partyId")).trimmed();
    // A malformed id is an error rather than being ignored, which would list every party's
    // payments. The filter goes by record id, so payments stored with only a party name do not
    // match.
    if (!party.isEmpty()) {
        bool ok = false;
        const qint64 id = party.toLongLong(&ok);
        if (!ok || id <= 0)
            throw HttpError(422, QStringLiteral("partyId must be a record id."));
        where += QStringLiteral(" AND party_id = ?");
        params << id;
    }
    const QString search = ctx.query(QStringLiteral("q")).trimmed().toLower();
    // Both dialects' functions do a plain substring test, so "%" and "_" in a search stand for
    // themselves, as they would not with LIKE.
    if (!search.isEmpty()) {
        http::checkLength(search, kIdentifierChars, QStringLiteral("The search"));
        where += ctx.db().dialect() == db::Dialect::Sqlite ? QStringLiteral(" AND instr(search_text, ?) > 0") : QStringLiteral(" AND strpos(search_text, ?) > 0");
        params << search;
    }
    db::Sql sql(ctx.db());
    // An aggregate without GROUP BY gives one row even when nothing matches, which is why the
    // result is dereferenced without a test.
    const db::Row sums = *sql.one(QStringLiteral("SELECT COUNT(*) AS n, %1 AS received, %2 AS paid FROM payments WHERE ")
                                          .arg(ledger::sumSql(sql.dialect(), QStringLiteral("CASE WHEN direction = 'in' THEN amount_paise ELSE 0 END")),
                                               ledger::sumSql(sql.dialect(), QStringLiteral("CASE WHEN direction = 'out' THEN amount_paise ELSE 0 END")))
                                      + where,
                                  params);
    const qint64 total = sums.value(QStringLiteral("n")).toLongLong();
    QJsonArray records;
    // A page past the end gives an empty list without a query: with 45 payments and a size of 20,
    // page 3 starts at 40 and is read, page 4 would start at 60.
    if ((page - 1) * pageSize < total) {
        // A copy, with the limit and offset appended last to match their place in the statement.
        QVariantList pageParams = params;
        pageParams << pageSize << (page - 1) * pageSize;
        std::vector<qint64> ids;
        // The id breaks ties between payments of the same day; without it rows could repeat or go
        // missing from one page to the next.
        for (const db::Row& row : sql.all(QStringLiteral("SELECT id FROM payments WHERE ") + where
                                              + QStringLiteral(" ORDER BY payment_date DESC, id DESC LIMIT ? OFFSET ?"),
                                          pageParams))
            ids.push_back(row.value(QStringLiteral("id")).toLongLong());
        records = paymentparts::paymentsJson(sql, ctx.accountId(), ids);
    }
    // totalPages rounds up and is at least 1: 45 payments at 20 a page give (45 + 19) / 20 = 3,
    // and none give 1. The two sums leave in rupees, though they are added up in paise.
    ctx.reply(200, QJsonObject{{QStringLiteral("payments"), records},
                               {QStringLiteral("pagination"), QJsonObject{{QStringLiteral("page"), page},
                                                                          {QStringLiteral("pageSize"), pageSize},
                                                                          {QStringLiteral("total"), total},
                                                                          {QStringLiteral("totalPages"), std::max<qint64>(1, (total + pageSize - 1) / pageSize)}}},
                               {QStringLiteral("summary"), QJsonObject{{QStringLiteral("totalIn"), qv::rupeesFromPaise(ledger::sumPaise(sums.value(QStringLiteral("received"))))},
                                                                       {QStringLiteral("totalOut"), qv::rupeesFromPaise(ledger::sumPaise(sums.value(QStringLiteral("paid"))))}}}});
}

} // namespace

// The table is local to this file; this gives the other payment code access to the same
// definition.
Fields paymentparts::paymentFields() { return kFields; }

void registerPayments(http::Router& r)
{
    const QString all = QStringLiteral("/api/payments");
    r.get(all, Access::User, listPayments);
    r.post(all, Access::User, createPayment);
    // Cannot be mistaken for a payment's id, because the id routes accept digits only. The digits
    // they capture are what idParam(0) reads.
    r.get(all + QStringLiteral("/open-bills"), Access::User, paymentparts::openBills);
    r.get(all + QStringLiteral("/(\\d+)"), Access::User, fetchPayment);
    r.del(all + QStringLiteral("/(\\d+)"), Access::User, deletePayment);
    paymentparts::registerDues(r);
}

} // namespace qv::server::api
