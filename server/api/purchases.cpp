// Bills received from suppliers. A purchase keeps its lines as sent (numbers normalised); the service
// computes its total and raises the stock of every line that names a product of the account, with a
// "purchase" movement, in the same transaction. An edit or a delete moves only the difference from
// what the purchase applied before. The list answers the latest purchases, newest first.
#include "api/Fields.h"
#include "api/Registry.h"
#include "api/payments.h"
#include "api/purchases_gst.h"
#include "db/Database.h"
#include "format/Decimal.h"
#include "format/Format.h"
#include "format/Money.h"
#include "Service.h"
#include "http/Http.h"
#include "ledger/BusinessClock.h"
#include "ledger/LineMatch.h"
#include "ledger/StockMovements.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <vector>

namespace qv::server::api {

using decimal::Wide;
using http::Access;
using http::Context;
using http::HttpError;

namespace {

constexpr int kMaxLines = 500;
constexpr int kListLimit = 500; // the list answers this many of the latest purchases
constexpr int kDecimals = 6; // quantities and unit costs are kept to six decimals

constexpr std::array<Field, 4> kFields{{
    {.json = "supplierName", .column = "supplier_name", .label = "Supplier", .required = true, .maxChars = kNameChars,
     .requiredMessage = "Select or enter a supplier."},
    {.json = "amountPaid", .column = "amount_paid_paise", .type = FieldType::Money, .label = "Amount paid", .fallback = "0",
     .numericText = true, .nonNegative = true},
    {.json = "notes", .column = "notes", .label = "Notes", .maxChars = kLongTextChars},
    {.json = "status", .column = "status", .label = "Status", .maxChars = 32, .fallback = "received"},
}};

// One checked line of the bill, the common source for the stored payload, the total and the stock
// change.
struct Line {
    std::optional<qint64> productId;
    QString productName;
    QString barcode;
    Wide quantity = 0; // × 10^kDecimals
    // Rupees per unit, scaled like quantity.
    Wide cost = 0;
    // A line that doesn't count is still stored and summed into the total, but moves no stock. At
    // least one line of a purchase must count.
    bool counts() const { return quantity > 0 && !productName.trimmed().isEmpty(); }
};

// A line's number: a JSON number or numeric text; absent, null or blank is 0; never negative.
Wide lineNumber(const QJsonObject& line, const QString& key, int index, double max)
{
    const QJsonValue v = line.value(key);
    const QString text = v.isString() ? v.toString().trimmed() : QString();
    if (v.isUndefined() || v.isNull() || (v.isString() && text.isEmpty()))
        return 0;
    const QString where = QStringLiteral("Line %1: %2").arg(index + 1).arg(key);
    std::optional<Wide> n;
    if (v.isDouble())
        n = decimal::fromDouble(v.toDouble(), kDecimals);
    else if (v.isString())
        n = decimal::parse(text, kDecimals);
    if (!n && v.isDouble())
        throw HttpError(422, where + QStringLiteral(" is too large.")); // JSON numbers are finite
    if (!n)
        throw HttpError(422, where + QStringLiteral(" must be a number or empty."));
    if (*n < 0)
        throw HttpError(422, where + QStringLiteral(" must not be negative."));
    if (*n >= Wide(max) * decimal::pow10(kDecimals))
        throw HttpError(422, where + QStringLiteral(" is too large."));
    return *n;
}

Line readLine(const QJsonValue& value, int index)
{
    if (!value.isObject())
        throw HttpError(422, QStringLiteral("Line %1 must be an object.").arg(index + 1));
    const QJsonObject object = value.toObject();
    const http::JsonBody in(object);
    const QString where = QStringLiteral("Line %1").arg(index + 1);
    Line line;
    line.productId = in.id(QStringLiteral("productId"));
    // Kept untrimmed, unlike the barcode; counts() trims only for its own test.
    line.productName = in.text(QStringLiteral("productName"), QStringLiteral(""));
    line.barcode = in.text(QStringLiteral("barcode"), QStringLiteral("")).trimmed();
    http::checkLength(line.productName, kNameChars, where + QStringLiteral(" name"));
    http::checkLength(line.barcode, kIdentifierChars, where + QStringLiteral(" barcode"));
    // Read from the raw object through lineNumber, since these two may arrive as numeric text.
    line.quantity = lineNumber(object, QStringLiteral("quantity"), index, kMaxQuantity);
    line.cost = lineNumber(object, QStringLiteral("purchasePrice"), index, kMaxRupees);
    return line;
}

// The line as stored: numbers as numbers (blank as 0), the id as a number or null.
QJsonObject storedLine(const Line& line)
{
    // JSON numbers are doubles, which hold ids exactly up to 2^53.
    QJsonObject out{{QStringLiteral("productId"), line.productId ? QJsonValue(double(*line.productId)) : QJsonValue()},
                    {QStringLiteral("productName"), line.productName},
                    {QStringLiteral("quantity"), decimal::toDouble(line.quantity, kDecimals)},
                    {QStringLiteral("purchasePrice"), decimal::toDouble(line.cost, kDecimals)}};
    if (!line.barcode.isEmpty())
        out.insert(QStringLiteral("barcode"), line.barcode);
    return out;
}

std::vector<Line> readLines(const http::JsonBody& body)
{
    // A body without "items" is treated as an empty list and refused by the check below.
    const QJsonArray array = body.array(QStringLiteral("items")).value_or(QJsonArray());
    if (array.size() > kMaxLines)
        throw HttpError(422, QStringLiteral("A purchase holds at most %1 lines.").arg(kMaxLines));
    std::vector<Line> lines;
    for (qsizetype i = 0; i < array.size(); ++i)
        lines.push_back(readLine(array.at(i), int(i)));
    // none_of is also true for an empty list, so no lines and no counting lines give the same
    // message.
    if (std::none_of(lines.begin(), lines.end(), [](const Line& l) { return l.counts(); }))
        throw HttpError(422, QStringLiteral("Add at least one item with quantity."));
    return lines;
}

// Σ quantity × cost, rounded once to the paisa (halves away from zero).
qint64 totalPaise(const std::vector<Line>& lines)
{
    Wide sum = 0;
    for (const Line& line : lines)
        sum += line.quantity * line.cost;
    const Wide paise = decimal::roundDiv(sum, decimal::pow10(2 * kDecimals - 2));
    if (paise >= Wide(kMaxPaise))
        throw HttpError(422, QStringLiteral("The purchase total is too large."));
    return qint64(paise);
}

// The reference of a purchase's movements; edits keep the id and may change the supplier.
QString stockReference(qint64 id, const QString& supplier) { return QStringLiteral("Purchase #%1 · %2").arg(id).arg(supplier); }

// Quantity per product that the counting lines name (services hold no stock).
std::map<qint64, Wide> wantedStock(const ledger::ItemMatcher& matcher, const std::vector<Line>& lines)
{
    std::map<qint64, Wide> out;
    for (const Line& line : lines) {
        if (!line.counts())
            continue;
        QJsonObject named{{QStringLiteral("productName"), line.productName}, {QStringLiteral("barcode"), line.barcode}};
        if (line.productId)
            named.insert(QStringLiteral("productId"), double(*line.productId));
        if (const ledger::ItemRef* item = matcher.match(named); item && item->holdsStock())
            out[item->id] += line.quantity;
    }
    return out;
}

// What the purchase's earlier movements applied, per item.
std::map<qint64, double> appliedStock(db::Sql& sql, qint64 accountId, qint64 id)
{
    std::map<qint64, double> out;
    const auto rows = sql.all(QStringLiteral("SELECT item_id, SUM(quantity_change) AS applied FROM stock_movements WHERE account_id = ? "
                                             "AND reason IN ('purchase', 'purchase_return') AND reference LIKE ? GROUP BY item_id"),
                              {accountId, QStringLiteral("Purchase #%1 · %").arg(id)});
    for (const db::Row& row : rows)
        out[row.value(QStringLiteral("item_id")).toLongLong()] = row.value(QStringLiteral("applied")).toDouble();
    return out;
}

// Brings the stock to what the purchase's lines say now, recording only the difference from what it
// applied before: "purchase" for stock coming in, "purchase_return" for stock going back (a lowered
// quantity, a removed line, a deleted purchase). Items are updated in id order, so concurrent saves
// lock them in the same order.
void applyStock(db::Sql& sql, qint64 accountId, qint64 id, const std::vector<Line>& lines, const QString& reference)
{
    const ledger::ItemMatcher matcher(sql, accountId);
    std::map<qint64, double> changes;
    for (const auto& [item, quantity] : wantedStock(matcher, lines))
        changes[item] = decimal::toDouble(quantity, kDecimals);
    for (const auto& [item, quantity] : appliedStock(sql, accountId, id))
        changes[item] -= quantity;
    const qint64 now = db::nowMs();
    for (const auto& [itemId, raw] : changes) {
        const double change = ledger::quantityChange(0, raw);
        const ledger::ItemRef* item = matcher.byId(itemId);
        if (change == 0 || !item)
            continue; // nothing to do, or the item is gone
        sql.change(QStringLiteral("UPDATE items SET opening_quantity = opening_quantity + ?, updated_at = ? WHERE account_id = ? AND id = ?"),
                   {change, now, accountId, itemId});
        ledger::recordMovement(sql, {.accountId = accountId, .itemId = itemId, .productName = item->name, .barcode = item->barcode,
                                     .reason = change > 0 ? QStringLiteral("purchase") : QStringLiteral("purchase_return"),
                                     .reference = reference, .change = change});
    }
}

const QString& selectColumns()
{
    static const QString columns = QStringLiteral("id, supplier_id, ") + columnList(kFields)
        + QStringLiteral(", total_paise, settled_paise, payload, created_at, updated_at");
    return columns;
}

// A stored row as JSON, without its payload.
QJsonObject purchaseJson(const db::Row& row)
{
    QJsonObject out = rowJson(kFields, row);
    const QVariant supplier = row.value(QStringLiteral("supplier_id"));
    out.insert(QStringLiteral("supplierId"), supplier.isNull() ? QJsonValue() : QJsonValue(supplier.toDouble()));
    out.insert(QStringLiteral("total"), qv::rupeesFromPaise(row.value(QStringLiteral("total_paise")).toLongLong()));
    // What its payments settled, the amount paid at entry included (kept as a payment).
    const payments::Balance balance =
        payments::purchaseBalance(row.value(QStringLiteral("total_paise")).toLongLong(), row.value(QStringLiteral("settled_paise")).toLongLong());
    out.insert(QStringLiteral("amountPaid"), qv::rupeesFromPaise(balance.paidPaise));
    out.insert(QStringLiteral("balanceDue"), qv::rupeesFromPaise(balance.duePaise));
    out.insert(QStringLiteral("createdAt"), db::isoTime(row.value(QStringLiteral("created_at"))).toString());
    out.insert(QStringLiteral("updatedAt"), db::isoTime(row.value(QStringLiteral("updated_at"))).toString());
    return out;
}

// The record's JSON with the stored payload text spliced in (the service wrote it, so it is valid).
QByteArray purchaseText(const db::Row& row)
{
    QByteArray text = QJsonDocument(purchaseJson(row)).toJson(QJsonDocument::Compact);
    const QVariant payload = row.value(QStringLiteral("payload"));
    // {"a":1} becomes {"a":1,"payload":…}. The comma is right because the object is never empty:
    // purchaseJson always inserts supplierId. Splicing avoids parsing the payload again.
    text.chop(1); // the closing brace
    text += ",\"payload\":";
    // Accepts the column as either bytes or text.
    text += payload.typeId() == QMetaType::QByteArray ? payload.toByteArray() : payload.toString().toUtf8();
    text += '}';
    return text;
}

void checkSupplier(db::Sql& sql, qint64 accountId, const std::optional<qint64>& supplierId)
{
    if (!supplierId)
        return;
    // Vendors are rows of customers with their own party_type, so a plain customer's id is
    // refused, as is one from another account.
    const auto vendor = sql.one(QStringLiteral("SELECT id FROM customers WHERE account_id = ? AND id = ? AND party_type = 'vendor'"),
                                {accountId, *supplierId});
    if (!vendor)
        throw HttpError(422, QStringLiteral("The chosen supplier is not one of your vendors. Select it again or type a supplier name."));
}

// A purchase body read and checked: the fields, the supplier's id, the lines and their stored form.
struct PurchaseBody {
    Record fields;
    std::optional<qint64> supplierId;
    std::vector<Line> lines;
    QString payload;
};

PurchaseBody readPurchase(const http::JsonBody& body)
{
    PurchaseBody out{Record(kFields, body), body.id(QStringLiteral("supplierId")), readLines(body), {}};
    out.fields.set("supplierName", out.fields.text("supplierName").trimmed());
    if (out.fields.value("amountPaid").toLongLong() < 0)
        throw HttpError(422, QStringLiteral("Amount paid must not be negative."));
    QJsonArray stored;
    for (const Line& line : out.lines)
        stored.append(storedLine(line));
    out.payload = QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("items"), stored}}).toJson(QJsonDocument::Compact));
    return out;
}

