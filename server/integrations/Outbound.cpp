/*
 * Decides whether a URL may be called and fixes the addresses it is called at. allowedOutboundUrl
 * judges the text alone; pinnedResolve repeats that test, looks the host up and judges what it
 * finds with the same internalAddress. A name that passes the first test may still fail the
 * second, so a caller about to connect needs pinnedResolve.
 */
#include "integrations/Outbound.h"

#include <QStringList>
#include <QUrl>

#include <netdb.h>
#include <sys/socket.h>

#include <memory>

namespace qv::server::integrations {

namespace {

bool inV4(quint32 address, const char* network, int bits)
{
    return QHostAddress(address).isInSubnet(QHostAddress(QString::fromLatin1(network)), bits);
}

bool internalV4(quint32 a)
{
    for (const auto& [network, bits] : {std::pair{"0.0.0.0", 8}, std::pair{"127.0.0.0", 8}, std::pair{"10.0.0.0", 8}, std::pair{"172.16.0.0", 12},
                                        std::pair{"192.168.0.0", 16}, std::pair{"169.254.0.0", 16}}) {
        if (inV4(a, network, bits))
            return true;
    }
    return false;
}

// Strict parsing makes a malformed URL invalid instead of repairing it. Both public checks read
// URLs through here, so they see the same host.
QUrl parsed(const QString& url) { return QUrl(url.trimmed(), QUrl::StrictMode); }

bool localName(const QString& host)
{
    // "localhost." with its root dot is the same name and must not slip past the comparison.
    const QString h = host.endsWith(QLatin1Char('.')) ? host.chopped(1) : host;
    return h.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0 || h.endsWith(QLatin1String(".localhost"), Qt::CaseInsensitive);
}

} // namespace

bool internalAddress(const QHostAddress& address)
{
    bool isV4 = false;
    const quint32 v4 = address.toIPv4Address(&isV4); // also the IPv4 inside ::ffff:a.b.c.d
    if (isV4)
        return internalV4(v4);
    if (address.protocol() != QAbstractSocket::IPv6Protocol)
        return true; // not an address we can judge
    if (address.isLoopback() || address == QHostAddress(QHostAddress::AnyIPv6))
        return true;
    // Seven bits take in both fc and fd as the first byte.
    return address.isInSubnet(QHostAddress(QStringLiteral("fc00::")), 7) || address.isInSubnet(QHostAddress(QStringLiteral("fe80::")), 10);
}

bool allowedOutboundUrl(const QString& url, bool allowInternal)
{
    const QUrl u = parsed(url);
    if (!u.isValid() || u.host().isEmpty() || !u.userInfo().isEmpty())
        return false;
    // Null for a host name, which then counts as internal only if localName says so.
    const QHostAddress literal(u.host());
    const bool internal = localName(u.host()) || (!literal.isNull() && internalAddress(literal));
    const QString scheme = u.scheme().toLower();
    // Plain http thus needs a localhost name or a literal internal address; another name is turned
    // down even if it would resolve to a private one.
    if (scheme == QLatin1String("http"))
        return allowInternal && internal; // credentials in the clear never leave this machine's networks
    return scheme == QLatin1String("https") && (allowInternal || !internal);
}

std::optional<QByteArray> pinnedResolve(const QString& url, bool allowInternal, QString* why)
{
    const auto fail = [why](const QString& reason) {
        if (why)
            *why = reason;
        return std::nullopt;
    };
    if (!allowedOutboundUrl(url, allowInternal))
        return fail(QStringLiteral("the address must be https:// on the internet"));
    const QUrl u = parsed(url);
    const QString host = u.host(QUrl::FullyEncoded);
    if (!QHostAddress(u.host()).isNull())
        return QByteArray(); // an address, checked above: nothing to look up
    const bool plain = u.scheme().toLower() == QLatin1String("http");
    // The pin entry must name the port, so the scheme's default is filled in.
    const int port = u.port(plain ? 80 : 443);
    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    // One socket type keeps the lookup from listing each address once per type.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* found = nullptr;
    if (getaddrinfo(host.toLatin1().constData(), QByteArray::number(port).constData(), &hints, &found) != 0 || !found)
        return fail(QStringLiteral("its host name %1 could not be resolved").arg(host));
    const std::unique_ptr<addrinfo, void (*)(addrinfo*)> list(found, freeaddrinfo);
    QStringList addresses;
    for (const addrinfo* a = found; a; a = a->ai_next) {
        const QHostAddress address(a->ai_addr);
        if (address.isNull())
            continue;
        // One internal address refuses the whole host, since libcurl could pick that one from the
        // list.
        if (!allowInternal && internalAddress(address))
            return fail(QStringLiteral("its host %1 is on this machine or a private network").arg(host));
        // A localhost name passed the text check by its spelling; here its addresses must bear
        // that out.
        if (plain && !internalAddress(address))
            return fail(QStringLiteral("plain http:// is only for this machine and private networks"));
        const QString text = address.protocol() == QAbstractSocket::IPv6Protocol ? QLatin1Char('[') + address.toString() + QLatin1Char(']') : address.toString();
        if (!addresses.contains(text))
            addresses << text;
    }
    if (addresses.isEmpty())
        return fail(QStringLiteral("its host name %1 could not be resolved").arg(host));
    return QStringLiteral("%1:%2:%3").arg(host).arg(port).arg(addresses.join(QLatin1Char(','))).toLatin1();
}

} // namespace qv::server::integrations
