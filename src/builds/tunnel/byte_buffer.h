#pragma once

#include <cstddef>
#include <memory>

// Bytes read from one side and not yet written to the other; filled only once
// emptied, so it is always one contiguous run.
class ByteBuffer {
public:
    static constexpr size_t capacity = 256 * 1024;

    bool isEmpty() const { return m_begin == m_end; }
    bool isFull() const { return m_end == capacity; }
    const char *data() const { return m_storage.get() + m_begin; }
    size_t size() const { return m_end - m_begin; }
    char *freeSpace() { return m_storage.get() + m_end; }
    size_t freeSize() const { return capacity - m_end; }

    void filled(size_t count) { m_end += count; }
    void consumed(size_t count)
    {
        m_begin += count;
        if (m_begin == m_end)
            m_begin = m_end = 0;
    }

private:
    std::unique_ptr<char[]> m_storage = std::make_unique_for_overwrite<char[]>(capacity);
    size_t m_begin = 0;
    size_t m_end = 0;
};