// The body's tax details (supplier, bill, per line rates) on a read purchase: its payload carries
// them and its total follows them.
purchases::TaxDetails withTax(db::Sql& sql, qint64 accountId, const http::JsonBody& body, PurchaseBody& in)
{
    QJsonArray stored;
    for (const Line& line : in.lines)
        stored.append(storedLine(line));
    purchases::TaxDetails tax = purchases::readTaxDetails(sql, accountId, body, in.supplierId, stored, totalPaise(in.lines));
    in.payload = QString::fromUtf8(QJsonDocument(tax.payload).toJson(QJsonDocument::Compact));
    return tax;
}

QVariant supplierValue(const std::optional<qint64>& id) { return id ? QVariant(*id) : QVariant(QMetaType::fromType<qlonglong>()); }

// As an object, which an error answer replaces should the commit that follows fail.
void replyPurchase(Context& ctx, db::Sql& sql, qint64 id, int status)
{
    const auto row = sql.one(QStringLiteral("SELECT ") + selectColumns() + QStringLiteral(" FROM purchases WHERE account_id = ? AND id = ?"),
                             {ctx.accountId(), id});
    ctx.reply(status, QJsonDocument::fromJson("{\"purchase\":" + purchaseText(*row) + '}').object());
}

// No advances: what was paid beyond the bill would count as paid for goods never received.
void refuseOverpaid(qint64 paidPaise, qint64 payablePaise)
{
    if (paidPaise > payablePaise)
        throw HttpError(422, QStringLiteral("Amount paid (%1) is more than the purchase total (%2).")
                                 .arg(qv::formatRupees(qv::rupeesFromPaise(paidPaise)), qv::formatRupees(qv::rupeesFromPaise(std::max<qint64>(0, payablePaise)))));
}

