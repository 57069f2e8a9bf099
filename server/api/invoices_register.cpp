// The register's pages: "GET /api/invoices?type=K&view=summary&page=P&pageSize=N[&status=S][&q=TEXT]".
// A page of stored summary records, newest first, with the counts of the status tabs and the sums
// of every document the tab and search select (not only the page's). One index holds what the
// filters, counts and sums read, so none of them reads the documents themselves.
#include "api/invoices_register.h"

#include "api/invoices_store.h"
#include "db/Database.h"
#include "format/Money.h"
#include "http/Http.h"
#include "ledger/Paise.h"
#include "rules/DocumentKinds.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>
#include <array>

namespace qv::server::api::invoices {

using http::Context;
using http::HttpError;

namespace {

constexpr qint64 kMaxPage = 1'000'000;
constexpr qint64 kMaxRegisterPageSize = 100;
constexpr qsizetype kMaxSearchChars = 200;

// The tabs, as the register names them; "all" selects every status.
constexpr std::array<const char*, 5> kTabs{"all", "pending", "paid", "cancelled", "draft"};

// The tab a stored status belongs to: "sent" and "overdue" are pending, none is a draft; any other
// status shows under "all" only.
QString tabOf(const QString& status)
{
    const QString s = status.toLower();
    if (s.isEmpty())
        return QStringLiteral("draft");
    if (s == QLatin1String("sent") || s == QLatin1String("overdue"))
        return QStringLiteral("pending");
    return s;
}

QString tabCondition(const QString& tab)
{
    if (tab == QLatin1String("pending"))
        return QStringLiteral(" AND LOWER(status) IN ('pending', 'sent', 'overdue')");
    if (tab == QLatin1String("draft"))
        return QStringLiteral(" AND LOWER(status) IN ('draft', '')");
    if (tab == QLatin1String("paid") || tab == QLatin1String("cancelled"))
        return QStringLiteral(" AND LOWER(status) = '%1'").arg(tab); // one of the fixed names above
    return {};
}

// A whole number in [1, max] from the query, `fallback` when absent or empty; anything else is refused.
qint64 boundedQuery(const Context& ctx, const char* key, qint64 fallback, qint64 max)
{
    const QString given = ctx.query(QLatin1String(key));
    if (given.isEmpty())
        return fallback;
    bool ok = false;
    const qint64 n = given.trimmed().toLongLong(&ok);
    if (!ok || n < 1 || n > max)
        throw HttpError(400, QStringLiteral("%1 must be a whole number from 1 to %2.").arg(QLatin1String(key)).arg(max));
    return n;
}

// What each document has paid and still owes, as ledger::documentBalance reads a row: sums of these
// over a selection are the register's "Paid" and "Pending".
struct BalanceSql {
    QString paid;
    QString due;
};

BalanceSql balanceSql(const QString& kind)
{
    if (billing::documentKind(kind).saleSign <= 0)
        return {QStringLiteral("settled_paise"), QStringLiteral("0")};
    const QString cancelled = QStringLiteral("LOWER(TRIM(status)) = 'cancelled'");
    const QString paidWithoutPayments = QStringLiteral("(settled_paise = 0 AND LOWER(TRIM(status)) = 'paid')");
    const QString owed = QStringLiteral("total_paise - settled_paise - credited_paise");
    return {QStringLiteral("CASE WHEN %1 THEN settled_paise WHEN %2 THEN total_paise ELSE settled_paise END").arg(cancelled, paidWithoutPayments),
            QStringLiteral("CASE WHEN %1 OR %2 THEN 0 WHEN %3 > 0 THEN %3 ELSE 0 END").arg(cancelled, paidWithoutPayments, owed)};
}

struct Figures {
    QJsonObject counts;
    qint64 matching = 0;
    ledger::PaiseSum total, paid, due;
};

// Counts per tab, and the sums of the rows of `tab`, over the account's documents of `kind` that
// `where` (with `params`) selects.
Figures figures(db::Sql& sql, const QString& kind, const QString& where, const QVariantList& params, const QString& tab)
{
    const BalanceSql balance = balanceSql(kind);
    const db::Dialect d = sql.dialect();
    Figures f;
    for (const char* t : kTabs)
        f.counts.insert(QLatin1String(t), 0);
    qint64 all = 0;
    for (const db::Row& row : sql.all(QStringLiteral("SELECT status, COUNT(*) AS n, %1 AS t, %2 AS p, %3 AS d FROM invoices WHERE %4 GROUP BY status")
                                          .arg(ledger::sumSql(d, QStringLiteral("total_paise")), ledger::sumSql(d, balance.paid),
                                               ledger::sumSql(d, balance.due), where),
                                      params)) {
        const qint64 n = row.value(QStringLiteral("n")).toLongLong();
        const QString rowTab = tabOf(row.value(QStringLiteral("status")).toString());
        all += n;
        if (f.counts.contains(rowTab))
            f.counts.insert(rowTab, f.counts.value(rowTab).toInteger() + n);
        if (tab != QLatin1String("all") && rowTab != tab)
            continue;
        f.matching += n;
        f.total += ledger::sumPaise(row.value(QStringLiteral("t")));
        f.paid += ledger::sumPaise(row.value(QStringLiteral("p")));
        f.due += ledger::sumPaise(row.value(QStringLiteral("d")));
    }
    f.counts.insert(QStringLiteral("all"), all);
    return f;
}

} // namespace

bool wantsRegisterPage(const Context& ctx)
{
    for (const char* key : {"page", "pageSize", "status", "q"})
        if (!ctx.query(QLatin1String(key)).isEmpty())
            return true;
    return false;
}

void listRegisterPage(Context& ctx, const QString& kind, qint64 nowMs)
{
    const qint64 page = boundedQuery(ctx, "page", 1, kMaxPage);
    const qint64 pageSize = boundedQuery(ctx, "pageSize", 50, kMaxRegisterPageSize);
    const QString tab = ctx.query(QStringLiteral("status")).trimmed().toLower();
    const QString selected = tab.isEmpty() ? QStringLiteral("all") : tab;
    if (std::find_if(kTabs.begin(), kTabs.end(), [&](const char* t) { return selected == QLatin1String(t); }) == kTabs.end())
        throw HttpError(400, QStringLiteral("status must be one of all, pending, paid, cancelled, draft."));
    const QString search = ctx.query(QStringLiteral("q")).trimmed().toLower();
    if (search.size() > kMaxSearchChars)
        throw HttpError(400, QStringLiteral("The search may have at most %1 characters.").arg(kMaxSearchChars));

    db::Sql sql(ctx.db());
    const QString owned = QStringLiteral("account_id = ? AND document_type = ?");
    const QVariantList ownedParams{ctx.accountId(), kind};
    QString searched = owned;
    QVariantList searchedParams = ownedParams;
    if (!search.isEmpty()) {
        searched += sql.dialect() == db::Dialect::Sqlite ? QStringLiteral(" AND instr(search_text, ?) > 0") : QStringLiteral(" AND strpos(search_text, ?) > 0");
        searchedParams << search;
    }
    // The tabs count the whole register; the sums follow the search.
    const Figures all = figures(sql, kind, owned, ownedParams, selected);
    const Figures shown = search.isEmpty() ? all : figures(sql, kind, searched, searchedParams, selected);

    QByteArray out;
    out.reserve(static_cast<qsizetype>(pageSize) * 600 + 512);
    out += "{\"invoices\":[";
    const qint64 offset = (page - 1) * pageSize;
    if (offset < shown.matching) {
        QVariantList params = searchedParams;
        params << pageSize << offset;
        const qsizetype opening = out.size();
        sql.eachText(QStringLiteral("SELECT i.summary FROM (SELECT id, created_at FROM invoices WHERE %1%2 ORDER BY created_at DESC, id DESC LIMIT ? OFFSET ?) p "
                                    "JOIN invoices i ON i.id = p.id ORDER BY p.created_at DESC, p.id DESC")
                         .arg(searched, tabCondition(selected)),
                     params, [&](QByteArrayView stored) {
                         if (stored.isEmpty())
                             return; // every save writes one; never emit a broken list
                         if (out.size() > opening)
                             out += ',';
                         if (mayHaveGeneratedEway(stored))
                             out += withExpiredEway(stored.toByteArray(), true, nowMs);
                         else
                             out += stored;
                     });
    }
    out += "],";
    const auto newest = sql.one(QStringLiteral("SELECT invoice_number FROM invoices WHERE %1 ORDER BY created_at DESC, id DESC LIMIT 1").arg(owned), ownedParams);
    const QJsonObject rest{
        {QStringLiteral("pagination"), QJsonObject{{QStringLiteral("page"), page},
                                                   {QStringLiteral("pageSize"), pageSize},
                                                   {QStringLiteral("total"), shown.matching},
                                                   {QStringLiteral("totalPages"), std::max<qint64>(1, (shown.matching + pageSize - 1) / pageSize)}}},
        {QStringLiteral("counts"), all.counts},
        {QStringLiteral("sums"), QJsonObject{{QStringLiteral("total"), qv::rupeesFromPaise(billing::documentKind(kind).saleSign < 0 ? -shown.total.value() : shown.total.value())},
                                             {QStringLiteral("amountPaid"), qv::rupeesFromPaise(shown.paid.value())},
                                             {QStringLiteral("balanceDue"), qv::rupeesFromPaise(shown.due.value())}}},
        {QStringLiteral("newestNumber"), newest ? newest->value(QStringLiteral("invoice_number")).toString() : QString()},
    };
    // The fixed fields after the page, written by QJsonDocument: "{…}" without its opening brace.
    out += QJsonDocument(rest).toJson(QJsonDocument::Compact).mid(1);
    ctx.replyJsonText(200, out);
}

} // namespace qv::server::api::invoices
