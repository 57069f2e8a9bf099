#pragma once
#include "db/Database.h"

#include <QString>

#include <optional>
#include <vector>

namespace qv::server::api {

// The part of a big account's list that a page shows: how many records match and the ids of the
// requested slice, newest (highest id) first.
struct SearchPage {
    qint64 total = 0;
    std::vector<qint64> ids;
};

// One searched list: a table with account_id, id and search_text (lower-cased searched texts),
// optionally split by a filter column (customers by party_type). The table has the trigger that
// bumps its row in search_versions on every insert, delete and change of search_text or the filter
// column (see the search_versions migration).
struct SearchedTable {
    const char* table; // our own table name, never outside input
    const char* filterColumn = nullptr;
};

// Counting the matches of a broad search ("k", "ra", a common name) reads every search text of the
// account, in SQL tens of milliseconds for 100,000 records whatever the index. An account past
// kIndexedRecords keeps its search texts in memory instead, one contiguous block per list, scanned
// with memmem: a few milliseconds for any search, the same on both databases. The block is valid
// for the list's version in search_versions, which is read on every request, so a change made by
// any process of the service is seen at once; the next request after a change reloads the block.
// Blocks are shared by all worker threads and evicted oldest-used first past a memory budget.
//
// Returns nullopt when the account's list is small: the caller's SQL serves it as fast.
// `search` is lower-cased and trimmed; empty lists everything.
std::optional<SearchPage> indexedPage(db::Sql& sql, const SearchedTable& table, qint64 accountId, const QString& filterValue,
                                      const QString& search, qint64 offset, qint64 limit);

// The account's rows of `ids` (a page from indexedPage), newest first; `select` is
// "SELECT <columns> FROM <table> t".
std::vector<db::Row> rowsById(db::Sql& sql, const QString& select, qint64 accountId, const std::vector<qint64>& ids);

// Lists of fewer records are searched in SQL.
constexpr qint64 kIndexedRecords = 5000;

// Empties the in-memory blocks (tests, benchmarks of the cold path).
void forgetSearchBlocks();

} // namespace qv::server::api
