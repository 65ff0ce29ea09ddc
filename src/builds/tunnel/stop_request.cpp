#include "builds/tunnel/stop_request.h"

#include <fcntl.h>
#include <unistd.h>

StopRequest::StopRequest()
{
    if (::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0)
        m_pipe[0] = m_pipe[1] = -1;
}

StopRequest::~StopRequest()
{
    for (const int descriptor : m_pipe) {
        if (descriptor >= 0)
            ::close(descriptor);
    }
}

void StopRequest::request()
{
    m_requested = true;
    // The byte is never read: the pipe stays readable, so every later wait ends at once.
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write(m_pipe[1], &byte, 1);
}
