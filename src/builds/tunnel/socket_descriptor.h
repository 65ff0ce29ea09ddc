/*
 * Gives a socket handle a single owner that can be moved but not copied, so it is closed once.
 */
#pragma once

#include "commons/platform/sockets.h"

#include <utility>

// Owns one socket descriptor and closes it.
class SocketDescriptor {
public:
    SocketDescriptor() = default;
    explicit SocketDescriptor(Sockets::Handle descriptor)
        : m_descriptor(descriptor)
    {
    }
    SocketDescriptor(SocketDescriptor &&other) noexcept
        : m_descriptor(std::exchange(other.m_descriptor, Sockets::none))
    {
    }
    SocketDescriptor &operator=(SocketDescriptor &&other) noexcept
    {
        // The previous handle passes to `other`, whose destructor closes it; assigning an object
        // to itself changes nothing.
        std::swap(m_descriptor, other.m_descriptor);
        return *this;
    }
    ~SocketDescriptor();

    Sockets::Handle get() const { return m_descriptor; }

private:
    Sockets::Handle m_descriptor = Sockets::none;
};
