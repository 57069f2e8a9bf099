// The business's bank accounts, printed on its documents. At most one per account is the default:
// saving one as default or marking it clears the others; deleting the default makes the first
// remaining account (the oldest) the default, so an account that keeps any bank keeps a default.
#include "api/Registry.h"
#include "api/SettingsRecords.h"
#include "db/Database.h"
#include "http/Http.h"

#include <QJsonArray>
#include <QLocale>

#include <cmath>
#include <optional>

namespace qv::server::api {

namespace {

using http::Access;
using http::Context;
using http::HttpError;

constexpr const char* kTable = "bank_accounts";
const QString kColumns = QStringLiteral("id, account_holder_name, account_number, ifsc_code, bank_name, branch_name, "
                                        "upi_id, upi_number, opening_balance_paise, notes, is_default");
// Rupee amounts beyond this cannot be held exactly in paise as a double.
constexpr double kMaxRupees = 1e13;

QJsonObject bankJson(const db::Row& row)
{
    auto text = [&](const char* column) { return row.value(QLatin1String(column)).toString(); };
    const QVariant paise = row.value(QStringLiteral("opening_balance_paise"));
    return QJsonObject{
        {QStringLiteral("id"), row.value(QStringLiteral("id")).toLongLong()},
        {QStringLiteral("accountHolderName"), text("account_holder_name")},
        {QStringLiteral("accountNumber"), text("account_number")},
        {QStringLiteral("ifscCode"), text("ifsc_code")},
        {QStringLiteral("bankName"), text("bank_name")},
        {QStringLiteral("branchName"), text("branch_name")},
        {QStringLiteral("upiId"), text("upi_id")},
        {QStringLiteral("upiNumber"), text("upi_number")},
        {QStringLiteral("openingBalance"), paise.isNull() ? QJsonValue() : QJsonValue(double(paise.toLongLong()) / 100.0)},
        {QStringLiteral("notes"), text("notes")},
        {QStringLiteral("isDefault"), row.value(QStringLiteral("is_default")).toBool()},
    };
}

// Whole paise, rounding half away from zero on the number as written (10.005 is 1001 paise,
// although the nearest double lies just below it).
qint64 toPaise(double rupees)
{
    const QString text = QString::number(std::fabs(rupees), 'f', QLocale::FloatingPointShortest);
    const qsizetype dot = text.indexOf(QLatin1Char('.'));
    const QString whole = dot < 0 ? text : text.left(dot);
    const QString fraction = (dot < 0 ? QString() : text.mid(dot + 1)) + QStringLiteral("000");
    qint64 paise = whole.toLongLong() * 100 + fraction.left(2).toLongLong();
    if (fraction.at(2) >= QLatin1Char('5'))
        ++paise;
    return rupees < 0 ? -paise : paise;
}

// A number, or empty text / absent / null for "not given"; stored as whole paise.
std::optional<qint64> openingBalancePaise(const http::JsonBody& body)
{
    const QJsonValue v = body.object().value(QStringLiteral("openingBalance"));
    if (v.isUndefined() || v.isNull() || (v.isString() && v.toString().isEmpty()))
        return std::nullopt;
    if (!v.isDouble())
        throw HttpError(422, QStringLiteral("openingBalance must be a number or empty."));
    const double rupees = v.toDouble();
    if (!std::isfinite(rupees) || std::fabs(rupees) >= kMaxRupees)
        throw HttpError(422, QStringLiteral("The opening balance is too large."));
    return toPaise(rupees);
}

struct BankInput {
    QVariantList values; // in the order of kWritable
    bool isDefault = false;
};

const QStringList kWritable{QStringLiteral("account_holder_name"), QStringLiteral("account_number"),
                            QStringLiteral("ifsc_code"),           QStringLiteral("bank_name"),
                            QStringLiteral("branch_name"),         QStringLiteral("upi_id"),
                            QStringLiteral("upi_number"),          QStringLiteral("opening_balance_paise"),
                            QStringLiteral("notes")};

// Texts are kept as sent; the required ones must not be blank.
BankInput readBank(Context& ctx)
{
    const http::JsonBody& b = ctx.body();
    auto required = [&](const char* field, const char* label) {
        const QString value = b.text(QLatin1String(field), QStringLiteral(""));
        if (value.trimmed().isEmpty())
            throw HttpError(422, QStringLiteral("%1 is required.").arg(QLatin1String(label)));
        return value;
    };
    BankInput in;
    const QString holder = b.text(QStringLiteral("accountHolderName"), QStringLiteral(""));
    const QString number = required("accountNumber", "Account number");
    const QString ifsc = required("ifscCode", "IFSC code");
    const QString bank = required("bankName", "Bank name");
    const QString branch = required("branchName", "Branch name");
    const QString upiId = b.text(QStringLiteral("upiId"), QStringLiteral(""));
    const QString upiNumber = b.text(QStringLiteral("upiNumber"), QStringLiteral(""));
    const auto paise = openingBalancePaise(b);
    const QString notes = b.text(QStringLiteral("notes"), QStringLiteral(""));
    in.isDefault = b.boolean(QStringLiteral("isDefault")).value_or(false);
    in.values = {holder, number, ifsc, bank, branch, upiId, upiNumber,
                 paise ? QVariant(*paise) : QVariant(QMetaType::fromType<qlonglong>()), notes};
    return in;
}

std::optional<db::Row> findBank(db::Sql& sql, qint64 accountId, qint64 id)
{
    return sql.one(QStringLiteral("SELECT %1 FROM bank_accounts WHERE id = ? AND account_id = ?").arg(kColumns), {id, accountId});
}

db::Row requireBank(db::Sql& sql, qint64 accountId, qint64 id)
{
    auto row = findBank(sql, accountId, id);
    if (!row)
        throw HttpError(404, QStringLiteral("Bank account not found"));
    return *row;
}

void listBanks(Context& ctx)
{
    db::Sql sql(ctx.db());
    QJsonArray banks;
    for (const db::Row& row : sql.all(QStringLiteral("SELECT %1 FROM bank_accounts WHERE account_id = ? ORDER BY id").arg(kColumns),
                                      {ctx.accountId()}))
        banks.append(bankJson(row));
    ctx.reply(200, QJsonObject{{QStringLiteral("banks"), banks}});
}

void getBank(Context& ctx)
{
    db::Sql sql(ctx.db());
    ctx.reply(200, QJsonObject{{QStringLiteral("bank"), bankJson(requireBank(sql, ctx.accountId(), ctx.idParam(0)))}});
}

void createBank(Context& ctx)
{
    const BankInput in = readBank(ctx);
    db::Sql sql(ctx.db());
    db::Transaction tx(sql);
    const qint64 now = db::nowMs();
    QVariantList params{ctx.accountId()};
    params << in.values << now << now;
    const qint64 id = sql.insert(QStringLiteral("INSERT INTO bank_accounts (account_id, %1, is_default, created_at, updated_at) "
                                                "VALUES (?%2, FALSE, ?, ?) RETURNING id")
                                     .arg(kWritable.join(QStringLiteral(", ")), QStringLiteral(", ?").repeated(kWritable.size())),
                                 params);
    if (in.isDefault)
        settings::makeOnlyDefault(sql, kTable, ctx.accountId(), id);
    tx.commit();
    ctx.reply(201, QJsonObject{{QStringLiteral("bank"), bankJson(requireBank(sql, ctx.accountId(), id))}});
}

void updateBank(Context& ctx)
{
    const qint64 id = ctx.idParam(0);
    const BankInput in = readBank(ctx);
    db::Sql sql(ctx.db());
    db::Transaction tx(sql);
    QStringList assignments;
    for (const QString& c : kWritable)
        assignments << c + QStringLiteral(" = ?");
    QVariantList params = in.values;
    params << in.isDefault << db::nowMs() << id << ctx.accountId();
    if (sql.change(QStringLiteral("UPDATE bank_accounts SET %1, is_default = ?, updated_at = ? WHERE id = ? AND account_id = ?")
                       .arg(assignments.join(QStringLiteral(", "))),
                   params)
        == 0)
        throw HttpError(404, QStringLiteral("Bank account not found"));
    if (in.isDefault)
        settings::makeOnlyDefault(sql, kTable, ctx.accountId(), id);
    tx.commit();
    ctx.reply(200, QJsonObject{{QStringLiteral("bank"), bankJson(requireBank(sql, ctx.accountId(), id))}});
}

void setDefaultBank(Context& ctx)
{
    const qint64 id = ctx.idParam(0);
    db::Sql sql(ctx.db());
    db::Transaction tx(sql);
    requireBank(sql, ctx.accountId(), id);
    settings::makeOnlyDefault(sql, kTable, ctx.accountId(), id);
    tx.commit();
    ctx.reply(200, QJsonObject{{QStringLiteral("bank"), bankJson(requireBank(sql, ctx.accountId(), id))}});
}

void deleteBank(Context& ctx)
{
    const qint64 id = ctx.idParam(0);
    db::Sql sql(ctx.db());
    db::Transaction tx(sql);
    if (!settings::deleteRecord(sql, kTable, ctx.accountId(), id))
        throw HttpError(404, QStringLiteral("Bank account not found"));
    tx.commit();
    ctx.reply(200, http::messageObject(QStringLiteral("Bank account deleted.")));
}

} // namespace

void registerBankAccounts(http::Router& r)
{
    const QString one = QStringLiteral("/api/bank-accounts/(\\d+)");
    r.get(QStringLiteral("/api/bank-accounts"), Access::User, listBanks);
    r.post(QStringLiteral("/api/bank-accounts"), Access::User, createBank);
    r.get(one, Access::User, getBank);
    r.put(one, Access::User, updateBank);
    r.del(one, Access::User, deleteBank);
    r.put(one + QStringLiteral("/default"), Access::User, setDefaultBank);
}

} // namespace qv::server::api
