// Accounts: registration, e-mail verification, sign-in, the signed-in user, password reset.
#include "api/Registry.h"
#include "auth/Accounts.h"
#include "auth/Crypto.h"
#include "db/Database.h"
#include "http/Http.h"
#include "mail/Mailer.h"
#include "Service.h"

#include <QJsonArray>
#include <QUrl>

namespace qv::server::api {

using http::Access;
using http::Context;
using http::HttpError;

namespace {

constexpr qint64 kMinute = 60LL * 1000;
// 48 * 60 * 60,000 = 172,800,000 ms. The verification mail states the 48 hours in its text, so the
// two must change together.
constexpr qint64 kVerifyLifetimeMs = 48 * 60 * kMinute;
// 30 * 60,000 = 1,800,000 ms. Both the reset mail and the reply of forgotPassword say 30 minutes.
constexpr qint64 kResetLifetimeMs = 30 * kMinute;

const auth::Limit kLoginPerIdentifier{10, 15 * kMinute};
// Several people can share one network address, so it is allowed more attempts than a single
// identifier.
const auth::Limit kLoginPerAddress{50, 15 * kMinute};
const auth::Limit kMailPerIdentifier{3, 15 * kMinute};
const auth::Limit kMailPerAddress{20, 15 * kMinute};
const auth::Limit kRegisterPerAddress{10, 60 * kMinute};

// One text for an unknown identifier and for a wrong password, so the answer does not tell which
// of the two it was.
const QString kInvalidCredentials = QStringLiteral("Invalid email/phone or password.");
const QString kTooManySignIns = QStringLiteral("Too many sign-in attempts. Please try again in %1 minute%2.");
const QString kTooManyMails = QStringLiteral("Too many requests. Please try again in %1 minute%2.");
const QString kTooManyRegistrations = QStringLiteral("Too many new accounts from your network. Please try again in %1 minute%2.");

// The form of an identifier that rate limits count under.
QString identifierKey(const QString& identifier)
{
    // Different spellings of one address must count in one bucket. The result must also equal the
    // stored email_norm or phone_norm, since resetPassword clears the sign-in bucket by those
    // columns.
    if (identifier.contains(QLatin1Char('@')))
        return auth::normaliseEmail(identifier);
    const QString phone = auth::normalisePhone(identifier);
    // Text that is neither an e-mail address nor a phone number still needs a bucket, so it is
    // counted trimmed and in lower case.
    return phone.isEmpty() ? identifier.trimmed().toLower() : phone;
}

// Gives the clear token, which the caller must pass on, because the table holds just its hash and
// it cannot be read back. Call it inside a transaction: if the insert failed after the delete, the
// account would otherwise lose its earlier token and get no new one.
QString issueToken(db::Sql& sql, const char* kind, qint64 userId, qint64 lifetimeMs)
{
    // One live token of a kind per account: a fresh one replaces the ones sent before.
    sql.exec(QStringLiteral("DELETE FROM account_tokens WHERE user_id = ? AND kind = ? AND used_at IS NULL"),
             {userId, QString::fromLatin1(kind)});
    const QString token = auth::randomToken();
    const qint64 now = db::nowMs();
    sql.exec(QStringLiteral("INSERT INTO account_tokens (token_hash, kind, user_id, created_at, expires_at) VALUES (?, ?, ?, ?, ?)"),
             {auth::tokenHash(token), QString::fromLatin1(kind), userId, now, now + lifetimeMs});
    return token;
}

// Marks a live token used and gives its account, or 0.
qint64 consumeToken(db::Sql& sql, const char* kind, const QString& token)
{
    const qint64 now = db::nowMs();
    // Test and mark are one statement, so of two requests with the same token only one gets a row
    // back. The kind is part of the condition, so a reset token cannot confirm an address. A token
    // whose expiry equals the current time is already refused.
    const auto row = sql.one(QStringLiteral("UPDATE account_tokens SET used_at = ? WHERE token_hash = ? AND kind = ? "
                                            "AND used_at IS NULL AND expires_at > ? RETURNING user_id"),
                             {now, auth::tokenHash(token), QString::fromLatin1(kind), now});
    return row ? row->value(QStringLiteral("user_id")).toLongLong() : 0;
}

// Call this after the token's transaction has committed, so that a link is not mailed for a row
// that may still be rolled back.
void sendVerification(Context& ctx, const QString& email, const QString& name, const QString& token)
{
    QString base = ctx.config().publicUrl;
    // The path below begins with a slash, so the ones at the end of the configured address are
    // taken off, however many there are.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    const QString link = base + QStringLiteral("/api/auth/verify-email?token=") + token;
    // Both values go into one arg call, so a name that contains %2 stays as typed instead of being
    // replaced by the link.
    ctx.mailer().send({email, QStringLiteral("Verify your email for Quorvix"),
                       QStringLiteral("Hello %1,\n\nPlease confirm your email address by opening this link:\n\n%2\n\n"
                                      "The link is valid for 48 hours. If you did not create a Quorvix account, you can ignore this email.\n")
                           .arg(name, link)});
}

// Tells the client which delivery channels work and which settings are missing. The SMS part is
// fixed, as nothing here sends SMS.
QJsonObject providerStatus(const Mailer& mailer)
{
    return QJsonObject{
        {QStringLiteral("emailConfigured"), mailer.configured()},
        {QStringLiteral("emailMissing"), QJsonArray::fromStringList(mailer.missingSettings())},
        {QStringLiteral("smsConfigured"), false},
        {QStringLiteral("smsMissing"), QJsonArray{QStringLiteral("SMS provider (not supported by this service yet)")}},
    };
}

// Cheap input checks come first, then the database lookups, the rate limit and the hash, and last
// a transaction that writes the account together with its verification token or its first session.
void registerAccount(Context& ctx)
{
    const http::JsonBody& body = ctx.body();
    const QString fullName = body.requiredText(QStringLiteral("fullName"), QStringLiteral("Full name"));
    const QString email = body.text(QStringLiteral("email")).trimmed();
    const QString phone = body.text(QStringLiteral("phone")).trimmed();
    // Not trimmed, unlike the fields above; login and resetPassword take it the same way, so
    // spaces at either end count as part of the password.
    const QString password = body.text(QStringLiteral("password"));
    const std::optional<qint64> salesMemberId = body.id(QStringLiteral("salesMemberId"));
    http::checkLength(fullName, 200, QStringLiteral("Full name"));
    http::checkLength(email, 254, QStringLiteral("Email"));
    http::checkLength(phone, 254, QStringLiteral("Phone"));
    if (email.isEmpty() && phone.isEmpty())
        throw HttpError(422, QStringLiteral("Enter an email address or a phone number."));
    if (!email.isEmpty() && !auth::isValidEmail(email))
        throw HttpError(422, QStringLiteral("Enter a valid email address."));
    // An empty result means that the number is not usable. That is an error only when something
    // was typed, since an e-mail address alone is enough.
    const QString phoneNorm = phone.isEmpty() ? QString() : auth::normalisePhone(phone);
    if (!phone.isEmpty() && phoneNorm.isEmpty())
        throw HttpError(422, QStringLiteral("Enter a valid phone number."));
    if (const QString policy = auth::passwordPolicyError(password); !policy.isEmpty())
        throw HttpError(422, policy);

    db::Sql sql(ctx.db());
    if (salesMemberId
        && !sql.one(QStringLiteral("SELECT id FROM sales_members WHERE id = ? AND is_active = TRUE"), {*salesMemberId}))
        throw HttpError(422, QStringLiteral("The selected sales team member was not found."));
    const QString emailNorm = auth::normaliseEmail(email);
    // Throws 409 when the address or the number is taken. It runs twice: early, to spare the hash,
    // and again inside the transaction, because another registration may have finished in the
    // meantime.
    auto checkFree = [&] {
        if (!email.isEmpty() && sql.one(QStringLiteral("SELECT id FROM users WHERE email_norm = ?"), {emailNorm}))
            throw HttpError(409, QStringLiteral("An account with this email already exists."));
        if (!phoneNorm.isEmpty() && sql.one(QStringLiteral("SELECT id FROM users WHERE phone_norm = ?"), {phoneNorm}))
            throw HttpError(409, QStringLiteral("An account with this phone number already exists."));
    };
    checkFree(); // before the costly hash
    // Placed before the limit is taken, so a request that is turned away here has not used up one
    // of the address's registrations.
    auth::ensureHashCapacity();
    const QString registerBucket = QStringLiteral("register:ip:") + ctx.clientAddress();
    // Counted before the hash, so that registrations running in parallel are each seen by the
    // limit.
    auth::takeLimit(sql, registerBucket, kRegisterPerAddress, kTooManyRegistrations);
    QString hash;
    try {
        hash = auth::hashPassword(password);
    } catch (const HttpError&) { // busy: not counted
        auth::returnHit(sql, registerBucket);
        throw;
    }
    // Verification needs a working mailer and an address to write to. An account with just a phone
    // number, or a service without mail, could never receive the link and would stay locked out,
    // so it is signed in at once.
    const bool needsVerification = ctx.mailer().configured() && !email.isEmpty();
    const qint64 now = db::nowMs();

    db::Transaction tx(sql);
    checkFree();
    qint64 userId = 0;
    try {
        // A missing e-mail or phone is stored as NULL and not as empty text: a unique column
        // accepts many NULLs, while a second empty string would clash with the first.
        userId = sql.insert(QStringLiteral("INSERT INTO users (full_name, email, email_norm, phone, phone_norm, password_hash, role, "
                                           "sales_member_id, needs_verification, created_at, updated_at) "
                                           "VALUES (?, ?, ?, ?, ?, ?, 'user', ?, ?, ?, ?) RETURNING id"),
                            {fullName, email.isEmpty() ? QVariant() : email, email.isEmpty() ? QVariant() : emailNorm,
                             phone.isEmpty() ? QVariant() : phone, phoneNorm.isEmpty() ? QVariant() : phoneNorm, hash,
                             salesMemberId ? QVariant(*salesMemberId) : QVariant(), needsVerification, now, now});
    } catch (const db::DbError& e) {
        // Two registrations can both pass checkFree before either commits. The unique constraint
        // then decides, and the loser gets the same kind of 409 as from the check.
        if (e.isUniqueViolation())
            throw HttpError(409, QStringLiteral("An account with this email or phone number already exists."));
        throw;
    }
    QString token;
    QString verifyToken;
    // One of the two tokens is filled: verifyToken goes out by mail, token goes back in the reply
    // as a session. An account that must verify gets no session here.
    if (needsVerification)
        verifyToken = issueToken(sql, "verify", userId, kVerifyLifetimeMs);
    else {
        token = auth::createSession(sql, userId);
        sql.exec(QStringLiteral("UPDATE users SET last_login_at = ? WHERE id = ?"), {now, userId}); // signed in at once
    }
    tx.commit();

    if (needsVerification) {
        // Sent after the commit: the account exists even if the mail does not arrive, and
        // resendVerification can issue another link.
        sendVerification(ctx, email, fullName, verifyToken);
        ctx.reply(201, QJsonObject{{QStringLiteral("requiresVerification"), true},
                                   {QStringLiteral("message"), QStringLiteral("Account created. We have sent a verification link to %1: please verify your email before signing in.").arg(email)}});
        return;
    }
    ctx.reply(201, QJsonObject{{QStringLiteral("requiresVerification"), false},
                               {QStringLiteral("token"), token},
                               {QStringLiteral("user"), auth::userJson(*auth::findUserById(sql, userId), ctx.config().everyMenuByDefault)},
                               {QStringLiteral("message"), QStringLiteral("Account created.")}});
}

// Opened from the link in the mail, so it answers with a small HTML page for the browser instead
// of JSON.
void verifyEmail(Context& ctx)
{
    const QString token = ctx.query(QStringLiteral("token")).trimmed();
    db::Sql sql(ctx.db());
    qint64 userId = 0;
    if (!token.isEmpty()) {
        // The token is used up and the flag cleared together. Were the second step to fail on its
        // own, the link would be spent and the account still unverified.
        db::Transaction tx(sql);
        userId = consumeToken(sql, "verify", token);
        if (userId)
            sql.exec(QStringLiteral("UPDATE users SET needs_verification = FALSE, updated_at = ? WHERE id = ?"), {db::nowMs(), userId});
        tx.commit();
    }
    // %1 is the heading and %2 the text. Any style added here must not contain a percent sign
    // followed by a digit, as arg would take it for another marker.
    const QString page = QStringLiteral(
        "<!DOCTYPE html><html lang=\"en\"><head><meta charset=\"utf-8\"><title>Quorvix</title>"
        "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">"
        "<style>body{font-family:sans-serif;background:#f4f6fb;color:#1f2937;display:flex;justify-content:center;padding-top:15vh}"
        "main{background:#fff;border-radius:12px;padding:32px 40px;box-shadow:0 4px 24px rgba(0,0,0,.08);max-width:420px}"
        "h1{font-size:22px;margin:0 0 12px}</style></head><body><main><h1>%1</h1><p>%2</p></main></body></html>");
    if (userId)
        ctx.replyHtml(200, page.arg(QStringLiteral("Email verified"), QStringLiteral("Thank you. Your email address is confirmed: you can now sign in to Quorvix.")));
    else
        ctx.replyHtml(400, page.arg(QStringLiteral("Link not valid"), QStringLiteral("This verification link is invalid, has expired or was already used. Sign in to Quorvix and ask for a new verification email.")));
}

// Takes both rate limits, checks the password, then the state of the account, and only then opens
// a session. A hit taken at the start is given back when the service was busy or the password was
// right.
void login(Context& ctx)
{
    const http::JsonBody& body = ctx.body();
    const QString identifier = body.text(QStringLiteral("identifier")).trimmed();
    const QString password = body.text(QStringLiteral("password"));
    if (identifier.isEmpty() || password.isEmpty())
        throw HttpError(422, QStringLiteral("Enter your email or phone and your password."));
    http::checkLength(identifier, 254, QStringLiteral("Email or phone"));
    // Bounds the text that goes into the password check, which runs for unknown identifiers as
    // well.
    http::checkLength(password, 256, QStringLiteral("Password"));

    db::Sql sql(ctx.db());
    // Counted before the password is checked, so that parallel attempts cannot pass the limit.
    const QString idBucket = QStringLiteral("login:id:") + identifierKey(identifier);
    const QString addressBucket = QStringLiteral("login:ip:") + ctx.clientAddress();
    // If the identifier is already over its limit this throws, and the address is not charged for
    // the attempt.
    auth::takeLimit(sql, idBucket, kLoginPerIdentifier, kTooManySignIns);
    auth::takeLimit(sql, addressBucket, kLoginPerAddress, kTooManySignIns);

    const auto user = auth::findUserByIdentifier(sql, identifier);
    bool ok = false;
    try {
        // An unknown identifier goes through burnPasswordCheck, so that the time of the answer
        // does not show that no account was found.
        if (user)
            ok = auth::verifyPassword(password, user->value(QStringLiteral("password_hash")).toString());
        else
            auth::burnPasswordCheck(password);
    } catch (const HttpError&) { // busy: not an attempt
        auth::returnHit(sql, idBucket);
        auth::returnHit(sql, addressBucket);
        throw;
    }
    // A failed attempt leaves by this throw with both hits still counted. Since ok can only become
    // true for a user that was found, user may be dereferenced from here on.
    if (!ok)
        throw HttpError(401, kInvalidCredentials);
    // The password is right: the attempt does not count.
    auth::clearLimit(sql, idBucket);
    // Just this one hit goes back, whereas the identifier's count is cleared whole: the address
    // may also have failed attempts on other accounts, and those must keep counting.
    auth::returnHit(sql, addressBucket);
    // Tested after the password, so that the state of an account is told only to someone who knows
    // its password. The same holds for the verification check below.
    if (!user->value(QStringLiteral("is_active")).toBool())
        throw HttpError(403, QStringLiteral("This account is inactive. Please contact the administrator."));
    if (user->value(QStringLiteral("needs_verification")).toBool())
        throw HttpError(403, QStringLiteral("Please verify your email before signing in. Check your inbox for the verification link."));

    const qint64 userId = user->value(QStringLiteral("id")).toLongLong();
    const QString oldHash = user->value(QStringLiteral("password_hash")).toString();
    QString newHash;
    try {
        // This is the one moment when the clear password is at hand, so an outdated hash is
        // renewed here. If hashing is refused, newHash stays empty, the update below is skipped
        // and the sign-in goes on.
        if (auth::hashNeedsRehash(oldHash))
            newHash = auth::hashPassword(password);
    } catch (const HttpError&) {
        // Busy: the stored hash stays until a later sign-in.
    }
    const qint64 now = db::nowMs();
    db::Transaction tx(sql);
    const QString token = auth::createSession(sql, userId);
    sql.exec(QStringLiteral("UPDATE users SET last_login_at = ? WHERE id = ?"), {now, userId});
    // The old hash in the condition guards against a password reset saved in the meantime: the row
    // then no longer matches, and the former password is not written back over the new one.
    if (!newHash.isEmpty())
        sql.exec(QStringLiteral("UPDATE users SET password_hash = ? WHERE id = ? AND password_hash = ?"), {newHash, userId, oldHash});
    // Clears out this account's expired sessions at each sign-in, so that they do not pile up. Its
    // other live sessions are kept.
    sql.exec(QStringLiteral("DELETE FROM sessions WHERE user_id = ? AND expires_at <= ?"), {userId, now});
    tx.commit();
    ctx.reply(200, QJsonObject{{QStringLiteral("token"), token},
                               {QStringLiteral("user"), auth::userJson(*auth::findUserById(sql, userId), ctx.config().everyMenuByDefault)},
                               {QStringLiteral("message"), QStringLiteral("Signed in.")}});
}

// Ends the session of the presented token; the account's other sessions stay.
void logout(Context& ctx)
{
    db::Sql sql(ctx.db());
    // Sessions are looked up by the hash of the token, so the presented one is hashed first.
    sql.exec(QStringLiteral("DELETE FROM sessions WHERE token_hash = ?"), {auth::tokenHash(ctx.bearerToken())});
    ctx.reply(200, http::messageObject(QStringLiteral("Signed out.")));
}

void me(Context& ctx)
{
    // Read with the session by the router.
    ctx.reply(200, QJsonObject{{QStringLiteral("user"), auth::userJson(ctx.principal().account, ctx.config().everyMenuByDefault)}});
}

// Rate limits for requests that send e-mail; every request counts.
void limitMailRequest(db::Sql& sql, Context& ctx, const QString& what, const QString& identifier)
{
    // The what prefix keeps the counts apart: asking for verification mails three times fills
    // verify:id: and leaves the three requests under reset:id: untouched.
    const QString idBucket = what + QStringLiteral(":id:") + identifierKey(identifier);
    const QString addressBucket = what + QStringLiteral(":ip:") + ctx.clientAddress();
    // Both callers take these limits before they look up the account, so unknown identifiers run
    // into them just as known ones do.
    auth::takeLimit(sql, idBucket, kMailPerIdentifier, kTooManyMails);
    auth::takeLimit(sql, addressBucket, kMailPerAddress, kTooManyMails);
}

void resendVerification(Context& ctx)
{
    const QString identifier = ctx.body().text(QStringLiteral("identifier")).trimmed();
    if (identifier.isEmpty())
        throw HttpError(422, QStringLiteral("Enter your email or phone."));
    http::checkLength(identifier, 254, QStringLiteral("Email or phone"));
    // Tested before the limits, so requests that cannot lead to a mail are not counted.
    if (!ctx.mailer().configured())
        throw HttpError(503, QStringLiteral("Email delivery is not configured on this service, so no verification email can be sent."));
    db::Sql sql(ctx.db());
    limitMailRequest(sql, ctx, QStringLiteral("verify"), identifier);
    const auto user = auth::findUserByIdentifier(sql, identifier);
    if (user && user->value(QStringLiteral("needs_verification")).toBool()) {
        const qint64 userId = user->value(QStringLiteral("id")).toLongLong();
        db::Transaction tx(sql);
        // This replaces the unused token from before, so the link in an earlier mail stops working
        // once the transaction commits.
        const QString token = issueToken(sql, "verify", userId, kVerifyLifetimeMs);
        tx.commit();
        sendVerification(ctx, user->value(QStringLiteral("email")).toString(), user->value(QStringLiteral("full_name")).toString(), token);
    }
    // The same answer whether or not an account waits for verification.
    ctx.reply(200, http::messageObject(QStringLiteral("If that account is waiting for verification, a new verification email is on its way.")));
}

void forgotPassword(Context& ctx)
{
    const QString identifier = ctx.body().text(QStringLiteral("identifier")).trimmed();
    if (identifier.isEmpty())
        throw HttpError(422, QStringLiteral("Enter your registered email or phone."));
    http::checkLength(identifier, 254, QStringLiteral("Email or phone"));
    const QJsonObject status = providerStatus(ctx.mailer());
    // The answer here depends on the service alone and comes before any lookup, so it says nothing
    // about the identifier.
    if (!ctx.mailer().configured()) {
        ctx.reply(200, QJsonObject{{QStringLiteral("message"), QStringLiteral("Password reset needs email or SMS delivery, and neither is configured on this service. Please contact the administrator.")},
                                   {QStringLiteral("providerStatus"), status}});
        return;
    }
    db::Sql sql(ctx.db());
    limitMailRequest(sql, ctx, QStringLiteral("reset"), identifier);
    const auto user = auth::findUserByIdentifier(sql, identifier);
    // Stays empty for an unknown identifier and for an account that has just a phone number. Both
    // skip the mail and get the same reply as a successful request.
    const QString email = user ? user->value(QStringLiteral("email")).toString() : QString();
    if (!email.isEmpty()) {
        db::Transaction tx(sql);
        const QString token = issueToken(sql, "reset", user->value(QStringLiteral("id")).toLongLong(), kResetLifetimeMs);
        tx.commit();
        // The mail carries the token itself and not a link, because the user types it into the app
        // together with the new password.
        ctx.mailer().send({email, QStringLiteral("Your Quorvix password reset token"),
                           QStringLiteral("Hello %1,\n\nUse this token to reset your Quorvix password "
                                          "(sign-in screen, \"Forgot password?\", then \"I have a reset token\"):\n\n%2\n\n"
                                          "It is valid for 30 minutes and works once. If you did not ask for it, ignore this email: your password stays as it is.\n")
                               .arg(user->value(QStringLiteral("full_name")).toString(), token)});
    }
    // The same answer whether or not the identifier belongs to an account.
    ctx.reply(200, QJsonObject{{QStringLiteral("message"), QStringLiteral("If an account matches, a password reset token has been sent to its email address. It is valid for 30 minutes.")},
                               {QStringLiteral("providerStatus"), status}});
}

// Looks at the token first without using it, hashes the new password, and then consumes the token
// in the transaction that stores the hash. Anything that fails before that leaves the token usable
// for another try.
void resetPassword(Context& ctx)
{
    const http::JsonBody& body = ctx.body();
    const QString token = body.text(QStringLiteral("token")).trimmed();
    const QString password = body.text(QStringLiteral("password"));
    if (token.isEmpty())
        throw HttpError(422, QStringLiteral("Enter the reset token from the email."));
    // Checked before the token is touched, so a password that is refused does not cost the user
    // the token.
    if (const QString policy = auth::passwordPolicyError(password); !policy.isEmpty())
        throw HttpError(422, policy);
    const QString invalid = QStringLiteral("This reset token is invalid or has expired. Please request a new one.");
    db::Sql sql(ctx.db());
    // Checked before the costly hash; consumed below, once.
    if (!sql.one(QStringLiteral("SELECT user_id FROM account_tokens WHERE token_hash = ? AND kind = 'reset' AND used_at IS NULL AND expires_at > ?"),
                 {auth::tokenHash(token), db::nowMs()}))
        throw HttpError(400, invalid);
    // Hashed before the transaction starts, so that no transaction stays open during the slow
    // work.
    const QString hash = auth::hashPassword(password);
    db::Transaction tx(sql);
    const qint64 userId = consumeToken(sql, "reset", token);
    // The token was live a moment ago, but it may have expired or been used by a parallel request
    // while the hash was made. This second test is the one that counts.
    if (!userId)
        throw HttpError(400, invalid);
    // The token came by e-mail, so the address is confirmed too.
    sql.exec(QStringLiteral("UPDATE users SET password_hash = ?, needs_verification = FALSE, updated_at = ? WHERE id = ?"),
             {hash, db::nowMs(), userId});
    // Sessions opened under the old password must not outlive it. In the same transaction as the
    // new hash, so that one does not take effect without the other.
    auth::endSessions(sql, userId);
    sql.exec(QStringLiteral("DELETE FROM account_tokens WHERE user_id = ? AND kind = 'reset' AND used_at IS NULL"), {userId});
    // The wrong passwords typed before the reset no longer lock the account out of its new one.
    if (const auto user = sql.one(QStringLiteral("SELECT email_norm, phone_norm FROM users WHERE id = ?"), {userId})) {
        // An account can be signed in to by e-mail or by phone, each with its own bucket, so both
        // are cleared. A NULL column reads as empty text and is skipped.
        for (const char* column : {"email_norm", "phone_norm"}) {
            const QString key = user->value(QLatin1String(column)).toString();
            if (!key.isEmpty())
                auth::clearLimit(sql, QStringLiteral("login:id:") + key);
        }
    }
    tx.commit();
    ctx.reply(200, http::messageObject(QStringLiteral("Your password has been reset. Please sign in with your new password.")));
}

} // namespace

void registerAuth(http::Router& r)
{
    r.post(QStringLiteral("/api/auth/register"), Access::Public, registerAccount);
    r.get(QStringLiteral("/api/auth/verify-email"), Access::Public, verifyEmail);
    r.post(QStringLiteral("/api/auth/login"), Access::Public, login);
    // This route and logout need a signed-in user, since me reads the principal and logout the
    // bearer token. The others must work for people who cannot sign in yet, so they are public.
    r.get(QStringLiteral("/api/auth/me"), Access::User, me);
    r.post(QStringLiteral("/api/auth/logout"), Access::User, logout);
    r.post(QStringLiteral("/api/auth/resend-verification"), Access::Public, resendVerification);
    r.post(QStringLiteral("/api/auth/forgot-password"), Access::Public, forgotPassword);
    r.post(QStringLiteral("/api/auth/reset-password"), Access::Public, resetPassword);
}

} // namespace qv::server::api
