#pragma once
#include <QString>

namespace qv::server::auth {

// Argon2id hash (libsodium's interactive limits) in the self-describing "$argon2id$…" form.
// At most a few hashes run at once, so that a burst of sign-ins cannot exhaust memory. Both throw
// http::HttpError 503 when the server is too busy: verification when too many wait for a turn,
// hashing when it cannot start soon with a slot to spare for sign-ins.
QString hashPassword(const QString& password);
// Compares in constant time; false for a malformed hash.
// Throws hashPassword()'s busy answer when a hash could not even wait for a turn now (checked
// before other work).
void ensureHashCapacity();
bool verifyPassword(const QString& password, const QString& hash);
// Spends the time of one verification; used when no account matches, so that timing does not tell.
void burnPasswordCheck(const QString& password);
bool hashNeedsRehash(const QString& hash);

// The password rule; an empty text when the password is acceptable, else the message to show.
QString passwordPolicyError(const QString& password);

// A fresh random token: 256 bits, URL-safe Base64 without padding.
QString randomToken();
// The form in which a token is stored: SHA-256, hex.
QString tokenHash(const QString& token);

} // namespace qv::server::auth
