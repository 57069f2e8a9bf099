// Signature images printed on the business's documents. The image is kept exactly as sent (a data
// URL). At most one per account is the default, kept the same way as for bank accounts: saving one
// as default or marking it clears the others; deleting the default makes the oldest remaining one
// the default.
#include "api/Registry.h"
#include "api/SettingsRecords.h"
#include "db/Database.h"
#include "http/Http.h"

#include <QJsonArray>

namespace qv::server::api {

namespace {

using http::Access;
using http::Context;
using http::HttpError;

constexpr const char* kTable = "signatures";

QJsonObject signatureJson(const db::Row& row)
{
    return QJsonObject{{QStringLiteral("id"), row.value(QStringLiteral("id")).toLongLong()},
                       {QStringLiteral("name"), row.value(QStringLiteral("name")).toString()},
                       {QStringLiteral("imageData"), row.value(QStringLiteral("image_data")).toString()},
                       {QStringLiteral("isDefault"), row.value(QStringLiteral("is_default")).toBool()}};
}

struct SignatureInput {
    QString name;
    QString imageData;
    bool isDefault = false;
};

SignatureInput readSignature(Context& ctx)
{
    const http::JsonBody& b = ctx.body();
    SignatureInput in;
    in.name = b.text(QStringLiteral("name"));
    in.imageData = b.text(QStringLiteral("imageData"));
    in.isDefault = b.boolean(QStringLiteral("isDefault")).value_or(false);
    if (in.name.trimmed().isEmpty())
        throw HttpError(422, QStringLiteral("Signature name is required."));
    if (in.imageData.isEmpty())
        throw HttpError(422, QStringLiteral("Please upload a signature image."));
    if (!settings::isImageDataUrl(in.imageData))
        throw HttpError(422, QStringLiteral("The signature image could not be read. Please upload a PNG or JPEG image."));
    return in;
}

db::Row requireSignature(db::Sql& sql, qint64 accountId, qint64 id)
{
    const auto row = sql.one(QStringLiteral("SELECT id, name, image_data, is_default FROM signatures WHERE id = ? AND account_id = ?"),
                             {id, accountId});
    if (!row)
        throw HttpError(404, QStringLiteral("Signature not found"));
    return *row;
}

void listSignatures(Context& ctx)
{
    db::Sql sql(ctx.db());
    QJsonArray list;
    for (const db::Row& row : sql.all(QStringLiteral("SELECT id, name, image_data, is_default FROM signatures "
                                                     "WHERE account_id = ? ORDER BY id"),
                                      {ctx.accountId()}))
        list.append(signatureJson(row));
    ctx.reply(200, QJsonObject{{QStringLiteral("signatures"), list}});
}

void getSignature(Context& ctx)
{
    db::Sql sql(ctx.db());
    ctx.reply(200, QJsonObject{{QStringLiteral("signature"), signatureJson(requireSignature(sql, ctx.accountId(), ctx.idParam(0)))}});
}

void createSignature(Context& ctx)
{
    const SignatureInput in = readSignature(ctx);
    db::Sql sql(ctx.db());
    db::Transaction tx(sql);
    const qint64 now = db::nowMs();
    const qint64 id = sql.insert(QStringLiteral("INSERT INTO signatures (account_id, name, image_data, is_default, created_at, updated_at) "
                                                "VALUES (?, ?, ?, FALSE, ?, ?) RETURNING id"),
                                 {ctx.accountId(), in.name, in.imageData, now, now});
    if (in.isDefault)
        settings::makeOnlyDefault(sql, kTable, ctx.accountId(), id);
    tx.commit();
    ctx.reply(201, QJsonObject{{QStringLiteral("signature"), signatureJson(requireSignature(sql, ctx.accountId(), id))}});
}

void updateSignature(Context& ctx)
{
    const qint64 id = ctx.idParam(0);
    const SignatureInput in = readSignature(ctx);
    db::Sql sql(ctx.db());
    db::Transaction tx(sql);
    if (sql.change(QStringLiteral("UPDATE signatures SET name = ?, image_data = ?, is_default = ?, updated_at = ? "
                                  "WHERE id = ? AND account_id = ?"),
                   {in.name, in.imageData, in.isDefault, db::nowMs(), id, ctx.accountId()})
        == 0)
        throw HttpError(404, QStringLiteral("Signature not found"));
    if (in.isDefault)
        settings::makeOnlyDefault(sql, kTable, ctx.accountId(), id);
    tx.commit();
    ctx.reply(200, QJsonObject{{QStringLiteral("signature"), signatureJson(requireSignature(sql, ctx.accountId(), id))}});
}

void setDefaultSignature(Context& ctx)
{
    const qint64 id = ctx.idParam(0);
    db::Sql sql(ctx.db());
    db::Transaction tx(sql);
    requireSignature(sql, ctx.accountId(), id);
    settings::makeOnlyDefault(sql, kTable, ctx.accountId(), id);
    tx.commit();
    ctx.reply(200, QJsonObject{{QStringLiteral("signature"), signatureJson(requireSignature(sql, ctx.accountId(), id))}});
}

void deleteSignature(Context& ctx)
{
    const qint64 id = ctx.idParam(0);
    db::Sql sql(ctx.db());
    db::Transaction tx(sql);
    if (!settings::deleteRecord(sql, kTable, ctx.accountId(), id))
        throw HttpError(404, QStringLiteral("Signature not found"));
    tx.commit();
    ctx.reply(200, http::messageObject(QStringLiteral("Signature deleted.")));
}

} // namespace

void registerSignatures(http::Router& r)
{
    const QString one = QStringLiteral("/api/signatures/(\\d+)");
    r.get(QStringLiteral("/api/signatures"), Access::User, listSignatures);
    r.post(QStringLiteral("/api/signatures"), Access::User, createSignature);
    r.get(one, Access::User, getSignature);
    r.put(one, Access::User, updateSignature);
    r.del(one, Access::User, deleteSignature);
    r.put(one + QStringLiteral("/default"), Access::User, setDefaultSignature);
}

} // namespace qv::server::api
