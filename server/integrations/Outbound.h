#pragma once
#include <QByteArray>
#include <QHostAddress>
#include <QString>

#include <optional>

// Where the service may send requests to providers (a GSP, the WhatsApp API). A tenant chooses its
// GSP's address, so calls must not reach this machine or the networks behind it: only https:// to
// public addresses, unless the operator allows loopback and private addresses, and plain http:// to
// them (--allow-loopback-providers: tests and the desktop's own service, which talk to fakes on
// 127.0.0.1).
namespace qv::server::integrations {

// Loopback (127/8, ::1), this host (0/8, ::), private (10/8, 172.16/12, 192.168/16, fc00::/7) or
// link-local (169.254/16, fe80::/10), also as an IPv4-mapped IPv6 address.
bool internalAddress(const QHostAddress& address);

// The form of an address: https://, no user part, and a host that is not an internal address or
// "localhost"; with `allowInternal` those too, and plain http:// to them (never to other hosts: it
// would carry credentials in the clear). Names are not resolved here.
bool allowedOutboundUrl(const QString& url, bool allowInternal);

// A host resolved for one call: every address it resolves to is checked, and the call is pinned to
// them (libcurl's CURLOPT_RESOLVE entry "host:port:addr,…"), so that a second lookup cannot lead
// elsewhere. Empty when the host is an address itself (nothing is looked up); nullopt with the reason
// in *why when the URL is not allowed, the host does not resolve or one of its addresses is internal.
std::optional<QByteArray> pinnedResolve(const QString& url, bool allowInternal, QString* why);

} // namespace qv::server::integrations
