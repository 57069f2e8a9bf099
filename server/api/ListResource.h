#pragma once
#include "api/Fields.h"

namespace qv::server::http {
class Router;
}

namespace qv::server::api {

// A list served a page at a time with a search (GET <path>?page=&pageSize=&q=&<filterQuery>=):
//   {"<listKey>": [record, …] newest first, "pagination": {page, pageSize, total, totalPages}}
// `page` from 1; `pageSize` from 1 to kMaxPageSize, defaultPageSize when absent; totalPages at least
// 1. `q` (trimmed) matches anywhere in the searched fields, case-insensitively, every character
// literally. The table keeps those fields' searchText() in a column search_text, written on every
// save and indexed for infix search: on SQLite an FTS5 trigram table "<table>_search" over it
// (external content, kept by triggers), on PostgreSQL a pg_trgm GIN index; see the customers
// migrations. Searches of fewer than three characters (on PostgreSQL: without three letters or
// digits in a row), which no trigram serves, test the account's rows. A `versioned` list of a big
// account is searched in memory instead (api/SearchIndex.h).
struct Paging {
    int defaultPageSize = 20;
    std::span<const char* const> searched; // JSON names of text fields
    const char* filterQuery = nullptr; // a query key that selects on one column ("type")
    const char* filterColumn = nullptr; // that column ("party_type")
    const char* filterDefault = ""; // its value when the key is absent or empty
    // "ORDER BY" of the pages instead of newest first ("t.expense_date DESC, t.id DESC").
    const char* order = nullptr;
    // A money column summed over all matching records, answered as {"summary": {sumKey: rupees}}.
    const char* sumColumn = nullptr;
    const char* sumKey = nullptr;
    // More texts a search finds a record by, beside the searched fields (a code's label, say).
    void (*alsoSearched)(const Record& record, QStringList& texts) = nullptr;
    // The table has the search_versions trigger: big accounts are then searched in memory (see
    // api/SearchIndex.h). A table without the trigger must leave this off.
    bool versioned = false;
};

constexpr int kMaxPageSize = 100;

// The stored search text of a record: its searched texts lower-cased, one per line.
QString searchText(const QStringList& texts);

// A list of records each account keeps (bank accounts, signatures, …), served from its field table:
//
//   GET    <path>              {"<listKey>": [record, …]} in creation order (or a page, see Paging)
//   POST   <path>              201 {"<itemKey>": record}
//   GET    <path>/<id>         {"<itemKey>": record}
//   PUT    <path>/<id>         {"<itemKey>": record}
//   DELETE <path>/<id>         {"message": deletedMessage}
//   PUT    <path>/<id>/default {"<itemKey>": record}      only with a field on column "is_default"
//
// The table has id, account_id, created_at and updated_at besides the fields' columns. Another
// account's id is 404 with notFound. With an "is_default" column at most one record per account is
// the default: saving one as default or marking it clears the others; deleting the default makes the
// oldest remaining one the default, so an account that keeps any record keeps a default.
struct ListResource {
    const char* path; // "/api/bank-accounts"
    const char* table; // one of our own table names, never outside input
    Fields fields;
    const char* listKey;
    const char* itemKey;
    const char* notFound;
    const char* deletedMessage;
    // Checks across fields or of form, after the field checks; throws HttpError. May normalise a
    // value (Record::set).
    void (*check)(Record&) = nullptr;
    // With paging, GET <path> answers pages (above) instead of the whole list.
    const Paging* paging = nullptr;
};

void registerListResource(http::Router& router, const ListResource& resource);

} // namespace qv::server::api
