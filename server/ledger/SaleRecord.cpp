/*
 * Works out what one billing document adds to the business figures and stores it on its invoices
 * row and in sale_items, keeping the account's sums in step. A save goes through recordSale, which
 * takes the document's old share out of the sums, overwrites its figures and adds the new share.
 * Documents without figures go through recordMissingSales, which reads them in slices, computes on
 * several threads, writes in batches and then rebuilds the sums from the stored rows. Both paths
 * use figuresOf, so a document gets the same figures either way. Both also take the sums lock
 * first, shared for a save and alone for a fill.
 */
#include "ledger/SaleRecord.h"

#include "format/Format.h"
#include "ledger/DocumentStock.h"
#include "http/LogWriter.h"
#include "ledger/LineMatch.h"
#include "ledger/Paise.h"
#include "ledger/SaleSums.h"
#include "rules/DocumentKinds.h"
#include "rules/Lines.h"
#include "rules/Notes.h"
#include "gst/Engine.h"

#include <QDate>
#include <QScopeGuard>
#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <map>
#include <optional>
#include <thread>

namespace qv::server::ledger {

namespace {

struct StoredDocument {
    qint64 id = 0;
    qint64 accountId = 0;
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
    // The first call builds the matcher, and nothing guards that step against other threads. Code
    // that shares one LazyMatcher between threads has to call this once before starting them.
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

// Spaces around the word and its case are ignored, so " paid " counts, while a status that merely
// contains the word does not.
bool isPaid(const QString& status) { return status.trimmed().compare(QLatin1String("Paid"), Qt::CaseInsensitive) == 0; }

// The line's own cost per unit (the purchase price copied at billing); none when it carries no
// positive cost.
std::optional<double> lineCost(const QJsonObject& line)
{
    const double cost = qv::toNumber(line.value(QLatin1String("cost")));
    return cost > 0 ? std::optional<double>(cost) : std::nullopt;
}

// What a sale sold of one item (or, under item 0, of its lines that match none).
struct ItemPart {
    double quantity = 0;
    qint64 revenuePaise = 0;
    qint64 costPaise = 0;
    // Quantity whose lines gave no cost. It is kept apart because costPaise then covers only the
    // rest of `quantity`, and a margin taken from the two would look too high.
    double uncostedQuantity = 0;
};

// Revenue is the taxable value: each line's, as the GST engine prints it (the tax is not income). A
// credit note's parts count against the sales: its revenue with the kind's sign, and the goods only
// when they come back (a sales return); a note for a discount or a price moves money alone.
std::map<qint64, ItemPart> itemParts(LazyMatcher& items, const QString& kind, const QJsonObject& payload, const gst::DocumentFigures& figures)
{
    const int sign = billing::documentKind(kind).saleSign;
    // Negated because stock and sales run opposite ways: a direction of -1 (goods leave) gives +1
    // sold, and +1 (goods return) gives -1. A direction of 0 makes quantity and cost zero while
    // the revenue still moves by `sign`.
    const int goods = -billing::stockDirection(kind, payload);
    std::map<qint64, ItemPart> out;
    // Position among the counted lines only. A skipped line must not advance it, since
    // figures.lines is read as holding the counted lines in the same order; otherwise each later
    // line would take its neighbour's taxable value.
    size_t index = 0;
    for (const QJsonValue& v : payload.value(QLatin1String("items")).toArray()) {
        const QJsonObject line = v.toObject();
        if (!billing::lineCounts(line))
            continue;
        // The quantity carries the direction, so the cost and the uncosted quantity derived from
        // it do too: 3 pieces at a cost of 12.50 give 3 * 12.50 * 100 = 3750 paise when sold and
        // -3750 when returned.
        const double quantity = goods * qv::toNumber(line.value(QLatin1String("quantity")));
        const ItemRef* item = items.get().match(line);
        // Lines of the same item add up in one part, so a document has at most one sale_items row
        // per item; lines of 2 and 3 pieces become one part of 5. Lines that match no item share
        // key 0.
        ItemPart& part = out[item ? item->id : 0];
        part.quantity += quantity;
        part.revenuePaise = addPaise(part.revenuePaise, sign * (index < size_t(figures.lines.size()) ? figures.lines[qsizetype(index)].taxable : 0));
        if (const std::optional<double> cost = lineCost(line))
            part.costPaise = addPaise(part.costPaise, paiseOf(quantity * *cost * 100));
        else
            part.uncostedQuantity += quantity;
        ++index;
    }
    return out;
}

// What the figures keep of one document.
struct DocumentFigures {
    bool sale = false;
    int sign = 1; // how the sale counts: -1 for a credit note
    bool paid = false;
    QString day;
    QString clientKey;
    qint64 taxablePaise = 0; // the engine's taxable value
    qint64 taxPaise = 0;     // GST charged with the bill (none under reverse charge)
    std::map<qint64, ItemPart> parts; // empty unless a sale
};

// The single place where figures are derived, for saves and fills alike. It takes no database
// handle and reaches the database only through `items`, which is what lets recordMissingSales run
// it on several threads.
DocumentFigures figuresOf(LazyMatcher& items, const StoredDocument& doc, const QJsonObject& payload)
{
    // Filled by position, so the order must follow the struct's fields. The sign is reduced to -1
    // or 1, and a kind whose saleSign is 0 therefore gets 1. The taxable value and tax are set
    // below for every document, but parts only for a sale.
    DocumentFigures f{isSale(doc.kind, payload), billing::documentKind(doc.kind).saleSign < 0 ? -1 : 1, isPaid(doc.status), issueDay(payload),
                      partyKey(doc.clientName), 0, 0, {}};
    const gst::DocumentFigures figures = gst::compute(payload);
    f.taxablePaise = figures.taxable;
    f.taxPaise = figures.taxCharged();
    if (f.sale)
        f.parts = itemParts(items, doc.kind, payload, figures);
    return f;
}

// Key 0 (no item matched) is stored as a NULL item_id. The null keeps the 64-bit integer type, and
// both storedShare and rebuildSums turn it back into 0, so the sums keep those lines under item 0.
QVariant itemIdValue(qint64 id) { return id ? QVariant(id) : QVariant(QMetaType::fromType<qint64>()); }

// The share a document adds to the sums. It must equal what storedShare reads back once the
// figures are written, because the next save subtracts that one. Documents that are no sale, or
// have no valid issue day, give an uncounted share.
SaleShare shareOf(const StoredDocument& doc, const DocumentFigures& f)
{
    const std::optional<qint64> day = dayNumber(f.day);
    if (!f.sale || !day)
        return {};
    // The taxable value and tax go in without the kind's sign, which travels beside them, whereas
    // the parts already carry theirs from itemParts. applyShare relies on this difference.
    SaleShare out{true, *day, doc.createdAt, f.sign, f.taxablePaise, f.taxPaise, {}};
    for (const auto& [id, part] : f.parts)
        out.items[id] = {part.quantity, part.revenuePaise, part.costPaise, part.uncostedQuantity};
    return out;
}

void writeFigures(db::Sql& sql, LazyMatcher& items, const StoredDocument& doc, const QJsonObject& payload)
{
    const DocumentFigures f = figuresOf(items, doc, payload);
    // Must run before the UPDATE and the DELETE below, since the old share is read from the very
    // rows they replace. A document whose figures were not saved yet gives an empty share, so
    // nothing is subtracted.
    applyShare(sql, doc.accountId, storedShare(sql, doc.id), -1);
    sql.change(QStringLiteral("UPDATE invoices SET is_sale = ?, sale_sign = ?, is_paid = ?, issue_date = ?, client_key = ?, taxable_paise = ?, "
                              "tax_paise = ?, figures_saved = ? WHERE id = ?"),
               {f.sale, f.sign, f.paid, f.day, f.clientKey, f.taxablePaise, f.taxPaise, true, doc.id});
    // Rows are replaced as a whole, so an item taken off the document since its last save leaves
    // nothing behind. The new rows copy account_id and created_at from the invoices row itself.
    sql.change(QStringLiteral("DELETE FROM sale_items WHERE invoice_id = ?"), {doc.id});
    for (const auto& [id, part] : f.parts)
        sql.change(QStringLiteral("INSERT INTO sale_items (account_id, invoice_id, issue_date, created_at, item_id, quantity, revenue_paise, cost_paise, "
                                  "uncosted_quantity) SELECT account_id, id, ?, created_at, ?, ?, ?, ?, ? FROM invoices WHERE id = ?"),
                   {f.day, itemIdValue(id), part.quantity, part.revenuePaise, part.costPaise, part.uncostedQuantity, doc.id});
    applyShare(sql, doc.accountId, shareOf(doc, f), +1);
}

// Many documents' figures written a few hundred (SQLite) or thousand (PostgreSQL) rows per statement:
// filling in thousands of documents one statement per row takes minutes against a database server.
class FiguresBatch {
public:
    FiguresBatch(db::Sql& sql, qint64 accountId)
        : m_sql(sql)
        , m_accountId(accountId)
    {
    }

