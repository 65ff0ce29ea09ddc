#pragma once

#include <utility>

// Owns one socket descriptor and closes it.
class SocketDescriptor {
public:
    SocketDescriptor() = default;
    explicit SocketDescriptor(int descriptor)
        : m_descriptor(descriptor)
    {
    }
    SocketDescriptor(SocketDescriptor &&other) noexcept
        : m_descriptor(std::exchange(other.m_descriptor, -1))
    {
    }
    SocketDescriptor &operator=(SocketDescriptor &&other) noexcept
    {
        std::swap(m_descriptor, other.m_descriptor);
        return *this;
    }
    ~SocketDescriptor();

    int get() const { return m_descriptor; }

private:
    int m_descriptor = -1;
};
