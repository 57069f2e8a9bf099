#pragma once
#include "api/Fields.h"

namespace qv::server::api {

// The fields of an expense record as /api/expenses stores and answers them.
Fields expenseFields();

} // namespace qv::server::api
