#include "api/SearchIndex.h"

#include "db/Database.h"

#include <QSqlQuery>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string_view>
#include <map>
#include <memory>
#include <mutex>
#include <tuple>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qv::server::api {

namespace {

// What the blocks of all accounts may take together; a block of 100,000 parties is about 10 MB.
constexpr size_t kMemoryBudget = size_t(128) << 20;
// A block more than this many versions behind is read again whole; the change log keeps as many
// (see the search_changes migration).
constexpr qint64 kLoggedVersions = 2000;
// Changed records read one by one at most; past that the list is read again whole.
constexpr qsizetype kMostPatched = 20000;

// A list's search texts as read from the database, newest (highest id) first.
struct Base {
    std::vector<qint64> ids;
    std::vector<qsizetype> starts; // where each id's text starts in `texts`
    QByteArray texts; // the texts, each followed by a NUL (which no stored text holds)

    size_t bytes() const { return sizeof(Base) + ids.size() * (sizeof(qint64) + sizeof(qsizetype)) + size_t(texts.size()); }
    qsizetype indexOf(qint64 id) const
    {
        const auto it = std::lower_bound(ids.begin(), ids.end(), id, std::greater<>());
        return it != ids.end() && *it == id ? qsizetype(it - ids.begin()) : -1;
    }
};

// One list's search texts at one version: a base as read, less the records changed or removed
// since (`hidden`), plus the changed and added records' texts (`extra`, newest first). Writes
// patch the few records they touch; the base is shared by every block made from it. A small list
// keeps no texts, only the fact that it is small.
struct Block {
    qint64 version = 0;
    bool small = false;
    std::shared_ptr<const Base> base;
    std::vector<bool> hidden; // per record of the base; empty while none is
    qsizetype hiddenCount = 0;
    std::vector<std::pair<qint64, QByteArray>> extra;

    size_t bytes() const
    {
        size_t n = sizeof(Block) + hidden.size() / 8;
        for (const auto& e : extra)
            n += sizeof(e) + size_t(e.second.size());
        return n + (base ? base->bytes() : 0);
    }
    qsizetype count() const { return (base ? qsizetype(base->ids.size()) : 0) - hiddenCount + qsizetype(extra.size()); }
};

struct Key {
    quint64 database = 0;
    QString table;
    qint64 account = 0;
    QString filter;
    bool operator<(const Key& o) const
    {
        return std::tie(database, table, account, filter) < std::tie(o.database, o.table, o.account, o.filter);
    }
};

class Blocks {
public:
    // The newest block kept for the list, whatever its version.
    std::shared_ptr<const Block> find(const Key& key)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_entries.find(key);
        if (it == m_entries.end())
            return nullptr;
        it->second.lastUse = ++m_clock;
        return it->second.block;
    }

    void keep(const Key& key, std::shared_ptr<const Block> block)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_entries.find(key);
        if (it != m_entries.end()) {
            if (it->second.block->version > block->version)
                return; // a newer block arrived meanwhile
            m_bytes -= it->second.block->bytes();
            m_entries.erase(it);
        }
        m_bytes += block->bytes();
        m_entries.emplace(key, Entry{std::move(block), ++m_clock});
        while (m_bytes > kMemoryBudget && m_entries.size() > 1) {
            const auto oldest = std::min_element(m_entries.begin(), m_entries.end(),
                                                 [](const auto& a, const auto& b) { return a.second.lastUse < b.second.lastUse; });
            m_bytes -= oldest->second.block->bytes();
            m_entries.erase(oldest);
        }
    }

    void clear()
    {
        std::lock_guard lock(m_mutex);
        m_entries.clear();
        m_bytes = 0;
    }

private:
    struct Entry {
        std::shared_ptr<const Block> block;
        quint64 lastUse = 0;
    };
    std::mutex m_mutex;
    std::map<Key, Entry> m_entries;
    size_t m_bytes = 0;
    quint64 m_clock = 0;
};

Blocks& blocks()
{
    static Blocks shared;
    return shared;
}

QString tableName(const SearchedTable& t) { return QString::fromLatin1(t.table); }

qint64 listVersion(db::Sql& sql, const SearchedTable& t, qint64 accountId)
{
    const auto row = sql.one(QStringLiteral("SELECT version FROM search_versions WHERE account_id = ? AND table_name = ?"),
                             {accountId, tableName(t)});
    return row ? row->value(QStringLiteral("version")).toLongLong() : 0;
}

