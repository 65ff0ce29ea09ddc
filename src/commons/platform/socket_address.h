#pragma once

#include <QHostAddress>
#include <QtEndian>

#include <cstring>

// Writes `address`:`port` into `storage` as the system's IPv4 or IPv6 socket
// address (`In4` sockaddr_in, `In6` sockaddr_in6, both systems share their
// fields) and returns its length.
template<typename In4, typename In6, typename Storage>
int fillSocketAddress(Storage &storage, const QHostAddress &address, quint16 port, int inet4, int inet6)
{
    if (address.protocol() == QAbstractSocket::IPv6Protocol) {
        auto &ipv6 = reinterpret_cast<In6 &>(storage);
        ipv6.sin6_family = decltype(ipv6.sin6_family)(inet6);
        ipv6.sin6_port = qToBigEndian(port);
        const Q_IPV6ADDR bytes = address.toIPv6Address();
        std::memcpy(&ipv6.sin6_addr, &bytes, sizeof bytes);
        ipv6.sin6_scope_id = address.scopeId().toUInt();
        return int(sizeof ipv6);
    }
    auto &ipv4 = reinterpret_cast<In4 &>(storage);
    ipv4.sin_family = decltype(ipv4.sin_family)(inet4);
    ipv4.sin_port = qToBigEndian(port);
    const quint32 bytes = qToBigEndian(address.toIPv4Address());
    std::memcpy(&ipv4.sin_addr, &bytes, sizeof bytes);
    return int(sizeof ipv4);
}
