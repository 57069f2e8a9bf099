// Products and services of the signed-in account. Lists are paged, searched over name, SKU,
// category, description and barcode, and carry no picture (only "hasImage"); one item read by id or
// barcode is whole. A barcode names at most one item of an account; SKUs may repeat. Every change of
// the quantity goes with a stock movement in the same transaction, its reference the body's
// `stockNote`; services hold no stock (their quantity stays 0). A PUT changes only the fields its
// body carries; stock in and out are relative changes (POST …/stock).
#include "api/Fields.h"
#include "api/Registry.h"
#include "api/SearchIndex.h"
#include "api/items_store.h"
#include "db/Database.h"
#include "http/Http.h"
#include "ledger/LineMatch.h"
#include "ledger/StockMovements.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <array>
#include <cmath>

namespace qv::server::api {

using http::Access;
using http::Context;
using http::HttpError;

namespace {

const QString kNotFound = QStringLiteral("Item not found");
constexpr int kMaxCustomFields = 100;
constexpr int kDefaultPageSize = 20;
constexpr int kMaxPageSize = 100;
constexpr int kStockNoteChars = 64;

constexpr std::array<Field, 28> kFields{{
    {.json = "itemType", .column = "item_type", .label = "Item type", .maxChars = 32, .fallback = "Product"},
    {.json = "productName", .column = "product_name", .label = "Product name", .required = true, .maxChars = kNameChars},
    {.json = "sku", .column = "sku", .label = "SKU"},
    {.json = "sellingPrice", .column = "selling_price_paise", .type = FieldType::Money, .label = "Selling price", .numericText = true, .nonNegative = true},
    {.json = "sellingPriceTaxMode", .column = "selling_price_tax_mode", .label = "Selling price tax mode", .maxChars = 32, .fallback = "with_tax"},
    {.json = "taxRate", .column = "tax_rate", .type = FieldType::Number, .label = "Tax rate", .nonNegative = true, .bound = kTaxRateBound},
    {.json = "primaryUnit", .column = "primary_unit", .label = "Primary unit", .maxChars = 64},
    {.json = "hsnSac", .column = "hsn_sac", .label = "HSN/SAC", .maxChars = 64},
    {.json = "purchasePrice", .column = "purchase_price_paise", .type = FieldType::Money, .label = "Purchase price", .numericText = true, .nonNegative = true},
    {.json = "purchasePriceTaxMode", .column = "purchase_price_tax_mode", .label = "Purchase price tax mode", .maxChars = 32,
     .fallback = "with_tax"},
    {.json = "barcode", .column = "barcode", .label = "Barcode"},
    {.json = "category", .column = "category", .label = "Category", .maxChars = kNameChars},
    {.json = "description", .column = "description", .label = "Description", .maxChars = kLongTextChars},
    {.json = "openingQuantity", .column = "opening_quantity", .type = FieldType::Number, .label = "Opening quantity", .fallback = "0",
     .bound = kQuantityBound},
    {.json = "openingPurchasePrice", .column = "opening_purchase_price_paise", .type = FieldType::Money, .label = "Opening purchase price",
     .fallback = "0", .numericText = true, .nonNegative = true},
    {.json = "openingStockValue", .column = "opening_stock_value_paise", .type = FieldType::Money, .label = "Opening stock value",
     .fallback = "0", .numericText = true, .nonNegative = true},
    {.json = "cess", .column = "cess", .label = "Cess", .maxChars = 64},
    {.json = "showOnlineDiscount", .column = "show_online_discount", .type = FieldType::Bool},
    {.json = "inventoryTracking", .column = "inventory_tracking", .type = FieldType::Bool},
    {.json = "lowStockAlert", .column = "low_stock_alert", .type = FieldType::Bool},
    {.json = "discount", .column = "discount", .type = FieldType::Number, .label = "Discount"},
    {.json = "discountType", .column = "discount_type", .label = "Discount type", .maxChars = 32, .fallback = "percent"},
    {.json = "brand", .column = "brand", .label = "Brand", .maxChars = kNameChars},
    {.json = "wholesalePrice", .column = "wholesale_price_paise", .type = FieldType::Money, .label = "Wholesale price", .numericText = true, .nonNegative = true},
    {.json = "reorderLevel", .column = "reorder_level", .type = FieldType::Number, .label = "Reorder level", .bound = kQuantityBound},
    {.json = "maximumStock", .column = "maximum_stock", .type = FieldType::Number, .label = "Maximum stock", .bound = kQuantityBound},
    {.json = "status", .column = "status", .label = "Status", .maxChars = 32, .fallback = "active"},
    {.json = "customFields", .column = "custom_fields", .type = FieldType::Json, .fallback = "[]"},
}};

// The texts a search looks in, in the order of items::searchText.
constexpr std::array<const char*, 5> kSearched{"productName", "sku", "category", "description", "barcode"};

// Spreads the array over the five parameters, so the order of kSearched must stay that of
// items::searchText.
QString searchText(const std::array<QString, kSearched.size()>& t) { return items::searchText(t[0], t[1], t[2], t[3], t[4]); }

// The body's custom fields as a list of {label, value} texts; 422 for any other form.
QString customFieldsText(const QString& stored)
{
    // Text that is not JSON gives a document that is no array, so it is refused by the same test
    // as an object.
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8());
    const QString bad = QStringLiteral("customFields must be a list of label and value texts.");
    if (!doc.isArray())
        throw HttpError(422, bad);
    if (doc.array().size() > kMaxCustomFields)
        throw HttpError(422, QStringLiteral("An item holds at most %1 custom fields.").arg(kMaxCustomFields));
    QJsonArray out;
    // Each entry is built anew from its two texts, so other keys are dropped:
    // {"label":"Size","value":"L","x":1} is stored as {"label":"Size","value":"L"}.
    for (const QJsonValue& v : doc.array()) {
        const QJsonValue label = v.toObject().value(QStringLiteral("label"));
        const QJsonValue value = v.toObject().value(QStringLiteral("value"));
        // A missing or null text is accepted and stored as ""; a number or a list is not, so
        // {"label":5} is refused.
        const auto textOk = [](const QJsonValue& t) { return t.isString() || t.isUndefined() || t.isNull(); };
        if (!v.isObject() || !textOk(label) || !textOk(value))
            throw HttpError(422, bad);
        http::checkLength(label.toString(), kNameChars, QStringLiteral("Custom field name"));
        http::checkLength(value.toString(), kLongTextChars, QStringLiteral("Custom field value"));
        out.append(QJsonObject{{QStringLiteral("label"), label.toString()}, {QStringLiteral("value"), value.toString()}});
    }
    return QString::fromUtf8(QJsonDocument(out).toJson(QJsonDocument::Compact));
}

// The checked fields of a body; with Presence::Given only those it carries. The barcode is trimmed:
// a scan must find it exactly.
Record readItem(Context& ctx, Record::Presence presence)
{
    // Both create and update start here. What a body does not carry is absent from the record
    // under Presence::Given, which is why the steps below ask has() first.
    Record in(kFields, ctx.body(), presence);
    if (in.has("barcode"))
        in.set("barcode", in.text("barcode").trimmed());
    // Replaces the client's text by the checked and compacted list, so the stored column holds
    // only that form.
    if (in.has("customFields"))
        in.set("customFields", customFieldsText(in.text("customFields")));
    return in;
}

// What made a change of quantity, named by the client ("Stock in", "Edit", "Import" …): the
// reference of its movement. Empty when the body names nothing.
QString stockNote(Context& ctx)
{
    const QString note = ctx.body().text(QStringLiteral("stockNote"), QStringLiteral("")).trimmed();
    http::checkLength(note, kStockNoteChars, QStringLiteral("Stock note"));
    return note;
}

// The picture of a body: absent gives nullopt (keep the stored one), "" removes it.
std::optional<QString> readImage(Context& ctx)
{
    const QJsonValue v = ctx.body().object().value(QStringLiteral("imageUrl"));
    // The raw JSON value is looked at because only it tells a missing field from an empty one; the
    // text read below would be "" for both.
    if (v.isUndefined())
        return std::nullopt;
    const QString url = ctx.body().text(QStringLiteral("imageUrl"), QStringLiteral(""));
    if (!url.isEmpty() && !isImageDataUrl(url))
        throw HttpError(422, QStringLiteral("The product image must be a PNG, JPEG or WebP picture."));
    return url;
}

// Built once and then shared. The id, the image hash and the two times are not in kFields because
// no body may set them, but itemJson and the callers read them from the row.
const QString& selectColumns()
{
    static const QString columns = QStringLiteral("id, ") + columnList(kFields) + QStringLiteral(", image_hash, created_at, updated_at");
    return columns;
}

// A stored row as JSON. Lists say only whether there is a picture; one item carries it.
QJsonObject itemJson(const db::Row& row, const std::optional<QString>& imageUrl)
{
    // `imageUrl` is set only for a single item; listItems passes nullopt. hasImage comes from the
    // stored hash in both cases, so a list needs no look at the images.
    QJsonObject out = rowJson(kFields, row);
    if (imageUrl)
        out.insert(QStringLiteral("imageUrl"), *imageUrl);
    out.insert(QStringLiteral("hasImage"), !row.value(QStringLiteral("image_hash")).toString().isEmpty());
    out.insert(QStringLiteral("createdAt"), db::isoTime(row.value(QStringLiteral("created_at"))).toString());
    out.insert(QStringLiteral("updatedAt"), db::isoTime(row.value(QStringLiteral("updated_at"))).toString());
    return out;
}

// The common end of reading, creating and updating one item. A row that was not found becomes the
// 404 here, so callers pass the lookup's result on unchecked.
void replyItem(Context& ctx, db::Sql& sql, const std::optional<db::Row>& row, int status = 200)
{
    if (!row)
        throw HttpError(404, kNotFound);
    const QString image = items::imageData(sql, ctx.accountId(), row->value(QStringLiteral("image_hash")).toString());
    ctx.reply(status, QJsonObject{{QStringLiteral("item"), itemJson(*row, image)}});
}

std::optional<db::Row> findItem(db::Sql& sql, qint64 accountId, qint64 id)
{
    return sql.one(QStringLiteral("SELECT ") + selectColumns() + QStringLiteral(" FROM items WHERE id = ? AND account_id = ?"), {id, accountId});
}

// A unique violation of the barcode index as the message the user sees.
[[noreturn]] void refuseBarcode(const db::DbError& e, const QString& barcode)
{
    // Errors other than a unique violation go on as they are. A unique violation is taken to be
    // the barcode's, so another unique index on items would need its own case here.
    if (!e.isUniqueViolation())
        throw e;
    throw HttpError(409, QStringLiteral("Another item already has the barcode %1. Each barcode can belong to one item only.").arg(barcode));
}

// Missing text, text that is no number, 0 and negative numbers give the fallback; too large a
// number gives the maximum. With a maximum of 100, "250" gives 100 and "-3" the fallback. The
// minimum is taken in 64 bits, before the value is narrowed to int.
int queryNumber(const Context& ctx, const char* key, int fallback, int max)
{
    bool ok = false;
    const qint64 n = ctx.query(QLatin1String(key)).trimmed().toLongLong(&ok);
    return ok && n >= 1 ? int(std::min<qint64>(n, max)) : fallback;
}

// The condition "search_text holds `q`" (lower-cased; every character plain) and its parameter. Only
// small catalogues are searched in SQL (big ones in memory, api/SearchIndex.h): a scan of their
// search texts.
std::pair<QString, QString> searchCondition(db::Sql& sql, const QString& q)
{
    // Both functions compare plain text, so a search for "50%" finds just that; with LIKE the %
    // would match anything. The text itself is bound as a parameter and never becomes part of the
    // statement.
    return {sql.dialect() == db::Dialect::Postgres ? QStringLiteral("strpos(search_text, ?) > 0") : QStringLiteral("instr(search_text, ?) > 0"), q};
}

// A page of the items whose search text holds `q`. The count runs first: an empty result needs no
// page query.
void listItems(Context& ctx)
{
    const int pageSize = queryNumber(ctx, "pageSize", kDefaultPageSize, kMaxPageSize);
    // The highest page is 10,000,000, which with 100 items a page keeps the offset below
    // 1,000,000,000.
    const int page = queryNumber(ctx, "page", 1, 1'000'000'000 / kMaxPageSize);
    const QString q = ctx.query(QStringLiteral("q")).trimmed().toLower();
    db::Sql sql(ctx.db());
    // Page 3 with 20 items a page skips 40. The product is formed in 64 bits.
    const qint64 offset = qint64(page - 1) * pageSize;
    qint64 total = 0;
    QJsonArray rows;
    // When the index answers, it gives the total and the ids of this page, and only those rows are
    // read. Without a result from it, the SQL branch below counts and pages by itself.
    if (const auto hits = indexedPage(sql, {"items"}, ctx.accountId(), {}, q, offset, pageSize)) {
        total = hits->total;
        for (const db::Row& row : rowsById(sql, QStringLiteral("SELECT ") + selectColumns() + QStringLiteral(" FROM items t"), ctx.accountId(), hits->ids))
            rows.append(itemJson(row, std::nullopt));
    } else {
        // The count and the page share this text and its parameters, so the total always belongs
        // to the same condition as the rows.
        QString where = QStringLiteral(" FROM items WHERE account_id = ?");
        QVariantList params{ctx.accountId()};
        if (!q.isEmpty()) {
            const auto [condition, value] = searchCondition(sql, q);
            where += QStringLiteral(" AND ") + condition;
            params << value;
        }
        // COUNT gives one row even when nothing matches, so the result can be used without a test.
        total = sql.one(QStringLiteral("SELECT COUNT(*) AS n") + where, params)->value(QStringLiteral("n")).toLongLong();
        if (offset < total) {
            // Added only after the count has run, since its statement has no marks for them; they
            // follow the account and the search text in the order of the marks.
            params << pageSize << offset;
            for (const db::Row& row : sql.all(QStringLiteral("SELECT ") + selectColumns() + where + QStringLiteral(" ORDER BY id DESC LIMIT ? OFFSET ?"), params))
                rows.append(itemJson(row, std::nullopt));
        }
    }
    // Rounds up: 41 items at 20 a page give (41 + 19) / 20 = 3 pages. An empty result still
    // reports one page.
    const qint64 totalPages = std::max<qint64>(1, (total + pageSize - 1) / pageSize);
    ctx.reply(200, QJsonObject{{QStringLiteral("items"), rows},
                               {QStringLiteral("pagination"), QJsonObject{{QStringLiteral("page"), page},
                                                                          {QStringLiteral("pageSize"), pageSize},
                                                                          {QStringLiteral("total"), total},
                                                                          {QStringLiteral("totalPages"), totalPages}}}});
}

void getItem(Context& ctx)
{
    db::Sql sql(ctx.db());
    replyItem(ctx, sql, findItem(sql, ctx.accountId(), ctx.idParam(0)));
}

void itemByBarcode(Context& ctx)
{
    // Trimmed in the same way as readItem trims a barcode on saving, so both sides compare equal.
    const QString code = ctx.param(0).trimmed();
    db::Sql sql(ctx.db());
    std::optional<db::Row> row;
    // A blank code is not looked up, as it could match an item saved without a barcode; the empty
    // row gives the 404 in replyItem.
    if (!code.isEmpty())
        row = sql.one(QStringLiteral("SELECT ") + selectColumns() + QStringLiteral(" FROM items WHERE account_id = ? AND barcode = ?"),
                      {ctx.accountId(), code});
    replyItem(ctx, sql, row);
}

void createItem(Context& ctx)
{
    Record in = readItem(ctx, Record::Presence::All);
    if (ledger::isServiceType(in.text("itemType")))
        in.set("openingQuantity", 0.0); // services hold no stock
    const QString note = stockNote(ctx);
    const QString image = readImage(ctx).value_or(QString());
    std::array<QString, kSearched.size()> searched;
    for (size_t i = 0; i < kSearched.size(); ++i)
        searched[i] = in.text(kSearched[i]);
    db::Sql sql(ctx.db());
    // An import sends all but its last create this way: one flush per item would cost more than the item.
    const bool deferred = ctx.header("X-Quorvix-Flush") == QLatin1String("deferred");
    db::Transaction tx(sql, deferred ? db::Flush::Deferred : db::Flush::OnCommit);
    const qint64 now = db::nowMs();
    QVariantList params{ctx.accountId()};
    params << in.values() << items::storeImage(sql, ctx.accountId(), image) << searchText(searched) << now << now;
    qint64 id = 0;
    try {
        id = sql.insert(QStringLiteral("INSERT INTO items (account_id, %1, image_hash, search_text, created_at, updated_at) "
                                       "VALUES (?%2, ?, ?, ?, ?) RETURNING id")
                            .arg(columnList(kFields), placeholders(kFields)),
                        params);
    } catch (const db::DbError& e) {
        refuseBarcode(e, in.text("barcode"));
    }
    ledger::recordMovement(sql, {.accountId = ctx.accountId(), .itemId = id, .productName = in.text("productName"),
                                 .barcode = in.text("barcode"), .reason = QStringLiteral("opening"), .reference = note,
                                 .change = ledger::quantityChange(0, in.value("openingQuantity").toDouble())});
    // Answered inside the transaction: an idempotency key is stored with its answer.
    replyItem(ctx, sql, findItem(sql, ctx.accountId(), id), 201);
    tx.commit();
}

// The stored row, locked against concurrent writers until the transaction ends.
std::optional<db::Row> lockItem(db::Sql& sql, qint64 accountId, qint64 id)
{
    // The lock clause is added for Postgres only; for the other dialect the statement stays a
    // plain SELECT.
    const QString lock = sql.dialect() == db::Dialect::Postgres ? QStringLiteral(" FOR UPDATE") : QString();
    return sql.one(QStringLiteral("SELECT ") + selectColumns() + QStringLiteral(" FROM items WHERE id = ? AND account_id = ?") + lock,
                   {id, accountId});
}

// The value after the update: the body's when it carries the field, else the stored one.
QVariant merged(const Record& in, const db::Row& old, const char* json)
{
    // A field sent as empty counts as carried, so it wins over the stored value. Stored values are
    // found through the field's column name; a name not in kFields gives an invalid QVariant.
    if (in.has(json))
        return in.value(json);
    for (const Field& f : kFields) {
        if (qstrcmp(f.json, json) == 0)
            return old.value(QLatin1String(f.column));
    }
    return {};
}

void updateItem(Context& ctx)
{
    const qint64 id = ctx.idParam(0);
    const Record in = readItem(ctx, Record::Presence::Given);
    const QString note = stockNote(ctx);
    const std::optional<QString> image = readImage(ctx);
    db::Sql sql(ctx.db());
    db::Transaction tx(sql);
    const auto old = lockItem(sql, ctx.accountId(), id);
    if (!old)
        throw HttpError(404, kNotFound);
    const bool service = ledger::isServiceType(merged(in, *old, "itemType").toString());
    std::array<QString, kSearched.size()> searched;
    for (size_t i = 0; i < kSearched.size(); ++i)
        searched[i] = merged(in, *old, kSearched[i]).toString();
    QStringList assignments;
    if (!in.fields().empty())
        assignments << assignmentList(in.fields());
    QVariantList params = in.values();
    const QString oldImage = old->value(QStringLiteral("image_hash")).toString();
    if (image) {
        assignments << QStringLiteral("image_hash = ?");
        params << items::storeImage(sql, ctx.accountId(), *image);
    }
    assignments << QStringLiteral("search_text = ?") << QStringLiteral("updated_at = ?");
    params << searchText(searched) << db::nowMs() << id << ctx.accountId();
    try {
        sql.change(QStringLiteral("UPDATE items SET %1 WHERE id = ? AND account_id = ?").arg(assignments.join(QStringLiteral(", "))), params);
    } catch (const db::DbError& e) {
        refuseBarcode(e, in.text("barcode"));
    }
    if (service) // services hold no stock, also one that was a product until now
        sql.change(QStringLiteral("UPDATE items SET opening_quantity = 0 WHERE id = ? AND account_id = ?"), {id, ctx.accountId()});
    if (in.has("openingQuantity") || service) {
        const double before = old->value(QStringLiteral("opening_quantity")).toDouble();
        const double after = service ? 0.0 : in.value("openingQuantity").toDouble();
        ledger::recordMovement(sql, {.accountId = ctx.accountId(), .itemId = id, .productName = merged(in, *old, "productName").toString(),
                                     .barcode = merged(in, *old, "barcode").toString(), .reason = QStringLiteral("adjustment"),
                                     .reference = note, .change = ledger::quantityChange(before, after)});
    }
    if (image)
        items::dropUnusedImage(sql, ctx.accountId(), oldImage);
    tx.commit();
    replyItem(ctx, sql, findItem(sql, ctx.accountId(), id));
}

// A change of stock relative to what is stored (stock in, stock out): applied to the stored quantity
// in the transaction, so that sales and purchases saved meanwhile are kept.
void changeStock(Context& ctx)
{
    const qint64 id = ctx.idParam(0);
    const QJsonValue v = ctx.body().object().value(QStringLiteral("stockChange"));
    if (!v.isDouble())
        throw HttpError(422, QStringLiteral("stockChange must be a number."));
    const double change = ledger::quantityChange(0, v.toDouble());
    if (kQuantityBound.exceededBy(std::fabs(change)))
        throw HttpError(422, QStringLiteral("Stock change is too large."));
    const QString note = stockNote(ctx);
    db::Sql sql(ctx.db());
    db::Transaction tx(sql);
    const auto old = lockItem(sql, ctx.accountId(), id);
    if (!old)
        throw HttpError(404, kNotFound);
    if (change != 0 && ledger::isServiceType(old->value(QStringLiteral("item_type")).toString()))
        throw HttpError(422, QStringLiteral("A service holds no stock."));
    if (change != 0) {
        sql.change(QStringLiteral("UPDATE items SET opening_quantity = opening_quantity + ?, updated_at = ? WHERE id = ? AND account_id = ?"),
                   {change, db::nowMs(), id, ctx.accountId()});
        ledger::recordMovement(sql, {.accountId = ctx.accountId(), .itemId = id, .productName = old->value(QStringLiteral("product_name")).toString(),
                                     .barcode = old->value(QStringLiteral("barcode")).toString(), .reason = QStringLiteral("adjustment"),
                                     .reference = note, .change = change});
    }
    replyItem(ctx, sql, findItem(sql, ctx.accountId(), id));
    tx.commit();
}

void deleteItem(Context& ctx)
{
    const qint64 id = ctx.idParam(0);
    db::Sql sql(ctx.db());
    db::Transaction tx(sql);
    // The row is read before it is deleted because its image hash is needed afterwards; the lock
    // keeps an update from changing that hash in between.
    const auto old = lockItem(sql, ctx.accountId(), id);
    if (!old)
        throw HttpError(404, kNotFound);
    sql.exec(QStringLiteral("DELETE FROM items WHERE id = ? AND account_id = ?"), {id, ctx.accountId()});
    // After the DELETE, so that the item no longer counts as a user of its picture; another item
    // sharing the picture keeps it.
    items::dropUnusedImage(sql, ctx.accountId(), old->value(QStringLiteral("image_hash")).toString());
    tx.commit();
    ctx.reply(200, http::messageObject(QStringLiteral("Item deleted.")));
}

} // namespace

void registerItems(http::Router& r)
{
    const QString all = QStringLiteral("/api/items");
    const QString one = all + QStringLiteral("/(\\d+)");
    r.get(all, Access::User, listItems);
    r.post(all, Access::User, createItem);
    // The code is one path segment, percent-decoded; it may hold "/" sent as "%2F".
    r.get(all + QStringLiteral("/barcode/(.+)"), Access::User, itemByBarcode);
    r.get(one, Access::User, getItem);
    r.put(one, Access::User, updateItem);
    r.post(one + QStringLiteral("/stock"), Access::User, changeStock);
    r.del(one, Access::User, deleteItem);
}

} // namespace qv::server::api
