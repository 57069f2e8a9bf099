#include "ledger/SaleRecord.h"

#include "format/Format.h"
#include "ledger/DocumentStock.h"
#include "ledger/LineMatch.h"
#include "rules/Lines.h"
#include "rules/Totals.h"

#include <QDate>
#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>
#include <optional>

namespace qv::server::ledger {

namespace {

struct StoredDocument {
    qint64 id = 0;
    qint64 createdAt = 0;
    QString kind;
    QString status;
    QString clientName;
    qint64 totalPaise = 0;
};

// Items are read once per call, and only when a sale has lines to match.
class LazyMatcher {
public:
    LazyMatcher(db::Sql& sql, qint64 accountId)
        : m_sql(sql)
        , m_accountId(accountId)
    {
    }
    const ItemMatcher& get()
    {
        if (!m_matcher)
            m_matcher.emplace(m_sql, m_accountId);
        return *m_matcher;
    }

private:
    db::Sql& m_sql;
    qint64 m_accountId;
    std::optional<ItemMatcher> m_matcher;
};

bool isPaid(const QString& status) { return status.trimmed().compare(QLatin1String("Paid"), Qt::CaseInsensitive) == 0; }

// The line's cost of goods from its own cost (the purchase price copied at billing); none when the
// line carries no positive cost.
QVariant lineCost(const QJsonObject& line, double quantity)
{
    const double cost = qv::toNumber(line.value(QLatin1String("cost")));
    if (!(cost > 0))
        return QVariant(QMetaType::fromType<qint64>());
    return static_cast<qint64>(std::llround(quantity * cost * 100));
}

// Each counting line's share of the document total, weighted by its own total (amount and tax) and
// rounded so that the shares add up to the total exactly.
std::vector<qint64> revenueShares(const QJsonObject& payload, qint64 totalPaise)
{
    const billing::DocumentTotals totals = billing::computeTotals(payload);
    std::vector<qint64> out;
    double weightSum = 0;
    for (const billing::LineFigures& line : totals.breakdown.lines)
        weightSum += std::max(0.0, line.total);
    double running = 0;
    qint64 given = 0;
    for (const billing::LineFigures& line : totals.breakdown.lines) {
        running += std::max(0.0, line.total);
        const qint64 upTo = weightSum > 0 ? static_cast<qint64>(std::llround(totalPaise * (running / weightSum))) : 0;
        out.push_back(upTo - given);
        given = upTo;
    }
    return out;
}

void writeFigures(db::Sql& sql, LazyMatcher& items, const StoredDocument& doc, const QJsonObject& payload)
{
    const bool sale = isSale(doc.kind, payload);
    const QString day = issueDay(payload);
    sql.change(QStringLiteral("UPDATE invoices SET is_sale = ?, is_paid = ?, issue_date = ?, client_key = ?, figures_saved = ? WHERE id = ?"),
               {sale, isPaid(doc.status), day, partyKey(doc.clientName), true, doc.id});
    sql.change(QStringLiteral("DELETE FROM sale_lines WHERE invoice_id = ?"), {doc.id});
    if (!sale)
        return;
    const std::vector<qint64> shares = revenueShares(payload, doc.totalPaise);
    size_t index = 0;
    for (const QJsonValue& v : payload.value(QLatin1String("items")).toArray()) {
        const QJsonObject line = v.toObject();
        if (!billing::lineCounts(line))
            continue;
        const double quantity = qv::toNumber(line.value(QLatin1String("quantity")));
        const ItemRef* item = items.get().match(line);
        sql.change(QStringLiteral("INSERT INTO sale_lines (account_id, invoice_id, issue_date, created_at, item_id, quantity, revenue_paise, cost_paise) "
                                  "SELECT account_id, id, ?, created_at, ?, ?, ?, ? FROM invoices WHERE id = ?"),
                   {day, item ? QVariant(item->id) : QVariant(QMetaType::fromType<qint64>()), quantity, index < shares.size() ? shares[index] : 0,
                    lineCost(line, quantity), doc.id});
        ++index;
    }
}

StoredDocument storedDocument(const db::Row& row)
{
    return {row.value(QStringLiteral("id")).toLongLong(),         row.value(QStringLiteral("created_at")).toLongLong(),
            row.value(QStringLiteral("document_type")).toString(), row.value(QStringLiteral("status")).toString(),
            row.value(QStringLiteral("client_name")).toString(),  row.value(QStringLiteral("total_paise")).toLongLong()};
}

const QString kDocumentColumns = QStringLiteral("id, created_at, document_type, status, client_name, total_paise");

} // namespace

QString issueDay(const QJsonObject& payload)
{
    const QString text = payload.value(QLatin1String("invoice")).toObject().value(QLatin1String("issueDate")).toString().trimmed().left(10);
    const QDate day = QDate::fromString(text, Qt::ISODate);
    return day.isValid() && text.size() == 10 ? day.toString(Qt::ISODate) : QStringLiteral("");
}

QString partyKey(const QString& name) { return name.trimmed().toCaseFolded(); }

void recordSale(db::Sql& sql, qint64 accountId, const QString& number, const QString& kind, const QJsonObject& payload, qint64 totalPaise)
{
    const auto row = sql.one(QStringLiteral("SELECT ") + kDocumentColumns + QStringLiteral(" FROM invoices WHERE account_id = ? AND invoice_number = ?"),
                             {accountId, number});
    if (!row)
        return;
    StoredDocument doc = storedDocument(*row);
    doc.kind = kind;
    doc.totalPaise = totalPaise;
    LazyMatcher items(sql, accountId);
    writeFigures(sql, items, doc, payload);
}

void recordMissingSales(db::Sql& sql, qint64 accountId)
{
    const QString pending = sql.dialect() == db::Dialect::Sqlite ? QStringLiteral("figures_saved = 0") : QStringLiteral("figures_saved = FALSE");
    if (!sql.one(QStringLiteral("SELECT id FROM invoices WHERE account_id = ? AND %1 LIMIT 1").arg(pending), {accountId}))
        return;
    db::Transaction tx(sql);
    LazyMatcher items(sql, accountId);
    for (const db::Row& row : sql.all(QStringLiteral("SELECT %1, payload FROM invoices WHERE account_id = ? AND %2").arg(kDocumentColumns, pending), {accountId})) {
        const QJsonObject payload = QJsonDocument::fromJson(row.value(QStringLiteral("payload")).toString().toUtf8()).object();
        writeFigures(sql, items, storedDocument(row), payload);
    }
    tx.commit();
}

} // namespace qv::server::ledger
