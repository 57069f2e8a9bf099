/*
 * Hashes and checks passwords with libsodium's Argon2id behind one gate for the whole process, and
 * makes and digests random tokens. hashPassword() and verifyPassword() hold a GateHold around the
 * costly call, so the slot is returned on every way out, exceptions included. Both kinds of run
 * share the same slots, and the gate's entry test and wait condition favour verification. Token
 * functions are cheap and bypass the gate.
 */
#include "auth/Crypto.h"

#include "http/Http.h"

#include <QByteArray>
#include <QCryptographicHash>

#include <sodium.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace qv::server::auth {

namespace {

// The static makes the first caller initialise the library while parallel callers wait.
// sodium_init() returns 1 when it was already initialised, so only a negative result is a failure.
void ensureSodium()
{
    static const int ready = sodium_init();
    if (ready < 0)
        throw std::runtime_error("libsodium could not be initialised");
}

http::HttpError busy()
{
    return http::HttpError(503, QStringLiteral("The server is busy checking passwords. Please try again in a moment."));
}

// Caps concurrent Argon2id runs (each takes 64 MiB and a core for a moment). Sign-ins take
// turns: a few may wait, beyond them or after a few seconds they are refused with 503. New
// passwords (registration, reset) go after every waiting sign-in, never take the last free slot,
// and wait briefly and few at a time; otherwise they are refused at once, so that a flood of
// registrations cannot hold sign-ins up.
class HashGate {
public:
    enum class Kind { Verify, Hash };

    // A new hash needs two free slots, so with fewer than two none could ever start.
    // hardware_concurrency() may also return 0.
    HashGate()
        : m_slots(std::max(2u, std::thread::hardware_concurrency()))
        , m_free(m_slots)
    {
    }
    void acquire(Kind kind)
    {
        std::unique_lock lock(m_mutex);
        const bool verify = kind == Kind::Verify;
        unsigned& waiting = verify ? m_verifyWaiting : m_hashWaiting;
        // Tested before this caller is counted, so it does not count itself among those waiting.
        if (!hasRoom(kind))
            throw busy();
        ++waiting;
        // The mutex is released during the wait, and the condition is tested first, so a free slot
        // is taken without delay. A hash asks for two free slots in order to leave one for a
        // sign-in.
        const bool got = m_cv.wait_for(lock, verify ? std::chrono::seconds(5) : std::chrono::seconds(1), [&] {
            return verify ? m_free > 0 : (m_free >= 2 && m_verifyWaiting == 0);
        });
        // Must come before both exits; a count left behind after a timeout would keep new
        // passwords out for good.
        --waiting;
        if (!got)
            throw busy();
        --m_free;
    }
    // Call with m_mutex held; it does not lock by itself because the mutex is not recursive. With
    // 4 slots, up to 32 sign-ins and 4 new passwords may wait.
    bool hasRoom(Kind kind)
    {
        if (kind == Kind::Verify)
            return m_free > 0 || m_verifyWaiting < m_slots * 8;
        return m_hashWaiting < m_slots && m_verifyWaiting == 0;
    }
    // Only a view of this moment: nothing is reserved, so hashPassword() can still answer busy
    // afterwards.
    bool hashRoom()
    {
        std::lock_guard lock(m_mutex);
        return hasRoom(Kind::Hash);
    }
    void release()
    {
        {
            std::lock_guard lock(m_mutex);
            ++m_free;
        }
        m_cv.notify_all(); // sign-ins and new passwords wait for different things
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_cv;
    // Declared before m_free, whose initialiser reads it.
    const unsigned m_slots;
    unsigned m_free;
    unsigned m_verifyWaiting = 0;
    unsigned m_hashWaiting = 0;
};

HashGate& gate()
{
    static HashGate g;
    return g;
}

// When acquire() throws, the destructor does not run, so a slot that was never taken is not given
// back. Copying is barred because two copies would release one slot twice.
struct GateHold {
    explicit GateHold(HashGate::Kind kind) { gate().acquire(kind); }
    ~GateHold() { gate().release(); }
    GateHold(const GateHold&) = delete;
    GateHold& operator=(const GateHold&) = delete;
};

// Made by hashPassword(), so a check against it uses the same cost settings as a newly stored
// hash. When the gate throws, the static stays unset and the next call tries again.
const QString& dummyHash()
{
    static const QString hash = hashPassword(QStringLiteral("no account has this password"));
    return hash;
}

} // namespace

void ensureHashCapacity()
{
    if (!gate().hashRoom())
        throw busy();
}

QString hashPassword(const QString& password)
{
    ensureSodium();
    const QByteArray pw = password.toUtf8();
    char out[crypto_pwhash_STRBYTES];
    GateHold hold(HashGate::Kind::Hash);
    if (crypto_pwhash_str(out, pw.constData(), static_cast<unsigned long long>(pw.size()), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE)
        != 0)
        throw std::runtime_error("out of memory while hashing a password");
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& password, const QString& hash)
{
    ensureSodium();
    const QByteArray pw = password.toUtf8();
    const QByteArray h = hash.toLatin1();
    // An empty or overlong text cannot be one of our hashes and is refused before it takes up a
    // slot.
    if (h.isEmpty() || h.size() >= crypto_pwhash_STRBYTES)
        return false;
    GateHold hold(HashGate::Kind::Verify);
    return crypto_pwhash_str_verify(h.constData(), pw.constData(), static_cast<unsigned long long>(pw.size())) == 0;
}

void burnPasswordCheck(const QString& password) { (void)verifyPassword(password, dummyHash()); }

// A malformed hash also counts as needing a new one, since libsodium then returns a non-zero
// value.
bool hashNeedsRehash(const QString& hash)
{
    ensureSodium();
    const QByteArray h = hash.toLatin1();
    return crypto_pwhash_str_needs_rehash(h.constData(), crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0;
}

QString passwordPolicyError(const QString& password)
{
    bool upper = false, lower = false, digit = false, symbol = false;
    // A space adds to the length but to no class: "Abcdefgh1 " has ten characters and still fails
    // for want of a symbol. Everything else that is not a cased letter or a digit counts as a
    // symbol.
    for (const QChar c : password) {
        if (c.isUpper())
            upper = true;
        else if (c.isLower())
            lower = true;
        else if (c.isDigit())
            digit = true;
        else if (!c.isSpace())
            symbol = true;
    }
    if (password.size() < 10 || !upper || !lower || !digit || !symbol)
        return QStringLiteral("Password must be at least 10 characters with upper case, lower case, a digit and a symbol.");
    if (password.size() > 256)
        return QStringLiteral("Password must be at most 256 characters.");
    return {};
}

QString randomToken()
{
    ensureSodium();
    // 32 bytes become 43 characters once the padding is left off.
    QByteArray bytes(32, Qt::Uninitialized);
    randombytes_buf(bytes.data(), static_cast<size_t>(bytes.size()));
    return QString::fromLatin1(bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// A fast hash without salt is enough for 256 random bits, and its fixed result lets a row be found
// by equality.
QString tokenHash(const QString& token)
{
    return QString::fromLatin1(QCryptographicHash::hash(token.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace qv::server::auth
