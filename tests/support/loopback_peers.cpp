#include "loopback_peers.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

namespace {

sockaddr_in loopback(int port)
{
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(uint16_t(port));
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

bool sendAll(int socket, const char *data, size_t size)
{
    while (size > 0) {
        const ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR)
            continue;
        if (sent <= 0)
            return false;
        data += sent;
        size -= size_t(sent);
    }
    return true;
}

bool waitFor(int socket, short events, int timeoutMs)
{
    pollfd wait{socket, events, 0};
    return ::poll(&wait, 1, timeoutMs) > 0;
}

} // namespace

LoopbackServer::LoopbackServer()
{
    m_listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int reuse = 1;
    ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &reuse, sizeof reuse);
    sockaddr_in address = loopback(0);
    socklen_t length = sizeof address;
    ::bind(m_listener, reinterpret_cast<sockaddr *>(&address), length);
    ::listen(m_listener, 16);
    ::getsockname(m_listener, reinterpret_cast<sockaddr *>(&address), &length);
    m_port = ntohs(address.sin_port);
}

LoopbackServer::~LoopbackServer()
{
    ::close(m_listener);
}

void LoopbackServer::start()
{
    m_acceptor = std::thread([this] { acceptLoop(); });
}

void LoopbackServer::stop()
{
    // Wakes the blocked accept() and every blocked connection.
    ::shutdown(m_listener, SHUT_RDWR);
    m_acceptor.join();
    {
        std::lock_guard guard(m_mutex);
        for (const int socket : m_sockets)
            ::shutdown(socket, SHUT_RDWR);
    }
    for (std::thread &connection : m_connections)
        connection.join();
    for (const int socket : m_sockets)
        ::close(socket);
}

void LoopbackServer::acceptLoop()
{
    for (;;) {
        const int socket = ::accept4(m_listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        std::lock_guard guard(m_mutex);
        m_sockets.push_back(socket);
        m_connections.emplace_back([this, socket] { serve(socket); });
    }
}

void EchoServer::serve(int socket)
{
    std::vector<char> buffer(64 * 1024);
    for (;;) {
        const ssize_t count = ::recv(socket, buffer.data(), buffer.size(), 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0 || !sendAll(socket, buffer.data(), size_t(count)))
            break;
    }
    ::shutdown(socket, SHUT_WR);
}

void ByteSink::serve(int socket)
{
    std::vector<char> buffer(256 * 1024);
    for (;;) {
        const ssize_t count = ::recv(socket, buffer.data(), buffer.size(), 0);
        if (count < 0 && errno == EINTR)
            continue;
        if (count <= 0)
            break;
        m_received += count;
    }
    ::shutdown(socket, SHUT_WR);
}

LoopbackClient::LoopbackClient(int port)
{
    m_socket = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = loopback(port);
    if (::connect(m_socket, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

LoopbackClient::~LoopbackClient()
{
    if (m_socket >= 0)
        ::close(m_socket);
}

bool LoopbackClient::send(const QByteArray &bytes)
{
    return sendAll(m_socket, bytes.constData(), size_t(bytes.size()));
}

QByteArray LoopbackClient::receive(qsizetype count, int timeoutMs)
{
    QByteArray received(count, Qt::Uninitialized);
    qsizetype filled = 0;
    while (filled < count && waitFor(m_socket, POLLIN, timeoutMs)) {
        const ssize_t got = ::recv(m_socket, received.data() + filled, size_t(count - filled), 0);
        if (got <= 0)
            break;
        filled += got;
    }
    received.truncate(filled);
    return received;
}

void LoopbackClient::endSending()
{
    ::shutdown(m_socket, SHUT_WR);
}

bool LoopbackClient::waitForEnd(int timeoutMs)
{
    char byte;
    return waitFor(m_socket, POLLIN, timeoutMs) && ::recv(m_socket, &byte, 1, 0) == 0;
}

QByteArray LoopbackClient::exchange(const QByteArray &payload, int timeoutMs)
{
    QByteArray received;
    std::vector<char> buffer(64 * 1024);
    qsizetype sent = 0;
    bool ended = payload.isEmpty();
    if (ended)
        endSending();
    for (;;) {
        pollfd wait{m_socket, short(POLLIN | (ended ? 0 : POLLOUT)), 0};
        if (::poll(&wait, 1, timeoutMs) <= 0)
            return received;
        if (wait.revents & POLLOUT) {
            const size_t chunk = std::min<size_t>(size_t(payload.size() - sent), buffer.size());
            const ssize_t count = ::send(m_socket, payload.constData() + sent, chunk, MSG_NOSIGNAL | MSG_DONTWAIT);
            if (count > 0)
                sent += count;
            if (sent == payload.size()) {
                ended = true;
                endSending();
            }
        }
        if (wait.revents & (POLLIN | POLLHUP | POLLERR)) {
            const ssize_t count = ::recv(m_socket, buffer.data(), buffer.size(), MSG_DONTWAIT);
            if (count == 0 || (count < 0 && errno != EAGAIN))
                return received;
            if (count > 0)
                received.append(buffer.data(), count);
        }
    }
}