// Removes the payment that the purchase's own "amount paid" recorded (with its allocation); gives
// what other payments still settle of the purchase.
qint64 dropOwnPayment(db::Sql& sql, qint64 accountId, qint64 purchaseId)
{
    for (const db::Row& own : sql.all(QStringLiteral("SELECT id FROM payments WHERE account_id = ? AND purchase_id = ?"), {accountId, purchaseId})) {
        const qint64 payment = own.value(QStringLiteral("id")).toLongLong();
        const auto settled = sql.one(QStringLiteral("SELECT COALESCE(SUM(amount_paise + tds_paise), 0) AS n FROM payment_allocations "
                                                    "WHERE account_id = ? AND payment_id = ? AND purchase_id = ?"),
                                     {accountId, payment, purchaseId});
        sql.change(QStringLiteral("DELETE FROM payment_allocations WHERE account_id = ? AND payment_id = ?"), {accountId, payment});
        sql.change(QStringLiteral("DELETE FROM payments WHERE account_id = ? AND id = ?"), {accountId, payment});
        sql.change(QStringLiteral("UPDATE purchases SET settled_paise = settled_paise - ? WHERE account_id = ? AND id = ?"),
                   {settled->value(QStringLiteral("n")).toLongLong(), accountId, purchaseId});
    }
    return sql.one(QStringLiteral("SELECT settled_paise FROM purchases WHERE account_id = ? AND id = ?"), {accountId, purchaseId})
        ->value(QStringLiteral("settled_paise"))
        .toLongLong();
}

