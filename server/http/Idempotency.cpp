#include "http/Idempotency.h"

#include "Service.h"
#include "db/Database.h"
#include "integrations/SecretBox.h"

#include <QCryptographicHash>

#include <algorithm>
#include <map>
#include <mutex>
#include <optional>

#include <httplib.h>

namespace qv::server::http {

namespace {

constexpr int kMaxKeyChars = 255;
// Larger answers are not kept (an item with its picture): a repeat is told the request was done.
constexpr qsizetype kMaxStoredAnswer = 1 << 20;

const QString kInProgress = QStringLiteral("This request was already received and is still being carried out (or was cut off). "
                                           "Reload in a moment to see its result.");
const QString kDoneUnrecorded = QStringLiteral("This request was already carried out. Reload to see its result.");

// The request in progress on this thread that carries a key.
struct Pending {
    qint64 accountId = 0;
    QString key;
    QString fingerprint;
    Context* ctx = nullptr;
    db::CommitHook* hook = nullptr;
    bool claimed = false; // stored ahead of the work
    bool answered = false; // stored with its answer
};

thread_local Pending* t_pending = nullptr;

QString checkedKey(const QString& key)
{
    const bool visible = std::all_of(key.begin(), key.end(), [](QChar c) { return c.unicode() > 0x20 && c.unicode() < 0x7f; });
    if (key.size() > kMaxKeyChars || !visible)
        throw HttpError(400, QStringLiteral("Idempotency-Key must be 1 to %1 visible ASCII characters.").arg(kMaxKeyChars));
    return key;
}

// The service's secret key, read once per store.
const integrations::SecretBox* secretBox(const ServiceConfig& config)
{
    static std::mutex mutex;
    static std::map<QString, std::optional<integrations::SecretBox>> boxes;
    std::lock_guard lock(mutex);
    const QString store = config.secretKey + QLatin1Char('\n') + config.dataDir;
    auto it = boxes.find(store);
    if (it == boxes.end()) {
        QString error;
        it = boxes.emplace(store, integrations::SecretBox::fromConfig(config, &error)).first;
    }
    return it->second ? &*it->second : nullptr;
}

// What identifies the request: method, target and body, hashed with the service's secret key when
// it has one. A body may carry a credential (the GSP password), which a plain hash of an otherwise
// guessable body would give away to a reader of the database.
QString fingerprintOf(const Context& ctx)
{
    const httplib::Request& req = ctx.request();
    QByteArray text;
    text.reserve(qsizetype(req.method.size() + req.target.size() + req.body.size() + 2));
    text.append(req.method.data(), qsizetype(req.method.size())).append(' ');
    text.append(req.target.data(), qsizetype(req.target.size())).append('\n');
    text.append(req.body.data(), qsizetype(req.body.size()));
    if (const integrations::SecretBox* box = secretBox(ctx.config()))
        return QString::fromLatin1(box->keyedHash(text).toHex());
    return QString::fromLatin1(QCryptographicHash::hash(text, QCryptographicHash::Sha256).toHex());
}

// The answer to keep: the JSON given so far (status, text), when there is one small enough.
std::pair<QVariant, QVariant> answerOf(const Context::Replied& r)
{
    if (r.status == 0)
        return {QVariant(QMetaType::fromType<int>()), QVariant(QMetaType::fromType<QString>())};
    const QVariant json = r.json.size() <= kMaxStoredAnswer ? QVariant(QString::fromUtf8(r.json)) : QVariant(QMetaType::fromType<QString>());
    return {r.status, json};
}

// Writes the key; a unique violation means a repeat got there first, and this request must not go on.
void insertKey(db::Sql& sql, Pending& p, bool withAnswer)
{
    const auto [status, answer] = answerOf(withAnswer ? p.ctx->replied() : Context::Replied{});
    try {
        sql.change(QStringLiteral("INSERT INTO idempotency_keys (account_id, idem_key, fingerprint, status, answer, created_at) VALUES (?, ?, ?, ?, ?, ?)"),
                 {p.accountId, p.key, p.fingerprint, status, answer, db::nowMs()});
    } catch (const db::DbError& e) {
        if (e.isUniqueViolation())
            throw HttpError(409, kInProgress);
        throw;
    }
    p.answered = withAnswer && !status.isNull();
}

void storeAnswer(db::Sql& sql, const Pending& p)
{
    const auto [status, answer] = answerOf(p.ctx->replied());
    sql.change(QStringLiteral("UPDATE idempotency_keys SET status = ?, answer = ? WHERE account_id = ? AND idem_key = ?"),
             {status, answer, p.accountId, p.key});
}

void dropKey(db::Sql& sql, const Pending& p)
{
    sql.change(QStringLiteral("DELETE FROM idempotency_keys WHERE account_id = ? AND idem_key = ?"), {p.accountId, p.key});
}

bool failed(const Context& ctx) { return ctx.replied().status == 0 || ctx.replied().status >= 400; }

// After the handler: the answer goes with the key, unless it was already written with it.
void finish(db::Sql& sql, Pending& p)
{
    if (p.claimed) {
        if (failed(*p.ctx))
            dropKey(sql, p); // refused: the same request may be tried again
        else
            storeAnswer(sql, p);
        return;
    }
    if (p.hook->ran()) {
        if (!p.answered)
            storeAnswer(sql, p); // answered after its commit
        return;
    }
    // Nothing written in a transaction (one statement, or no write): a success is kept so that a
    // repeat gets the same answer.
    if (!failed(*p.ctx)) {
        try {
            insertKey(sql, p, true);
        } catch (const HttpError&) {
            // A repeat ran alongside and stored its own answer.
        }
    }
}

} // namespace

void runIdempotent(Context& ctx, const Handler& handler)
{
    const QString key = ctx.header("Idempotency-Key").trimmed();
    if (key.isEmpty())
        return handler(ctx);
    Pending p{ctx.accountId(), checkedKey(key), fingerprintOf(ctx), &ctx};
    db::Sql sql(ctx.db());
    if (const auto row = sql.one(QStringLiteral("SELECT fingerprint, status, answer, created_at FROM idempotency_keys WHERE account_id = ? AND idem_key = ?"),
                                 {p.accountId, p.key})) {
        if (row->value(QStringLiteral("created_at")).toLongLong() > db::nowMs() - kIdempotencyKeyLifetimeMs) {
            if (row->value(QStringLiteral("fingerprint")).toString() != p.fingerprint)
                throw HttpError(422, QStringLiteral("This Idempotency-Key was already used for a different request."));
            const QVariant status = row->value(QStringLiteral("status"));
            if (status.isNull())
                throw HttpError(409, kInProgress);
            const QVariant answer = row->value(QStringLiteral("answer"));
            if (answer.isNull())
                throw HttpError(409, kDoneUnrecorded);
            return ctx.replyJsonText(status.toInt(), answer.toString().toUtf8());
        }
        dropKey(sql, p); // expired, not yet purged
    }
    db::CommitHook hook([&p](db::Sql& inTransaction) { insertKey(inTransaction, p, true); });
    p.hook = &hook;
    Pending* outer = t_pending;
    t_pending = &p;
    try {
        handler(ctx);
    } catch (...) {
        t_pending = outer;
        // A write that committed stays recorded (a repeat is told so); a claim goes.
        if (p.claimed) {
            try {
                dropKey(sql, p);
            } catch (const db::DbError&) {
            }
        }
        throw;
    }
    t_pending = outer;
    finish(sql, p);
}

void claimIdempotencyKey(Context& ctx)
{
    Pending* p = t_pending;
    if (!p || p->ctx != &ctx || p->claimed || p->hook->ran())
        return;
    db::Sql sql(ctx.db());
    insertKey(sql, *p, false);
    p->claimed = true;
    p->hook->cancel();
}

} // namespace qv::server::http
