/*
 * Closes the held handle, which is Sockets::none after a move.
 */
#include "builds/tunnel/socket_descriptor.h"

SocketDescriptor::~SocketDescriptor()
{
    Sockets::close(m_descriptor);
}
