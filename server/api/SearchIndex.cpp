#include "api/SearchIndex.h"

#include "db/Database.h"

#include <QSqlQuery>

#include <algorithm>
#include <cstring>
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

// One list's search texts at one version. A small list keeps no texts, only the fact that it is small.
struct Block {
    qint64 version = 0;
    bool small = false;
    std::vector<qint64> ids; // newest first
    std::vector<qsizetype> starts; // where each id's text starts in `texts`
    QByteArray texts; // the texts, each followed by a NUL (which no stored text holds)

    size_t bytes() const { return sizeof(Block) + ids.size() * (sizeof(qint64) + sizeof(qsizetype)) + size_t(texts.size()); }
};

struct Key {
    QString table;
    qint64 account = 0;
    QString filter;
    bool operator<(const Key& o) const { return std::tie(table, account, filter) < std::tie(o.table, o.account, o.filter); }
};

class Blocks {
public:
    std::shared_ptr<const Block> find(const Key& key, qint64 version)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_entries.find(key);
        if (it == m_entries.end() || it->second.block->version != version)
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

qint64 listVersion(db::Sql& sql, const SearchedTable& t, qint64 accountId)
{
    const auto row = sql.one(QStringLiteral("SELECT version FROM search_versions WHERE account_id = ? AND table_name = ?"),
                             {accountId, QString::fromLatin1(t.table)});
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

// Reads the list's texts, or only notes that it is small. The version was read before: a change
// landing in between gives a block newer than its version, which the next request replaces.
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
    // SQLite hands the text over as bytes when cast: as text it would go through UTF-16 and back.
    const QString text = sql.dialect() == db::Dialect::Sqlite ? QStringLiteral("CAST(search_text AS BLOB)") : QStringLiteral("search_text");
    QSqlQuery q = sql.exec(QStringLiteral("SELECT id, %1").arg(text) + from + QStringLiteral(" ORDER BY id DESC"), params);
    block->ids.reserve(size_t(count));
    block->starts.reserve(size_t(count));
    block->texts.reserve(count * 64);
    while (q.next()) {
        block->ids.push_back(q.value(0).toLongLong());
        block->starts.push_back(block->texts.size());
        const QVariant v = q.value(1);
        block->texts += v.typeId() == QMetaType::QByteArray ? v.toByteArray() : v.toString().toUtf8();
        block->texts += '\0';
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

SearchPage scan(const Block& b, const QByteArray& needle, qint64 offset, qint64 limit)
{
    SearchPage page;
    if (needle.isEmpty()) {
        for (qint64 i = offset; i < qint64(b.ids.size()) && i < offset + limit; ++i)
            page.ids.push_back(b.ids[size_t(i)]);
        page.total = qint64(b.ids.size());
        return page;
    }
    if (needle.contains('\0'))
        return page;
    const std::string_view texts(b.texts.constData(), size_t(b.texts.size()));
    const std::string_view sought(needle.constData(), size_t(needle.size()));
    size_t pos = 0;
    while (pos < texts.size()) {
        const size_t at = find(texts, sought, pos);
        if (at == std::string_view::npos)
            break;
        // A hit never spans a NUL, so it lies inside the text that starts last at or before it; only
        // the requested slice needs to know which one.
        if (page.total >= offset && page.total < offset + limit) {
            const auto next = std::upper_bound(b.starts.begin(), b.starts.end(), qsizetype(at));
            page.ids.push_back(b.ids[size_t(next - b.starts.begin()) - 1]);
        }
        ++page.total;
        pos = texts.find('\0', at + sought.size()) + 1;
    }
    return page;
}

} // namespace

std::optional<SearchPage> indexedPage(db::Sql& sql, const SearchedTable& table, qint64 accountId, const QString& filterValue,
                                      const QString& search, qint64 offset, qint64 limit)
{
    const Key key{QString::fromLatin1(table.table), accountId, table.filterColumn ? filterValue : QString()};
    const qint64 version = listVersion(sql, table, accountId);
    std::shared_ptr<const Block> block = blocks().find(key, version);
    if (!block) {
        block = load(sql, table, accountId, filterValue, version);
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
