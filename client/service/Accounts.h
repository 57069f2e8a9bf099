#pragma once
#include <QFuture>
#include <QJsonObject>
#include <QString>

// Accounts: "/api/auth/…" and "/api/sales-team". Unlike the other modules, a successful answer without
// JSON fails with the "Unexpected response from server…" message.
namespace qv::accounts {

inline const QString kUnexpectedResponse =
    QStringLiteral("Unexpected response from server. Please check your connection or try again later.");

// GET /api/auth/me → { user }
QFuture<QJsonObject> fetchCurrentUser();
// POST /api/auth/login { identifier, password } → { token, user }
QFuture<QJsonObject> loginRequest(const QString& identifier, const QString& password);
// POST /api/auth/register { fullName, email, phone, password, salesMemberId }
//   → { requiresVerification, token, user, message }
QFuture<QJsonObject> registerRequest(const QJsonObject& form);
// POST /api/auth/logout with the given token, in the background with a short time-out; the answer,
// whatever it is, is ignored.
void logoutRequest(const QString& token);
// GET /api/sales-team → { salesTeam: [ { id, fullName, email, phone } ] }
QFuture<QJsonObject> listSalesTeam();
// POST /api/auth/resend-verification { identifier } → { message }
QFuture<QJsonObject> resendVerification(const QString& identifier);
// POST /api/auth/forgot-password { identifier } → { message, providerStatus }
QFuture<QJsonObject> forgotPassword(const QString& identifier);
// POST /api/auth/reset-password { token, password } → { message }
QFuture<QJsonObject> resetPassword(const QString& token, const QString& password);

} // namespace qv::accounts