    // Values are appended flat, row after row, in the column order that both flush variants spell
    // out in their SQL; a change here needs the same change in all four statements. A sale with 3
    // parts adds 8 document values and 27 item values.
    void add(const StoredDocument& doc, const DocumentFigures& f)
    {
        m_documents << doc.id << f.sale << f.sign << f.paid << f.day << f.clientKey << f.taxablePaise << f.taxPaise;
        for (const auto& [id, part] : f.parts)
            m_items << m_accountId << doc.id << f.day << doc.createdAt << itemIdValue(id) << part.quantity << part.revenuePaise
                    << part.costPaise << part.uncostedQuantity;
        const qsizetype rows = m_sql.dialect() == db::Dialect::Postgres ? kArrayRows : kRows;
        // Checked after the whole document is in, so a batch can run somewhat over the limit. On
        // SQLite the limits are 500 * 8 = 4000 document values and 500 * 9 = 4500 item values;
        // reaching either one writes both lists.
        if (m_documents.size() >= rows * kDocumentParams || m_items.size() >= rows * kItemParams)
            flush();
    }

    // The caller must call this once after the last add, as nothing else writes a partly filled
    // batch. Empty lists are skipped because a VALUES clause needs at least one row; clearing the
    // lists makes a repeated call harmless.
    void flush()
    {
        if (m_sql.dialect() == db::Dialect::Postgres) {
            flushArrays();
            return;
        }
        if (!m_documents.isEmpty()) {
            // The placeholder for figures_saved stands after the VALUES rows in the text, so its
            // `true` has to be the last parameter.
            m_sql.change(QStringLiteral("WITH v(id, is_sale, sale_sign, is_paid, issue_date, client_key, taxable_paise, tax_paise) AS (VALUES %1) "
                                        "UPDATE invoices SET is_sale = v.is_sale, sale_sign = v.sale_sign, is_paid = v.is_paid, issue_date = v.issue_date, "
                                        "client_key = v.client_key, taxable_paise = v.taxable_paise, tax_paise = v.tax_paise, "
                                        "figures_saved = ? FROM v WHERE invoices.id = v.id")
                             .arg(rows(QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?)"), m_documents.size() / kDocumentParams)),
                         m_documents + QVariantList{true});
            m_documents.clear();
        }
        if (!m_items.isEmpty()) {
            m_sql.change(QStringLiteral("INSERT INTO sale_items (account_id, invoice_id, issue_date, created_at, item_id, quantity, revenue_paise, "
                                        "cost_paise, uncosted_quantity) VALUES %1")
                             .arg(rows(QStringLiteral("(?, ?, ?, ?, ?, ?, ?, ?, ?)"), m_items.size() / kItemParams)),
                         m_items);
            m_items.clear();
        }
    }

private:
    static constexpr qsizetype kRows = 500;
    static constexpr qsizetype kArrayRows = 5000;
    static constexpr qsizetype kDocumentParams = 8;
    static constexpr qsizetype kItemParams = 9;

    static QString rows(const QString& row, qsizetype count)
    {
        QStringList out;
        for (qsizetype i = 0; i < count; ++i)
            out << row;
        return out.join(QStringLiteral(", "));
    }

    // PostgreSQL: each column of the batch as one array value, spread into rows by unnest: a few
    // values to send and parse however many rows the batch holds.
    static QVariantList columnArrays(const QVariantList& values, qsizetype columns)
    {
        // Turns the flat row-by-row list into one array text per column. With 8 columns, value 9
        // (counted from 0) goes to column 1 as its second element; from value 8 on, each element
        // needs a comma before it.
        std::vector<QString> arrays(size_t(columns), QStringLiteral("{"));
        for (qsizetype i = 0; i < values.size(); ++i) {
            QString& a = arrays[size_t(i % columns)];
            if (i >= columns)
                a += QLatin1Char(',');
            const QVariant& v = values[i];
            // Null is tested before the type, since a null item id still reports an integer type
            // and would otherwise be written as 0. NULL goes unquoted, while text is always
            // quoted, so a client named "NULL" stays text. Doubles get 17 significant digits,
            // enough to read back the same value.
            if (v.isNull())
                a += QLatin1String("NULL");
            else if (v.typeId() == QMetaType::Bool)
                a += v.toBool() ? QLatin1Char('t') : QLatin1Char('f');
            else if (v.typeId() == QMetaType::Double)
                a += QString::number(v.toDouble(), 'g', 17);
            else if (v.typeId() == QMetaType::QString) {
                QString text = v.toString();
                // Backslashes are doubled before quotes are escaped; the other way round, the
                // backslashes added for the quotes would be doubled as well. The surrounding
                // quotes keep commas and braces in a name from splitting the array.
                text.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
                a += QLatin1Char('"') + text + QLatin1Char('"');
            } else
                a += QString::number(v.toLongLong());
        }
        QVariantList out;
        for (QString& a : arrays)
            out << a + QLatin1Char('}');
        return out;
    }

    // unnest pairs the arrays by position, which works because add appends whole rows and the
    // arrays of a batch therefore have equal length. The statement has one parameter per column,
    // whatever the number of rows.
    void flushArrays()
    {
        if (!m_documents.isEmpty()) {
            m_sql.change(QStringLiteral("UPDATE invoices SET is_sale = v.is_sale, sale_sign = v.sale_sign, is_paid = v.is_paid, issue_date = v.issue_date, "
                                        "client_key = v.client_key, taxable_paise = v.taxable_paise, tax_paise = v.tax_paise, figures_saved = TRUE "
                                        "FROM unnest(CAST(? AS BIGINT[]), CAST(? AS BOOLEAN[]), CAST(? AS INTEGER[]), CAST(? AS BOOLEAN[]), CAST(? AS TEXT[]), "
                                        "CAST(? AS TEXT[]), CAST(? AS BIGINT[]), CAST(? AS BIGINT[])) "
                                        "AS v(id, is_sale, sale_sign, is_paid, issue_date, client_key, taxable_paise, tax_paise) WHERE invoices.id = v.id"),
                         columnArrays(m_documents, kDocumentParams));
            m_documents.clear();
        }
        if (!m_items.isEmpty()) {
            m_sql.change(QStringLiteral("INSERT INTO sale_items (account_id, invoice_id, issue_date, created_at, item_id, quantity, revenue_paise, "
                                        "cost_paise, uncosted_quantity) SELECT * FROM unnest(CAST(? AS BIGINT[]), CAST(? AS BIGINT[]), CAST(? AS TEXT[]), "
                                        "CAST(? AS BIGINT[]), CAST(? AS BIGINT[]), CAST(? AS DOUBLE PRECISION[]), CAST(? AS BIGINT[]), CAST(? AS BIGINT[]), "
                                        "CAST(? AS DOUBLE PRECISION[]))"),
                         columnArrays(m_items, kItemParams));
            m_items.clear();
        }
    }

    db::Sql& m_sql;
    qint64 m_accountId;
    QVariantList m_documents;
    QVariantList m_items;
};

// Expects a row selected with kDocumentColumns, whose columns it reads by name; the two have to
// change together.
StoredDocument storedDocument(const db::Row& row)
{
    return {row.value(QStringLiteral("id")).toLongLong(),         row.value(QStringLiteral("account_id")).toLongLong(), row.value(QStringLiteral("created_at")).toLongLong(),
            row.value(QStringLiteral("document_type")).toString(), row.value(QStringLiteral("status")).toString(),
            row.value(QStringLiteral("client_name")).toString(),  row.value(QStringLiteral("total_paise")).toLongLong()};
}

const QString kDocumentColumns = QStringLiteral("id, account_id, created_at, document_type, status, client_name, total_paise");

} // namespace

QString issueDay(const QJsonObject& payload)
{
    // Ten characters are the length of yyyy-MM-dd, so "2024-03-05T18:30" becomes "2024-03-05". The
    // day is taken as written, with no time zone conversion.
    const QString text = payload.value(QLatin1String("invoice")).toObject().value(QLatin1String("issueDate")).toString().trimmed().left(10);
    const QDate day = QDate::fromString(text, Qt::ISODate);
    return day.isValid() && text.size() == 10 ? day.toString(Qt::ISODate) : QStringLiteral("");
}

// Only the outer spaces go: " Corner Shop " and "corner shop" share a key, while a double space
// inside the name makes a different one.
QString partyKey(const QString& name) { return name.trimmed().toCaseFolded(); }

void recordSale(db::Sql& sql, qint64 accountId, const QString& number, const QString& kind, const QJsonObject& payload, qint64 totalPaise)
{
    const auto row = sql.one(QStringLiteral("SELECT ") + kDocumentColumns + QStringLiteral(" FROM invoices WHERE account_id = ? AND invoice_number = ?"),
                             {accountId, number});
    if (!row)
        return;
    // Saves of one account hold this lock together, but a fill or rebuild waits for them and they
    // for it. The old share is read and the new one added under it, so no rebuild can fall between
    // the two steps and count the document twice.
    lockSums(sql, accountId, SumsLock::Shared);
    StoredDocument doc = storedDocument(*row);
    // The kind and total come from the caller, while id, status, client name and creation time
    // come from the row. The row must therefore already hold the saved status and client name.
    doc.kind = kind;
    doc.totalPaise = totalPaise;
    LazyMatcher items(sql, accountId);
    writeFigures(sql, items, doc, payload);
}

void recordMissingSales(db::Sql& sql, qint64 accountId)
{
    // SQLite keeps booleans as 0 and 1, while PostgreSQL does not compare a boolean with an
    // integer, hence the two spellings.
    const QString pending = sql.dialect() == db::Dialect::Sqlite ? QStringLiteral("figures_saved = 0") : QStringLiteral("figures_saved = FALSE");
    if (!sql.one(QStringLiteral("SELECT id FROM invoices WHERE account_id = ? AND %1 LIMIT 1").arg(pending), {accountId}))
        return;
    // Counted before the lock is taken, so a save in between can make it differ from the number
    // filled in. It only sizes the cache and the log messages.
    const qint64 total =
        sql.one(QStringLiteral("SELECT COUNT(*) AS n FROM invoices WHERE account_id = ? AND %1").arg(pending), {accountId})->value(QStringLiteral("n")).toLongLong();
    // SQLite: a large fill rewrites index pages all over the file; with the default page cache each is
    // spilled to the log many times over. A bigger cache (up to 256 MB) for the fill's length.
    std::optional<qint64> cacheBefore;
    if (sql.dialect() == db::Dialect::Sqlite && total >= 20000) {
        cacheBefore = sql.one(QStringLiteral("PRAGMA cache_size"))->first().toLongLong();
        // A negative cache_size is in KiB, which makes this half a KiB per document: 20000
        // documents get 10000 KiB, and the 262144 KiB cap is reached at 524288 documents.
        sql.exec(QStringLiteral("PRAGMA cache_size = -%1").arg(std::min<qint64>(262144, total / 2)));
    }
    // Declared before the transaction, so it runs after `tx` has been destroyed, on every way out.
    // Exceptions stop here because the guard runs in a destructor.
    const auto restoreCache = qScopeGuard([&] {
        try {
            if (cacheBefore)
                sql.exec(QStringLiteral("PRAGMA cache_size = %1").arg(*cacheBefore));
        } catch (const std::exception&) {
            // the connection keeps the larger cache
        }
    });
    db::Transaction tx(sql);
    // Under the lock, the documents read here are the ones written: no save changes them meanwhile.
    lockSums(sql, accountId, SumsLock::Alone);
    if (!sql.one(QStringLiteral("SELECT id FROM invoices WHERE account_id = ? AND %1 LIMIT 1").arg(pending), {accountId}))
        return; // filled in meanwhile
    LazyMatcher items(sql, accountId);
    items.get(); // read-only from here on, shared by the threads below
    // Clears whatever item rows the pending documents still have; the batch only inserts, so
    // leftovers would count twice.
    sql.change(QStringLiteral("DELETE FROM sale_items WHERE invoice_id IN (SELECT id FROM invoices WHERE account_id = ? AND %1)").arg(pending),
               {accountId});
    FiguresBatch batch(sql, accountId);
    // A large fill (the service's start after an upgrade) says how far it has come.
    constexpr qint64 kReportEvery = 50000;
    const bool report = total >= kReportEvery / 10;
    const auto started = std::chrono::steady_clock::now();
    const auto say = [&](qint64 done) {
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        http::log::write(QStringLiteral("figures of account %1: %2 of %3 documents filled in (%4 s)\n")
                             .arg(accountId).arg(done).arg(total).arg(s, 0, 'f', 1).toStdString());
    };
    // Read a slice at a time (the payloads of every document would not fit in memory at scale); its
    // documents' figures (parsing and the GST engine, most of the time) are worked out on a few threads.
    constexpr int kSlice = 20000;
    // Half the hardware threads, between 1 and 4. hardware_concurrency may return 0 when it cannot
    // tell, which the lower bound turns into 1.
    const unsigned workers = std::clamp(std::thread::hardware_concurrency() / 2, 1u, 4u);
    // Paging goes by id rather than by the pending flag alone: documents still waiting in the
    // batch have figures_saved unset, and the next query would return them again.
    qint64 last = 0;
    qint64 done = 0;
    for (;;) {
        const std::vector<db::Row> rows =
            sql.all(QStringLiteral("SELECT %1, payload FROM invoices WHERE account_id = ? AND %2 AND id > ? ORDER BY id LIMIT %3").arg(kDocumentColumns, pending).arg(kSlice),
                    {accountId, last});
        if (rows.empty())
            break;
        last = rows.back().value(QStringLiteral("id")).toLongLong();
        std::vector<StoredDocument> docs(rows.size());
        std::vector<DocumentFigures> figures(rows.size());
        // Each thread writes only its own index range of two vectors sized beforehand, so no lock
        // is needed. A payload that does not parse is handled as an empty object, and its document
        // still gets figures and is not picked up again.
        const auto work = [&](size_t from, size_t to) {
            for (size_t i = from; i < to; ++i) {
                docs[i] = storedDocument(rows[i]);
                figures[i] = figuresOf(items, docs[i], QJsonDocument::fromJson(rows[i].value(QStringLiteral("payload")).toString().toUtf8()).object());
            }
        };
        std::vector<std::thread> threads;
        // Rounded up so that no row is left over: 10 rows for 4 workers give 3 each, as 0-2, 3-5,
        // 6-8 and 9. The first range runs on this thread, so a single worker starts no threads.
        const size_t per = (rows.size() + workers - 1) / workers;
        for (size_t from = per; from < rows.size(); from += per)
            threads.emplace_back(work, from, std::min(rows.size(), from + per));
        work(0, std::min(rows.size(), per));
        for (std::thread& t : threads)
            t.join();
        // The batch is filled only after all threads have joined, which keeps every write on the
        // thread that owns the connection and in id order.
        for (size_t i = 0; i < rows.size(); ++i)
            batch.add(docs[i], figures[i]);
        const qint64 before = done;
        done += qint64(rows.size());
        // True when a multiple of 50000 was passed: going from 40000 to 60000 reports, from 60000
        // to 80000 does not.
        if (report && done / kReportEvery != before / kReportEvery)
            say(done);
    }
    // The last partial batch has to be in the tables before rebuildSums reads them. The batch
    // never calls applyShare, so the rebuild is what brings the filled documents into the sums.
    batch.flush();
    rebuildSums(sql, accountId);
    tx.commit();
    if (report)
        say(done);
}

void recordAllMissingSales(db::Sql& sql)
{
    const QString pending = sql.dialect() == db::Dialect::Sqlite ? QStringLiteral("figures_saved = 0") : QStringLiteral("figures_saved = FALSE");
    const std::vector<db::Row> accounts = sql.all(QStringLiteral("SELECT DISTINCT account_id FROM invoices WHERE ") + pending);
    if (accounts.empty())
        return;
    const auto started = std::chrono::steady_clock::now();
    http::log::write(QStringLiteral("figures: filling in the documents of %1 accounts saved before their figures were kept\n").arg(accounts.size()).toStdString());
    // Each account is filled in its own transaction. If the service stops midway, the finished
    // accounts stay done and the next start takes up only the others.
    for (const db::Row& row : accounts)
        recordMissingSales(sql, row.value(QStringLiteral("account_id")).toLongLong());
    http::log::write(QStringLiteral("figures: filled in (%1 s)\n")
                         .arg(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count(), 0, 'f', 1)
                         .toStdString());
}

} // namespace qv::server::ledger