// "FROM <table> WHERE account_id = ? [AND <filter> = ?]" and its values.
std::pair<QString, QVariantList> accountRows(const SearchedTable& t, qint64 accountId, const QString& filterValue)
{
    QString from = QStringLiteral(" FROM %1 WHERE account_id = ?").arg(QLatin1String(t.table));
    QVariantList params{accountId};
    if (t.filterColumn) {
        from += QStringLiteral(" AND %1 = ?").arg(QLatin1String(t.filterColumn));
        params << filterValue;
    }
    return {from, params};
}

// SQLite hands the text over as bytes when cast: as text it would go through UTF-16 and back.
QString textColumn(db::Sql& sql)
{
    return sql.dialect() == db::Dialect::Sqlite ? QStringLiteral("CAST(search_text AS BLOB)") : QStringLiteral("search_text");
}

QByteArray textOf(const QVariant& v) { return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8(); }

// Reads the list's texts, or only notes that it is small. The version was read before: a change
// landing in between gives a block newer than its version, which the next request patches again.
std::shared_ptr<const Block> load(db::Sql& sql, const SearchedTable& t, qint64 accountId, const QString& filterValue, qint64 version)
{
    auto block = std::make_shared<Block>();
    block->version = version;
    const auto [from, params] = accountRows(t, accountId, filterValue);
    const qint64 count = sql.one(QStringLiteral("SELECT COUNT(*) AS n") + from, params)->value(QStringLiteral("n")).toLongLong();
    if (count < kIndexedRecords) {
        block->small = true;
        return block;
    }
    QSqlQuery q = sql.exec(QStringLiteral("SELECT id, %1").arg(textColumn(sql)) + from + QStringLiteral(" ORDER BY id DESC"), params);
    auto base = std::make_shared<Base>();
    base->ids.reserve(size_t(count));
    base->starts.reserve(size_t(count));
    base->texts.reserve(count * 64);
    while (q.next()) {
        base->ids.push_back(q.value(0).toLongLong());
        base->starts.push_back(base->texts.size());
        base->texts += textOf(q.value(1));
        base->texts += '\0';
    }
    block->base = std::move(base);
    return block;
}

// The block's records as one new base, newest first.
std::shared_ptr<const Base> merged(const Block& b)
{
    auto out = std::make_shared<Base>();
    const Base& in = *b.base;
    out->ids.reserve(size_t(b.count()));
    out->starts.reserve(size_t(b.count()));
    out->texts.reserve(in.texts.size());
    auto add = [&out](qint64 id, const char* text, qsizetype size) {
        out->ids.push_back(id);
        out->starts.push_back(out->texts.size());
        out->texts.append(text, size);
        out->texts += '\0';
    };
    size_t e = 0;
    for (size_t i = 0; i < in.ids.size(); ++i) {
        for (; e < b.extra.size() && b.extra[e].first > in.ids[i]; ++e)
            add(b.extra[e].first, b.extra[e].second.constData(), b.extra[e].second.size());
        if (b.hidden.empty() || !b.hidden[i]) {
            const qsizetype start = in.starts[i];
            const qsizetype end = i + 1 < in.ids.size() ? in.starts[i + 1] - 1 : in.texts.size() - 1;
            add(in.ids[i], in.texts.constData() + start, end - start);
        }
    }
    for (; e < b.extra.size(); ++e)
        add(b.extra[e].first, b.extra[e].second.constData(), b.extra[e].second.size());
    return out;
}

