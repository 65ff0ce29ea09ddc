#include "builds/tunnel/socket_descriptor.h"

#include <unistd.h>

SocketDescriptor::~SocketDescriptor()
{
    if (m_descriptor >= 0)
        ::close(m_descriptor);
}
