#pragma once

#include "builds/tunnel/byte_buffer.h"
#include "builds/tunnel/socket_descriptor.h"

#include <libssh/callbacks.h>
#include <libssh/libssh.h>

#include <cstdint>

// One connection that the machine forwarded, joined to a local TCP connection.
// Bytes are copied both ways; each way ends when its source ends, and then
// closes its destination for writing, so either side may finish first.
//
// libssh hands the channel's bytes over as it decrypts them, whichever call
// made it read the session; what does not fit stays with libssh, which then
// holds back the machine by not widening the channel's window.
class ForwardedConnection {
public:
    ForwardedConnection(ssh_channel channel, SocketDescriptor local);
    ~ForwardedConnection();
    ForwardedConnection(const ForwardedConnection &) = delete;
    ForwardedConnection &operator=(const ForwardedConnection &) = delete;

    struct Moved {
        int64_t toLocal = 0;
        int64_t toMachine = 0;
    };
    // Copies whatever can be copied now without waiting.
    Moved pump();

    Sockets::Handle localSocket() const { return m_local.get(); }
    // What to wait for on the local socket (Sockets::Event); 0 when only the machine can make progress.
    short pollEvents() const;
    // What the wait found on the local socket.
    void polled(short events);
    // True when pump() would get on without waiting for any socket.
    bool canProgress() const;
    bool finished() const;

private:
    static int receiveChannelData(ssh_session, ssh_channel, void *data, uint32_t length, int isStderr, void *self);
    int64_t copyToLocal();
    int64_t copyToMachine();
    void takeHeldBytes();
    bool readLocal();

    ssh_channel m_channel;
    SocketDescriptor m_local;
    ssh_channel_callbacks_struct m_callbacks{};
    ByteBuffer m_toLocal;
    ByteBuffer m_toMachine;
    uint32_t m_heldByLibssh = 0;
    // Until a wait says otherwise, a new socket may already hold bytes.
    bool m_localReadable = true;
    bool m_localWriteClosed = false;
    bool m_localEnded = false;
    bool m_endSentToMachine = false;
    bool m_broken = false;
};