// The block at `version`: `old` with the records logged as changed after its version read again
// from the table. Null when the log no longer reaches back that far, or when so much changed that
// reading the list whole is quicker.
std::shared_ptr<const Block> patch(db::Sql& sql, const SearchedTable& t, qint64 accountId, const QString& filterValue,
                                   const Block& old, qint64 version)
{
    if (old.small || version - old.version > kLoggedVersions)
        return nullptr;
    const auto oldest = sql.one(QStringLiteral("SELECT MIN(version) AS v FROM search_changes WHERE account_id = ? AND table_name = ?"),
                                {accountId, tableName(t)});
    if (!oldest || oldest->value(QStringLiteral("v")).isNull() || oldest->value(QStringLiteral("v")).toLongLong() > old.version + 1)
        return nullptr;
    std::vector<qint64> changed;
    QSqlQuery q = sql.exec(QStringLiteral("SELECT DISTINCT record_id FROM search_changes WHERE account_id = ? AND table_name = ? "
                                          "AND version > ? AND version <= ? LIMIT ?"),
                           {accountId, tableName(t), old.version, version, kMostPatched + 1});
    while (q.next())
        changed.push_back(q.value(0).toLongLong());
    if (qsizetype(changed.size()) > kMostPatched)
        return nullptr;

    // What each changed record holds now; a record not found, or now under another filter value,
    // has left this list.
    std::map<qint64, std::optional<QByteArray>> now;
    for (const qint64 id : changed)
        now.emplace(id, std::nullopt);
    constexpr size_t kChunk = 500;
    for (size_t at = 0; at < changed.size(); at += kChunk) {
        const size_t n = std::min(kChunk, changed.size() - at);
        QVariantList params{accountId};
        for (size_t i = 0; i < n; ++i)
            params << changed[at + i];
        QString select = QStringLiteral("SELECT id, %1").arg(textColumn(sql));
        if (t.filterColumn)
            select += QStringLiteral(", %1").arg(QLatin1String(t.filterColumn));
        QSqlQuery rows = sql.exec(select + QStringLiteral(" FROM %1 WHERE account_id = ? AND id IN (%2)")
                                               .arg(QLatin1String(t.table), QStringLiteral("?,").repeated(qsizetype(n)).chopped(1)),
                                  params);
        while (rows.next()) {
            if (t.filterColumn && rows.value(2).toString() != filterValue)
                continue;
            now[rows.value(0).toLongLong()] = textOf(rows.value(1));
        }
    }

    auto block = std::make_shared<Block>(old);
    block->version = version;
    for (const auto& [id, text] : now) {
        const auto e = std::find_if(block->extra.begin(), block->extra.end(), [id = id](const auto& x) { return x.first == id; });
        if (e != block->extra.end())
            block->extra.erase(e);
        if (const qsizetype i = block->base->indexOf(id); i >= 0) {
            if (block->hidden.empty())
                block->hidden.assign(block->base->ids.size(), false);
            if (!block->hidden[size_t(i)]) {
                block->hidden[size_t(i)] = true;
                ++block->hiddenCount;
            }
        }
        if (text) {
            const auto at = std::lower_bound(block->extra.begin(), block->extra.end(), id,
                                             [](const auto& x, qint64 v) { return x.first > v; });
            block->extra.insert(at, {id, *text});
        }
    }
    // Past a share of the list, the patches are folded into a new base.
    const qsizetype patched = block->hiddenCount + qsizetype(block->extra.size());
    if (patched > std::max<qsizetype>(4096, qsizetype(block->base->ids.size()) / 16)) {
        block->base = merged(*block);
        block->hidden.clear();
        block->hiddenCount = 0;
        block->extra.clear();
    }
    return block;
}

// The first place at or after `from` where `needle` (not empty) starts. With SSE2, 16 places at a
// time are tested for the needle's first and last byte together, which rules out nearly all of them
// even when those bytes are common (digits of phone numbers and barcodes); the rest are compared.
size_t find(std::string_view hay, std::string_view needle, size_t from)
{
#if defined(__SSE2__)
    const size_t k = needle.size();
    if (k == 1)
        return hay.find(needle[0], from);
    const __m128i first = _mm_set1_epi8(needle[0]);
    const __m128i last = _mm_set1_epi8(needle[k - 1]);
    const char* s = hay.data();
    size_t i = from;
    for (; i + k - 1 + 16 <= hay.size(); i += 16) {
        const __m128i atFirst = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i)), first);
        const __m128i atLast = _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i + k - 1)), last);
        for (unsigned mask = unsigned(_mm_movemask_epi8(_mm_and_si128(atFirst, atLast))); mask; mask &= mask - 1) {
            const size_t at = i + size_t(__builtin_ctz(mask));
            if (std::memcmp(s + at + 1, needle.data() + 1, k - 2) == 0)
                return at;
        }
    }
    return hay.find(needle, i);
#else
    return hay.find(needle, from);
#endif
}

