#include "builds/tunnel/stop_request.h"

StopRequest::StopRequest()
{
    if (!Sockets::connectedPair(m_pair))
        m_pair[0] = m_pair[1] = Sockets::none;
}

StopRequest::~StopRequest()
{
    for (const Sockets::Handle socket : m_pair)
        Sockets::close(socket);
}

void StopRequest::request()
{
    m_requested = true;
    // The byte is never read: the socket stays readable, so every later wait ends at once.
    if (m_pair[1] != Sockets::none)
        Sockets::poke(m_pair[1]);
}
