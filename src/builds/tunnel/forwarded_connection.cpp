#include "builds/tunnel/forwarded_connection.h"

#include <algorithm>
#include <cstring>

namespace {

// Buffer-fulls copied each way in one pump, so that one busy connection leaves
// time for the others.
constexpr int roundsPerPump = 4;

} // namespace

ForwardedConnection::ForwardedConnection(ssh_channel channel, SocketDescriptor local)
    : m_channel(channel)
    , m_local(std::move(local))
{
    m_callbacks.userdata = this;
    m_callbacks.channel_data_function = &ForwardedConnection::receiveChannelData;
    ssh_callbacks_init(&m_callbacks);
    ssh_set_channel_callbacks(m_channel, &m_callbacks);
}

ForwardedConnection::~ForwardedConnection()
{
    ssh_remove_channel_callbacks(m_channel, &m_callbacks);
    ssh_channel_free(m_channel);
}

int ForwardedConnection::receiveChannelData(ssh_session, ssh_channel, void *data, uint32_t length, int isStderr,
                                            void *self)
{
    auto *connection = static_cast<ForwardedConnection *>(self);
    // A forwarded TCP connection has no error stream; anything sent on one is dropped.
    if (isStderr)
        return int(length);
    ByteBuffer &buffer = connection->m_toLocal;
    const uint32_t taken = uint32_t(std::min<size_t>(length, buffer.freeSize()));
    std::memcpy(buffer.freeSpace(), data, taken);
    buffer.filled(taken);
    connection->m_heldByLibssh = length - taken;
    return int(taken);
}

ForwardedConnection::Moved ForwardedConnection::pump()
{
    return Moved{copyToLocal(), copyToMachine()};
}

// Fetches what libssh kept because the buffer was full. The channel's buffer is
// then not empty, so libssh reads no packet meanwhile and calls nothing back.
void ForwardedConnection::takeHeldBytes()
{
    const uint32_t wanted = uint32_t(std::min<size_t>(m_heldByLibssh, m_toLocal.freeSize()));
    const int count = ssh_channel_read_nonblocking(m_channel, m_toLocal.freeSpace(), wanted, 0);
    if (count < 0) {
        m_broken = true;
        return;
    }
    m_toLocal.filled(size_t(count));
    m_heldByLibssh -= uint32_t(count);
}

int64_t ForwardedConnection::copyToLocal()
{
    int64_t moved = 0;
    for (int round = 0; round < roundsPerPump && !m_broken; ++round) {
        if (m_heldByLibssh > 0 && !m_toLocal.isFull())
            takeHeldBytes();
        if (m_toLocal.isEmpty())
            break;
        const qint64 sent = Sockets::send(m_local.get(), m_toLocal.data(), qint64(m_toLocal.size()));
        if (sent < 0) {
            m_broken = sent != Sockets::wouldBlock;
            break;
        }
        m_toLocal.consumed(size_t(sent));
        moved += sent;
        if (!m_toLocal.isEmpty())
            break;
    }
    if (!m_broken && !m_localWriteClosed && m_toLocal.isEmpty() && ssh_channel_is_eof(m_channel)) {
        Sockets::shutdownSending(m_local.get());
        m_localWriteClosed = true;
    }
    return moved;
}

bool ForwardedConnection::readLocal()
{
    if (!m_localReadable)
        return false;
    const size_t wanted = m_toMachine.freeSize();
    const qint64 count = Sockets::receive(m_local.get(), m_toMachine.freeSpace(), qint64(wanted));
    // A short read emptied the socket: no need to ask it again before a wait says so.
    m_localReadable = size_t(count) == wanted;
    if (count > 0)
        m_toMachine.filled(size_t(count));
    else if (count == 0)
        m_localEnded = true;
    else if (count != Sockets::wouldBlock)
        m_broken = true;
    return !m_toMachine.isEmpty();
}

int64_t ForwardedConnection::copyToMachine()
{
    int64_t moved = 0;
    for (int round = 0; round < roundsPerPump && !m_broken; ++round) {
        if (m_toMachine.isEmpty() && (m_localEnded || !readLocal()))
            break;
        // Takes what the machine's window allows; the rest waits for its next adjustment.
        const int written = ssh_channel_write(m_channel, m_toMachine.data(), uint32_t(m_toMachine.size()));
        if (written < 0) {
            m_broken = true;
            break;
        }
        m_toMachine.consumed(size_t(written));
        moved += written;
        if (!m_toMachine.isEmpty())
            break;
    }
    if (!m_broken && !m_endSentToMachine && m_localEnded && m_toMachine.isEmpty()) {
        ssh_channel_send_eof(m_channel);
        m_endSentToMachine = true;
    }
    return moved;
}

short ForwardedConnection::pollEvents() const
{
    short events = 0;
    if (!m_localEnded && m_toMachine.isEmpty())
        events |= Sockets::readable;
    if (!m_toLocal.isEmpty())
        events |= Sockets::writable;
    return events;
}

void ForwardedConnection::polled(short events)
{
    if (events & (Sockets::readable | Sockets::ended))
        m_localReadable = true;
}

bool ForwardedConnection::canProgress() const
{
    // Each of these may have come about while another connection made libssh read.
    const bool windowOpened = !m_toMachine.isEmpty() && ssh_channel_window_size(m_channel) > 0;
    const bool endArrived = !m_localWriteClosed && m_toLocal.isEmpty() && ssh_channel_is_eof(m_channel);
    return windowOpened || endArrived || finished();
}

bool ForwardedConnection::finished() const
{
    if (m_broken || (m_localWriteClosed && m_endSentToMachine))
        return true;
    // The machine closed the channel: nothing more can go to it.
    return ssh_channel_is_closed(m_channel) && m_toLocal.isEmpty() && m_heldByLibssh == 0;
}