// The account's purchase, locked against concurrent edits until the transaction ends; 404 otherwise.
void lockPurchase(db::Sql& sql, qint64 accountId, qint64 id)
{
    const QString lock = sql.dialect() == db::Dialect::Postgres ? QStringLiteral(" FOR UPDATE") : QString();
    if (!sql.one(QStringLiteral("SELECT id FROM purchases WHERE account_id = ? AND id = ?") + lock, {accountId, id}))
        throw HttpError(404, QStringLiteral("Purchase not found"));
}

void createPurchase(Context& ctx)
{
    PurchaseBody in = readPurchase(ctx.body());
    db::Sql sql(ctx.db());
    const purchases::TaxDetails tax = withTax(sql, ctx.accountId(), ctx.body(), in);
    const qint64 total = tax.totalPaise;
    refuseOverpaid(in.fields.value("amountPaid").toLongLong(), total);
    db::Transaction tx(sql);
    checkSupplier(sql, ctx.accountId(), in.supplierId);
    const qint64 now = db::nowMs();
    QVariantList params{ctx.accountId(), supplierValue(in.supplierId)};
    params << in.fields.values() << total << in.payload << now << now;
    const qint64 id = sql.insert(QStringLiteral("INSERT INTO purchases (account_id, supplier_id, %1, total_paise, payload, created_at, updated_at) "
                                                "VALUES (?, ?%2, ?, ?, ?, ?) RETURNING id")
                                     .arg(columnList(kFields), placeholders(kFields)),
                                 params);
    purchases::storeBillDate(sql, ctx.accountId(), id, tax.billDate);
    applyStock(sql, ctx.accountId(), id, in.lines, stockReference(id, in.fields.text("supplierName")));
    payments::recordPurchasePayment(sql, ctx.accountId(), id, in.supplierId, in.fields.text("supplierName"), in.fields.value("amountPaid").toLongLong(),
                                    total, ledger::BusinessClock(ctx.config().timeZone).today());
    // Answered inside the transaction, so that an idempotency key is stored with its answer; as an
    // object, which an error answer replaces should the commit fail.
    replyPurchase(ctx, sql, id, 201);
    tx.commit();
}

