#pragma once
#include "api/Fields.h"

namespace qv::server::http {
class Router;
}

namespace qv::server::api {

// A list of records each account keeps (bank accounts, signatures, …), served from its field table:
//
//   GET    <path>              {"<listKey>": [record, …]} in creation order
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
    // Checks across fields or of form, after the field checks; throws HttpError.
    void (*check)(const Record&) = nullptr;
};

void registerListResource(http::Router& router, const ListResource& resource);

} // namespace qv::server::api
