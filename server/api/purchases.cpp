// Bills received from suppliers. A purchase keeps its lines as sent (numbers normalised); the service
// computes its total and raises the stock of every line that names an item of the account, with a
// "purchase" movement, in the same transaction. The list answers the latest purchases, newest first.
#include "api/Fields.h"
#include "api/Registry.h"
#include "api/payments.h"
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

struct Line {
    std::optional<qint64> productId;
    QString productName;
    QString barcode;
    Wide quantity = 0; // × 10^kDecimals
    Wide cost = 0;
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
    line.productName = in.text(QStringLiteral("productName"), QStringLiteral(""));
    line.barcode = in.text(QStringLiteral("barcode"), QStringLiteral("")).trimmed();
    http::checkLength(line.productName, kNameChars, where + QStringLiteral(" name"));
    http::checkLength(line.barcode, kIdentifierChars, where + QStringLiteral(" barcode"));
    line.quantity = lineNumber(object, QStringLiteral("quantity"), index, kMaxQuantity);
    line.cost = lineNumber(object, QStringLiteral("purchasePrice"), index, kMaxRupees);
    return line;
}

// The line as stored: numbers as numbers (blank as 0), the id as a number or null.
QJsonObject storedLine(const Line& line)
{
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
    const QJsonArray array = body.array(QStringLiteral("items")).value_or(QJsonArray());
    if (array.size() > kMaxLines)
        throw HttpError(422, QStringLiteral("A purchase holds at most %1 lines.").arg(kMaxLines));
    std::vector<Line> lines;
    for (qsizetype i = 0; i < array.size(); ++i)
        lines.push_back(readLine(array.at(i), int(i)));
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

// Raises the stock of each item the counting lines name, one movement per item. Items are updated
// in id order, so concurrent saves lock them in the same order.
void receiveStock(db::Sql& sql, qint64 accountId, const std::vector<Line>& lines, const QString& reference)
{
    const ledger::ItemMatcher matcher(sql, accountId);
    std::map<qint64, std::pair<ledger::ItemRef, Wide>> received;
    for (const Line& line : lines) {
        if (!line.counts())
            continue;
        QJsonObject named{{QStringLiteral("productName"), line.productName}, {QStringLiteral("barcode"), line.barcode}};
        if (line.productId)
            named.insert(QStringLiteral("productId"), double(*line.productId));
        if (const ledger::ItemRef* item = matcher.match(named)) {
            auto& entry = received.try_emplace(item->id, *item, Wide(0)).first->second;
            entry.second += line.quantity;
        }
    }
    const qint64 now = db::nowMs();
    for (const auto& [id, entry] : received) {
        const double change = decimal::toDouble(entry.second, kDecimals);
        sql.change(QStringLiteral("UPDATE items SET opening_quantity = opening_quantity + ?, updated_at = ? WHERE account_id = ? AND id = ?"),
                 {change, now, accountId, id});
        ledger::recordMovement(sql, {.accountId = accountId, .itemId = id, .productName = entry.first.name, .barcode = entry.first.barcode,
                                     .reason = QStringLiteral("purchase"), .reference = reference, .change = change});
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
    text.chop(1); // the closing brace
    text += ",\"payload\":";
    text += payload.typeId() == QMetaType::QByteArray ? payload.toByteArray() : payload.toString().toUtf8();
    text += '}';
    return text;
}

void checkSupplier(db::Sql& sql, qint64 accountId, const std::optional<qint64>& supplierId)
{
    if (!supplierId)
        return;
    const auto vendor = sql.one(QStringLiteral("SELECT id FROM customers WHERE account_id = ? AND id = ? AND party_type = 'vendor'"),
                                {accountId, *supplierId});
    if (!vendor)
        throw HttpError(422, QStringLiteral("The chosen supplier is not one of your vendors. Select it again or type a supplier name."));
}

void createPurchase(Context& ctx)
{
    const http::JsonBody& body = ctx.body();
    Record in(kFields, body);
    in.set("supplierName", in.text("supplierName").trimmed());
    const std::optional<qint64> supplierId = body.id(QStringLiteral("supplierId"));
    const std::vector<Line> lines = readLines(body);
    const qint64 total = totalPaise(lines);
    // No advances: what was paid beyond the bill would count as paid for goods never received.
    if (in.value("amountPaid").toLongLong() > total)
        throw HttpError(422, QStringLiteral("Amount paid (%1) is more than the purchase total (%2).")
                                 .arg(qv::formatRupees(qv::rupeesFromPaise(in.value("amountPaid").toLongLong())), qv::formatRupees(qv::rupeesFromPaise(total))));
    QJsonArray stored;
    for (const Line& line : lines)
        stored.append(storedLine(line));
    const QString payload = QString::fromUtf8(QJsonDocument(QJsonObject{{QStringLiteral("items"), stored}}).toJson(QJsonDocument::Compact));

    db::Sql sql(ctx.db());
    db::Transaction tx(sql);
    checkSupplier(sql, ctx.accountId(), supplierId);
    const qint64 now = db::nowMs();
    QVariantList params{ctx.accountId(), supplierId ? QVariant(*supplierId) : QVariant(QMetaType::fromType<qlonglong>())};
    params << in.values() << total << payload << now << now;
    const qint64 id = sql.insert(QStringLiteral("INSERT INTO purchases (account_id, supplier_id, %1, total_paise, payload, created_at, updated_at) "
                                                "VALUES (?, ?%2, ?, ?, ?, ?) RETURNING id")
                                     .arg(columnList(kFields), placeholders(kFields)),
                                 params);
    receiveStock(sql, ctx.accountId(), lines, QStringLiteral("Purchase #%1 · %2").arg(id).arg(in.text("supplierName")));
    payments::recordPurchasePayment(sql, ctx.accountId(), id, supplierId, in.text("supplierName"), in.value("amountPaid").toLongLong(), total,
                                    ledger::BusinessClock(ctx.config().timeZone).today());
    const auto row = sql.one(QStringLiteral("SELECT ") + selectColumns() + QStringLiteral(" FROM purchases WHERE account_id = ? AND id = ?"),
                             {ctx.accountId(), id});
    // Answered inside the transaction, so that an idempotency key is stored with its answer; as an
    // object, which an error answer replaces should the commit fail.
    ctx.reply(201, QJsonDocument::fromJson("{\"purchase\":" + purchaseText(*row) + '}').object());
    tx.commit();
}

void listPurchases(Context& ctx)
{
    db::Sql sql(ctx.db());
    const auto rows = sql.all(QStringLiteral("SELECT ") + selectColumns()
                                  + QStringLiteral(" FROM purchases WHERE account_id = ? ORDER BY created_at DESC, id DESC LIMIT ?"),
                              {ctx.accountId(), kListLimit});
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
    r.get(all, Access::User, listPurchases);
    r.post(all, Access::User, createPurchase);
}

} // namespace qv::server::api
