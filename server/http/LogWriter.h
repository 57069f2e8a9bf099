#pragma once
#include <string>

namespace qv::server::http {

// The service's log on stderr. Lines are queued by the request threads and written by one writer
// thread, so a slow or blocked stderr never holds up a request.
namespace log {

// Queues one line; control characters in it are written as \xNN and it ends with one newline.
void write(std::string line);
// Waits until every line queued so far has been written.
void flush();

} // namespace log

} // namespace qv::server::http