// Counts the matches in id order and keeps the ids of the slice [offset, offset + limit).
class Pager {
public:
    Pager(qint64 offset, qint64 limit)
        : m_offset(offset)
        , m_limit(limit)
    {
    }
    bool inSlice() const { return m_page.total >= m_offset && m_page.total < m_offset + m_limit; }
    void add(qint64 id)
    {
        if (inSlice())
            m_page.ids.push_back(id);
        ++m_page.total;
    }
    void skip() { ++m_page.total; }
    SearchPage take() { return std::move(m_page); }

private:
    SearchPage m_page;
    qint64 m_offset, m_limit;
};

SearchPage scan(const Block& b, const QByteArray& needle, qint64 offset, qint64 limit)
{
    const Base& base = *b.base;
    Pager pager(offset, limit);
    if (needle.contains('\0'))
        return pager.take();
    // The added and changed records that match, newest first; they are merged in by id.
    std::vector<qint64> extra;
    for (const auto& [id, text] : b.extra) {
        if (needle.isEmpty() || text.contains(needle))
            extra.push_back(id);
    }
    size_t e = 0;
    auto addBase = [&](size_t i) {
        for (; e < extra.size() && extra[e] > base.ids[i]; ++e)
            pager.add(extra[e]);
        if (b.hidden.empty() || !b.hidden[i])
            pager.add(base.ids[i]);
    };
    const bool patched = !b.hidden.empty() || !extra.empty();
    if (needle.isEmpty() && !patched) {
        SearchPage page;
        for (qint64 i = offset; i < qint64(base.ids.size()) && i < offset + limit; ++i)
            page.ids.push_back(base.ids[size_t(i)]);
        page.total = qint64(base.ids.size());
        return page;
    }
    if (needle.isEmpty()) {
        for (size_t i = 0; i < base.ids.size(); ++i)
            addBase(i);
    } else {
        const std::string_view texts(base.texts.constData(), size_t(base.texts.size()));
        const std::string_view sought(needle.constData(), size_t(needle.size()));
        size_t pos = 0;
        size_t record = 0; // the record holding the last hit: hits come in order
        while (pos < texts.size()) {
            const size_t at = find(texts, sought, pos);
            if (at == std::string_view::npos)
                break;
            // A hit never spans a NUL, so it lies inside the text that starts last at or before it.
            // Unpatched, only the requested slice needs to know which one.
            if (patched || pager.inSlice()) {
                auto next = base.starts.begin() + qsizetype(record) + 1;
                for (qsizetype step = 1; next != base.starts.end() && *next <= qsizetype(at); step *= 2) {
                    const auto ahead = base.starts.end() - next > step ? next + step : base.starts.end();
                    if (ahead == base.starts.end() || *ahead > qsizetype(at)) {
                        next = std::upper_bound(next, ahead, qsizetype(at));
                        break;
                    }
                    next = ahead;
                }
                record = size_t(next - base.starts.begin()) - 1;
                addBase(record);
            } else {
                pager.skip();
            }
            pos = texts.find('\0', at + sought.size()) + 1;
        }
    }
    for (; e < extra.size(); ++e)
        pager.add(extra[e]);
    return pager.take();
}

} // namespace

std::optional<SearchPage> indexedPage(db::Sql& sql, const SearchedTable& table, qint64 accountId, const QString& filterValue,
                                      const QString& search, qint64 offset, qint64 limit)
{
    const Key key{sql.database().serial(), tableName(table), accountId, table.filterColumn ? filterValue : QString()};
    const qint64 version = listVersion(sql, table, accountId);
    std::shared_ptr<const Block> block = blocks().find(key);
    if (!block || block->version < version) {
        std::shared_ptr<const Block> patched = block && block->version < version ? patch(sql, table, accountId, filterValue, *block, version) : nullptr;
        block = patched ? std::move(patched) : load(sql, table, accountId, filterValue, version);
        blocks().keep(key, block);
    }
    if (block->small)
        return std::nullopt;
    return scan(*block, search.toUtf8(), offset, limit);
}

std::vector<db::Row> rowsById(db::Sql& sql, const QString& select, qint64 accountId, const std::vector<qint64>& ids)
{
    if (ids.empty())
        return {};
    QVariantList params{accountId};
    for (const qint64 id : ids)
        params << id;
    const QString marks = QStringLiteral("?,").repeated(qsizetype(ids.size())).chopped(1);
    return sql.all(select + QStringLiteral(" WHERE t.account_id = ? AND t.id IN (%1) ORDER BY t.id DESC").arg(marks), params);
}

void forgetSearchBlocks() { blocks().clear(); }

} // namespace qv::server::api
