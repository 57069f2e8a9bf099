// The sales team that registration offers, and the rewards paid to its members.
#include "api/Registry.h"
#include "api/admin_common.h"
#include "auth/Accounts.h"
#include "db/Database.h"
#include "format/Money.h"
#include "http/Http.h"
#include "ledger/Paise.h"

#include <QDate>
#include <QJsonArray>

#include <cmath>

namespace qv::server::api {

using http::Access;
using http::Context;
using http::HttpError;

namespace {

// Values are compared exactly as written here, and the refusal message lists them in this order.
const QStringList kRewardTypes{QStringLiteral("referral"), QStringLiteral("commission"), QStringLiteral("bonus"), QStringLiteral("other")};
const QStringList kPaymentModes{QStringLiteral("upi"), QStringLiteral("bank"), QStringLiteral("cash"), QStringLiteral("cheque"), QStringLiteral("other")};

// The row must hold the columns of kMemberColumns, so a field added here needs its column there as
// well.
QJsonObject memberJson(const db::Row& row)
{
    return {{QStringLiteral("id"), row.value(QStringLiteral("id")).toLongLong()},
            {QStringLiteral("fullName"), row.value(QStringLiteral("full_name")).toString()},
            {QStringLiteral("email"), row.value(QStringLiteral("email")).toString()},
            {QStringLiteral("phone"), row.value(QStringLiteral("phone")).toString()},
            {QStringLiteral("isActive"), row.value(QStringLiteral("is_active")).toBool()},
            {QStringLiteral("createdAt"), QJsonValue::fromVariant(db::isoTime(row.value(QStringLiteral("created_at"))))}};
}

// Null texts would bind as NULL.
QString filled(const QString& s) { return s.isNull() ? QStringLiteral("") : s; }

const QString kMemberColumns = QStringLiteral("id, full_name, email, phone, is_active, created_at");

// Only the full name is required. The input is checked in full before the database is opened, so a
// refused request writes nothing.
void createMember(Context& ctx)
{
    const http::JsonBody& body = ctx.body();
    const QString name = body.requiredText(QStringLiteral("fullName"), QStringLiteral("Full name"));
    const QString email = body.text(QStringLiteral("email")).trimmed();
    const QString phone = body.text(QStringLiteral("phone")).trimmed();
    http::checkLength(name, 200, QStringLiteral("Full name"));
    http::checkLength(email, 254, QStringLiteral("Email"));
    http::checkLength(phone, 40, QStringLiteral("Phone"));
    // The e-mail is optional: its form is checked only when one was given, and an empty one is
    // stored as empty text.
    if (!email.isEmpty() && !auth::isValidEmail(email))
        throw HttpError(422, QStringLiteral("Enter a valid email address."));
    db::Sql sql(ctx.db());
    const qint64 id = sql.insert(QStringLiteral("INSERT INTO sales_members (full_name, email, phone, is_active, created_at) VALUES (?, ?, ?, TRUE, ?) RETURNING id"),
                                 {name, filled(email), filled(phone), db::nowMs()});
    const auto row = sql.one(QStringLiteral("SELECT %1 FROM sales_members WHERE id = ?").arg(kMemberColumns), {id});
    ctx.reply(201, QJsonObject{{QStringLiteral("message"), QStringLiteral("Sales team member added.")},
                               {QStringLiteral("salesMember"), memberJson(*row)}});
}

// Accounts that named the member lose the reference; rewards keep the member's name.
void deleteMember(Context& ctx)
{
    db::Sql sql(ctx.db());
    // The number of deleted rows tells whether the member existed, so no separate lookup is
    // needed; a second delete of the same id answers 404.
    if (sql.change(QStringLiteral("DELETE FROM sales_members WHERE id = ?"), {ctx.idParam(0)}) == 0)
        throw HttpError(404, QStringLiteral("Sales team member not found."));
    ctx.reply(200, http::messageObject(QStringLiteral("Sales team member deleted.")));
}

// The member's name, e-mail and phone come from the reward's own columns, not from sales_members,
// so the reward reads the same after the member is changed or deleted. salesMemberId passes
// through as a variant, which turns a NULL reference into a JSON null instead of 0. companyName
// and tradeBrandName are fixed empty texts, as no column is read for them.
QJsonObject rewardJson(const db::Row& row)
{
    const auto text = [&row](const char* column) { return row.value(QLatin1String(column)).toString(); };
    return {{QStringLiteral("id"), row.value(QStringLiteral("id")).toLongLong()},
            {QStringLiteral("salesMemberId"), QJsonValue::fromVariant(row.value(QStringLiteral("sales_member_id")))},
            {QStringLiteral("salesUserName"), text("sales_user_name")},
            {QStringLiteral("companyName"), QString()},
            {QStringLiteral("tradeBrandName"), QString()},
            {QStringLiteral("salesUserEmail"), text("sales_user_email")},
            {QStringLiteral("salesUserPhone"), text("sales_user_phone")},
            {QStringLiteral("rewardType"), text("reward_type")},
            {QStringLiteral("amount"), qv::rupeesFromPaise(row.value(QStringLiteral("amount_paise")).toLongLong())},
            {QStringLiteral("paymentMode"), text("payment_mode")},
            {QStringLiteral("referenceNo"), text("reference_no")},
            {QStringLiteral("notes"), text("notes")},
            {QStringLiteral("paidByAdminName"), text("paid_by_admin_name")},
            {QStringLiteral("rewardDate"), text("reward_date")},
            {QStringLiteral("createdAt"), QJsonValue::fromVariant(db::isoTime(row.value(QStringLiteral("created_at"))))}};
}

// Answers one page of rewards together with the active sales team and the total paid. The search
// narrows only the rewards and their pagination; the team and the total cover everything.
void listRewards(Context& ctx)
{
    const admin::PageRequest page = admin::pageRequest(ctx);
    QVariantList params;
    const QString where = QStringLiteral(" WHERE ")
        + admin::searchCondition({QStringLiteral("sales_user_name"), QStringLiteral("sales_user_email"), QStringLiteral("sales_user_phone"),
                                  QStringLiteral("reference_no"), QStringLiteral("notes"), QStringLiteral("reward_type"),
                                  QStringLiteral("payment_mode"), QStringLiteral("paid_by_admin_name")},
                                 page.search, params);
    db::Sql sql(ctx.db());
    // The count runs while `params` holds just the search patterns. The page size and offset are
    // appended afterwards, because this statement has no placeholders for them.
    const qint64 total = sql.one(QStringLiteral("SELECT COUNT(*) AS n FROM sales_rewards") + where, params)->value(QStringLiteral("n")).toLongLong();
    QJsonArray rewards;
    // A page past the end skips the query and answers an empty list with the true total, so the
    // page can still show how many pages there are.
    if (page.offset() < total) {
        // The order must follow the statement: search patterns first, then LIMIT, then OFFSET.
        // Page 3 with 8 records a page binds 8 and 16.
        params << page.pageSize << page.offset();
        // The id breaks ties between rewards of the same date. Without it their order could differ
        // between requests, and a reward could appear on two pages or on none.
        for (const db::Row& row : sql.all(QStringLiteral("SELECT * FROM sales_rewards") + where + QStringLiteral(" ORDER BY reward_date DESC, id DESC LIMIT ? OFFSET ?"), params))
            rewards.append(rewardJson(row));
    }
    QJsonArray team;
    for (const db::Row& row : sql.all(QStringLiteral("SELECT %1 FROM sales_members WHERE is_active = TRUE ORDER BY full_name, id").arg(kMemberColumns)))
        team.append(memberJson(row));
    // This sum has no search condition, so totalPaid stays the same whatever is being searched or
    // paged.
    const qint64 paid = ledger::sumPaise(
        sql.one(QStringLiteral("SELECT %1 AS n FROM sales_rewards").arg(ledger::sumSql(sql.dialect(), QStringLiteral("amount_paise"))))->value(QStringLiteral("n")));
    ctx.reply(200, QJsonObject{{QStringLiteral("rewards"), rewards},
                               {QStringLiteral("salesTeam"), team},
                               {QStringLiteral("summary"), QJsonObject{{QStringLiteral("totalPaid"), qv::rupeesFromPaise(paid)}}},
                               {QStringLiteral("pagination"), admin::pagination(page, total)}});
}

// The amount in paise: a number of at least 1 rupee with at most two decimals.
qint64 rewardAmount(const http::JsonBody& body)
{
    const std::optional<double> amount = body.number(QStringLiteral("amount"));
    const QString invalid = QStringLiteral("Amount must be at least 1 with at most two decimals.");
    // NaN makes every comparison false, so it would slip through the range tests without isfinite.
    // The upper bound of 1e11 rupees is 1e13 paise, well inside both qint64 and the whole numbers
    // a double holds exactly.
    if (!amount || !std::isfinite(*amount) || *amount < 1 || *amount > 1e11)
        throw HttpError(422, invalid);
    const std::optional<qint64> paise = qv::paiseFromRupees(*amount);
    if (!paise || std::fabs(*amount * 100 - static_cast<double>(*paise)) > 1e-6 * std::max(1.0, *amount))
        throw HttpError(422, invalid);
    return *paise;
}

// An empty value takes `fallback`, while any other value must match an allowed one exactly, case
// included: "UPI" is refused where "upi" is accepted. The refusal names the field by `label` and
// lists the choices.
QString oneOf(const http::JsonBody& body, const char* field, const QStringList& allowed, const QString& fallback, const QString& label)
{
    const QString value = body.text(QLatin1String(field)).trimmed();
    if (value.isEmpty())
        return fallback;
    if (!allowed.contains(value))
        throw HttpError(422, QStringLiteral("%1 must be one of %2.").arg(label, allowed.join(QStringLiteral(", "))));
    return value;
}

// Records a payment to an active member. The form is checked first without touching the database;
// the member lookup, the new row and the answer then share one transaction.
void payReward(Context& ctx)
{
    const http::JsonBody& body = ctx.body();
    const std::optional<qint64> memberId = body.id(QStringLiteral("salesUserId"));
    if (!memberId)
        throw HttpError(422, QStringLiteral("Select a sales team member."));
    const qint64 paise = rewardAmount(body);
    const QString date = body.text(QStringLiteral("rewardDate")).trimmed();
    // The ISO parser also accepts text after the date, such as "2025-01-05T10:00", so the length
    // is tested too. What gets stored is then always the plain ten-character date.
    if (!QDate::fromString(date, Qt::ISODate).isValid() || date.size() != 10)
        throw HttpError(422, QStringLiteral("Reward date must be a date such as 2025-01-05."));
    // A request that leaves out the mode or type is recorded as "upi" and "referral".
    const QString mode = oneOf(body, "paymentMode", kPaymentModes, QStringLiteral("upi"), QStringLiteral("Payment mode"));
    const QString type = oneOf(body, "rewardType", kRewardTypes, QStringLiteral("referral"), QStringLiteral("Reward type"));
    const QString reference = body.text(QStringLiteral("referenceNo")).trimmed();
    const QString notes = body.text(QStringLiteral("notes")).trimmed();
    http::checkLength(reference, 254, QStringLiteral("Reference No."));
    http::checkLength(notes, 4000, QStringLiteral("Notes"));

    db::Sql sql(ctx.db());
    db::Transaction tx(sql);
    // An inactive member is refused in the same way as a missing one, matching the team list,
    // which offers active members only. The lookup is inside the transaction with the insert that
    // relies on it.
    const auto member = sql.one(QStringLiteral("SELECT full_name, email, phone FROM sales_members WHERE id = ? AND is_active = TRUE"), {*memberId});
    if (!member)
        throw HttpError(422, QStringLiteral("The selected sales team member was not found."));
    // Names and contact details are copied as they are now, for the member as well as the paying
    // administrator, so later changes to either leave the reward as it was. The values must keep
    // the order of the thirteen columns.
    const qint64 id = sql.insert(
        QStringLiteral("INSERT INTO sales_rewards (sales_member_id, sales_user_name, sales_user_email, sales_user_phone, reward_type, amount_paise, "
                       "payment_mode, reference_no, notes, paid_by_admin_id, paid_by_admin_name, reward_date, created_at) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) RETURNING id"),
        {*memberId, member->value(QStringLiteral("full_name")).toString(), filled(member->value(QStringLiteral("email")).toString()),
         filled(member->value(QStringLiteral("phone")).toString()), type, paise, mode, filled(reference), filled(notes), ctx.accountId(),
         admin::adminName(sql, ctx.accountId()), date, db::nowMs()});
    // The stored row is read back by its id, so the answer is built by rewardJson exactly as in
    // the rewards list.
    const auto row = sql.one(QStringLiteral("SELECT * FROM sales_rewards WHERE id = ?"), {id});
    // Answered inside the transaction: an idempotency key is stored with its answer.
    ctx.reply(201, QJsonObject{{QStringLiteral("message"), QStringLiteral("Reward paid.")}, {QStringLiteral("reward"), rewardJson(*row)}});
    tx.commit();
}

} // namespace

void registerAdminSales(http::Router& r)
{
    // Access::Admin is set on each route here, and the handlers make no role check of their own.
    // The digits captured by a path are what the handler reads as idParam(0).
    r.post(QStringLiteral("/api/admin/sales-members"), Access::Admin, createMember);
    r.del(QStringLiteral("/api/admin/sales-members/(\\d+)"), Access::Admin, deleteMember);
    r.get(QStringLiteral("/api/admin/sales-rewards"), Access::Admin, listRewards);
    r.post(QStringLiteral("/api/admin/sales-rewards"), Access::Admin, payReward);
}

} // namespace qv::server::api