// Replaces a purchase (a correction): the stock moves by the difference from what it applied. Its
// amount paid is what the list shows: everything paid on it, later payments included; the payment
// the purchase recorded itself becomes what is left after those.
void updatePurchase(Context& ctx)
{
    const qint64 id = ctx.idParam(0);
    PurchaseBody in = readPurchase(ctx.body());
    db::Sql sql(ctx.db());
    const purchases::TaxDetails tax = withTax(sql, ctx.accountId(), ctx.body(), in);
    const qint64 total = tax.totalPaise;
    const qint64 paid = in.fields.value("amountPaid").toLongLong();
    refuseOverpaid(paid, total);
    db::Transaction tx(sql);
    lockPurchase(sql, ctx.accountId(), id);
    checkSupplier(sql, ctx.accountId(), in.supplierId);
    const qint64 others = dropOwnPayment(sql, ctx.accountId(), id);
    if (paid < others)
        throw HttpError(422, QStringLiteral("Payments of %1 are set against this purchase on the Payments screen: the amount paid cannot be less. "
                                            "Change them there first.")
                                 .arg(qv::formatRupees(qv::rupeesFromPaise(others))));
    QVariantList params{supplierValue(in.supplierId)};
    params << in.fields.values() << total << in.payload << db::nowMs() << ctx.accountId() << id;
    sql.change(QStringLiteral("UPDATE purchases SET supplier_id = ?, %1, total_paise = ?, payload = ?, updated_at = ? WHERE account_id = ? AND id = ?")
                   .arg(assignmentList(kFields)),
               params);
    purchases::storeBillDate(sql, ctx.accountId(), id, tax.billDate);
    applyStock(sql, ctx.accountId(), id, in.lines, stockReference(id, in.fields.text("supplierName")));
    payments::recordPurchasePayment(sql, ctx.accountId(), id, in.supplierId, in.fields.text("supplierName"), paid - others, total - others,
                                    ledger::BusinessClock(ctx.config().timeZone).today());
    replyPurchase(ctx, sql, id, 200);
    tx.commit();
}

// Deletes a purchase with the payment it recorded, and takes back the stock it still holds. A purchase
// that later payments are set against stays: those payments would lose what they paid.
void deletePurchase(Context& ctx)
{
    const qint64 id = ctx.idParam(0);
    db::Sql sql(ctx.db());
    db::Transaction tx(sql);
    lockPurchase(sql, ctx.accountId(), id);
    if (dropOwnPayment(sql, ctx.accountId(), id) > 0)
        throw HttpError(409, QStringLiteral("Payments are set against this purchase. Delete them on the Payments screen first."));
    const auto row = sql.one(QStringLiteral("SELECT supplier_name FROM purchases WHERE account_id = ? AND id = ?"), {ctx.accountId(), id});
    applyStock(sql, ctx.accountId(), id, {}, stockReference(id, row->value(QStringLiteral("supplier_name")).toString()));
    sql.change(QStringLiteral("DELETE FROM purchases WHERE account_id = ? AND id = ?"), {ctx.accountId(), id});
    tx.commit();
    ctx.reply(200, http::messageObject(QStringLiteral("Purchase deleted.")));
}

void listPurchases(Context& ctx)
{
    db::Sql sql(ctx.db());
    // The id settles the order of purchases created in the same millisecond.
    const auto rows = sql.all(QStringLiteral("SELECT ") + selectColumns()
                                  + QStringLiteral(" FROM purchases WHERE account_id = ? ORDER BY created_at DESC, id DESC LIMIT ?"),
                              {ctx.accountId(), kListLimit});
    // Assembled as text because each row's payload is already JSON text; with no rows the result
    // is {"purchases":[]}.
    QByteArray out = "{\"purchases\":[";
    for (size_t i = 0; i < rows.size(); ++i) {
        if (i)
            out += ',';
        out += purchaseText(rows[i]);
    }
    out += "]}";
    ctx.replyJsonText(200, out);
}

} // namespace

void registerPurchases(http::Router& r)
{
    const QString all = QStringLiteral("/api/purchases");
    const QString one = all + QStringLiteral("/(\\d+)");
    r.get(all, Access::User, listPurchases);
    r.post(all, Access::User, createPurchase);
    r.put(one, Access::User, updatePurchase);
    r.del(one, Access::User, deletePurchase);
}

} // namespace qv::server::api
