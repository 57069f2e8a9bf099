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
#include <optional>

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

struct Figures {
    QJsonObject counts;
    qint64 matching = 0;
    ledger::PaiseSum total, paid, due;
};

// Counts per tab, and the sums of the rows of `tab`, over the account's documents of `kind` that
// `where` (with `params`) selects. What a document has paid and owes is ledger::documentBalance:
// grouped by status, the status's part of that rule is applied per group, so that each row costs
// only sums.
Figures figures(db::Sql& sql, const QString& kind, const QString& where, const QVariantList& params, const QString& tab)
{
    const db::Dialect d = sql.dialect();
    const QString owed =
        QStringLiteral("CASE WHEN total_paise - settled_paise - credited_paise > 0 THEN total_paise - settled_paise - credited_paise ELSE 0 END");
    const QString statement =
        QStringLiteral("SELECT status, COUNT(*) AS n, %1 AS total, %2 AS settled, %3 AS paid_in_full, %4 AS owed_after_payments, %5 AS owed FROM invoices "
                       "WHERE %6 GROUP BY status")
            .arg(ledger::sumSql(d, QStringLiteral("total_paise")), ledger::sumSql(d, QStringLiteral("settled_paise")),
                 ledger::sumSql(d, QStringLiteral("CASE WHEN settled_paise = 0 THEN total_paise ELSE settled_paise END")),
                 ledger::sumSql(d, QStringLiteral("CASE WHEN settled_paise = 0 THEN 0 ELSE %1 END").arg(owed)), ledger::sumSql(d, owed), where);
    const bool sale = billing::documentKind(kind).saleSign > 0;
    Figures f;
    for (const char* t : kTabs)
        f.counts.insert(QLatin1String(t), 0);
    qint64 all = 0;
    for (const db::Row& row : sql.all(statement, params)) {
        const QString status = row.value(QStringLiteral("status")).toString();
        const qint64 n = row.value(QStringLiteral("n")).toLongLong();
        const QString rowTab = tabOf(status);
        all += n;
        if (f.counts.contains(rowTab))
            f.counts.insert(rowTab, f.counts.value(rowTab).toInteger() + n);
        if (tab != QLatin1String("all") && rowTab != tab)
            continue;
        const QString key = status.trimmed().toLower();
        const auto sum = [&row](const char* column) { return ledger::sumPaise(row.value(QLatin1String(column))); };
        f.matching += n;
        f.total += sum("total");
        if (!sale || key == QLatin1String("cancelled")) {
            f.paid += sum("settled");
        } else if (key == QLatin1String("paid")) {
            f.paid += sum("paid_in_full");
            f.due += sum("owed_after_payments");
        } else {
            f.paid += sum("settled");
            f.due += sum("owed");
        }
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
    // The first page carries the figures: the tabs count the whole register, the sums follow the
    // search. A further page (the table scrolling) only counts what it pages through.
    const bool first = page == 1;
    std::optional<Figures> all, shown;
    qint64 matching = 0;
    if (first) {
        all = figures(sql, kind, owned, ownedParams, selected);
        shown = search.isEmpty() ? all : figures(sql, kind, searched, searchedParams, selected);
        matching = shown->matching;
    } else {
        matching = sql.one(QStringLiteral("SELECT COUNT(*) AS n FROM invoices WHERE %1%2").arg(searched, tabCondition(selected)), searchedParams)
                       ->value(QStringLiteral("n"))
                       .toLongLong();
    }

    QByteArray out;
    out.reserve(static_cast<qsizetype>(pageSize) * 600 + 512);
    out += "{\"invoices\":[";
    const qint64 offset = (page - 1) * pageSize;
    if (offset < matching) {
        QVariantList params = searchedParams;
        params << pageSize << offset;
        const qsizetype opening = out.size();
        sql.eachText(QStringLiteral(
                         "SELECT i.summary FROM (SELECT id, created_at FROM invoices WHERE %1%2 ORDER BY created_at DESC, id DESC LIMIT ? OFFSET ?) p "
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
    QJsonObject rest{{QStringLiteral("pagination"),
                      QJsonObject{{QStringLiteral("page"), page},
                                  {QStringLiteral("pageSize"), pageSize},
                                  {QStringLiteral("total"), matching},
                                  {QStringLiteral("totalPages"), std::max<qint64>(1, (matching + pageSize - 1) / pageSize)}}}};
    if (first) {
        const auto newest =
            sql.one(QStringLiteral("SELECT invoice_number FROM invoices WHERE %1 ORDER BY created_at DESC, id DESC LIMIT 1").arg(owned), ownedParams);
        const qint64 total = billing::documentKind(kind).saleSign < 0 ? -shown->total.value() : shown->total.value();
        rest.insert(QStringLiteral("counts"), all->counts);
        rest.insert(QStringLiteral("sums"),
                    QJsonObject{{QStringLiteral("total"), qv::rupeesFromPaise(total)},
                                {QStringLiteral("amountPaid"), qv::rupeesFromPaise(shown->paid.value())},
                                {QStringLiteral("balanceDue"), qv::rupeesFromPaise(shown->due.value())}});
        rest.insert(QStringLiteral("newestNumber"), newest ? newest->value(QStringLiteral("invoice_number")).toString() : QString());
    }
    // The fixed fields after the page, written by QJsonDocument: "{…}" without its opening brace.
    out += QJsonDocument(rest).toJson(QJsonDocument::Compact).mid(1);
    ctx.replyJsonText(200, out);
}

} // namespace qv::server::api::invoices
