#pragma once
#include <QJsonObject>
#include <QString>
#include <QStringList>

// The GST Suvidha Provider through which the service files e-way bills.
namespace qv::server::integrations {

struct GspAccount {
    QString provider; // "cleartax", "vayana", "custom"
    QString baseUrl;
    QString generatePath;
    QString cancelPath; // empty: cancelling is not set up
    QString gstin;
    QString username;
    QString password; // in the clear only while a request is being made
};

const QStringList& gspProviders();
// A GSTIN's form: two digits of state, ten of PAN, entity digit, "Z", check character.
bool validGstin(const QString& gstin);
// Base address and a provider route (generate, cancel) joined; empty when the path would lead
// elsewhere than the base's host, or the address is not one the service may call (integrations/Outbound.h).
QString generateUrl(const QString& baseUrl, const QString& generatePath, bool allowInternal);

struct GeneratedBill {
    QString number; // ewayBillNo
    QString validUntil; // validUpto, as the portal writes it
    QString date; // ewayBillDate
};

// Sends the portal request with the account's credentials. A refusal throws http::HttpError 502 with
// the provider's message, no answer in `timeoutSec` 504, an unreachable provider 502, an address the
// service may not call (on this machine or a private network; see `allowInternal`) 503.
GeneratedBill generateEwayBill(const GspAccount& account, const QJsonObject& request, int timeoutSec, bool allowInternal);

// The portal's reasons for cancelling an e-way bill, by code (1 to 4); empty for another code.
QString cancelReasonText(int code);
// The portal cancels an e-way bill only within this time of its generation.
inline constexpr qint64 kCancelWindowMs = 24LL * 60 * 60 * 1000;
inline constexpr qsizetype kCancelRemarkChars = 50;

// Asks the provider to cancel e-way bill `number` with the portal's reason code and remark; returns
// the cancellation time as the portal writes it (empty when it gives none). Failures throw as for
// generateEwayBill; without a cancel route 503.
QString cancelEwayBill(const GspAccount& account, const QString& number, int reasonCode, const QString& remark, int timeoutSec,
                       bool allowInternal);

// When a portal time or validity text ("03/01/2027 11:59:00 PM", "03/01/2027 23:59:59", ISO) is or
// ends, in ms since the epoch (portal times are Indian Standard Time); 0 when it cannot be read.
qint64 validUntilMs(const QString& validUntil);
// A generated e-way bill whose validity has passed.
bool ewayExpired(const QJsonObject& ewayBill, qint64 nowMs);

} // namespace qv::server::integrations
