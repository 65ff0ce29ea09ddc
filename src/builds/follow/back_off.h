#pragma once

#include <algorithm>

// The waits between attempts at something lost: the first one, then each twice as
// long as the one before, at most `longest`; a success starts again from the first.
class BackOff {
public:
    BackOff(int firstMilliseconds, int longestMilliseconds)
        : m_first(firstMilliseconds)
        , m_longest(longestMilliseconds)
        , m_next(firstMilliseconds)
    {
    }

    void setFirst(int milliseconds)
    {
        m_first = milliseconds;
        m_next = milliseconds;
    }
    // The wait before the next attempt.
    int next()
    {
        const int wait = m_next;
        m_next = std::min(wait * 2, m_longest);
        return wait;
    }
    void reset() { m_next = m_first; }

private:
    int m_first;
    int m_longest;
    int m_next;
};
