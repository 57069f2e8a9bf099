#pragma once
#include "http/Http.h"

// Requests sent twice. A client marks each create (a POST of a signed-in account) with an
// Idempotency-Key header, a random id of one user action that stays the same when the request is
// sent again. The service keeps the key with the request's fingerprint (method, target, body) and
// its answer for a day, per account; the key is written in the transaction of the request's own
// write, so that either both are stored or neither. A repeat is answered with the stored answer
// instead of doing the work again; the same key with another request is 422; a repeat while the
// first is still running (or was cut off after its write) is 409.
namespace qv::server::http {

constexpr qint64 kIdempotencyKeyLifetimeMs = 24LL * 3600 * 1000;

// Runs `handler` under the request's Idempotency-Key, if it carries one (else just runs it).
void runIdempotent(Context& ctx, const Handler& handler);

// For a handler about to act outside the database (send messages or mail, call a provider): stores
// the request's key at once, so that a repeat arriving meanwhile is refused instead of acting
// twice. Nothing without a key. A failure answer drops the key again (the request may be retried).
void claimIdempotencyKey(Context& ctx);

} // namespace qv::server::http
