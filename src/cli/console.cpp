/*
 * Text is encoded as UTF-8, written and flushed in one step, so output to the two streams appears
 * in the order of the calls. The raw variants skip safeText, so their callers answer for the
 * escape sequences in them. ProgressLine reads the escape setting once, in its constructor, so
 * setDrawsEscapes has to run before one is created.
 */
#include "cli/console.h"

#include "cli/safe_text.h"

#include <cstdio>

namespace {

void write(std::FILE *stream, const QByteArray &utf8)
{
    std::fwrite(utf8.constData(), 1, size_t(utf8.size()), stream);
    std::fflush(stream);
}

// Redrawn at most this often: a terminal is slower than a fast upload.
constexpr auto redrawInterval = std::chrono::milliseconds(100);

bool escapesDrawn = false;

} // namespace

void Console::out(const QString &text)
{
    write(stdout, safeText(text).toUtf8() + '\n');
}

void Console::outRaw(const QByteArray &utf8)
{
    write(stdout, utf8);
}

void Console::error(const QString &text)
{
    write(stderr, safeText(text).toUtf8() + '\n');
}

void Console::errorRaw(const QByteArray &utf8)
{
    write(stderr, utf8);
}

void Console::setDrawsEscapes(bool draws)
{
    escapesDrawn = draws;
}

bool Console::drawsEscapes()
{
    return escapesDrawn;
}

ProgressLine::ProgressLine(bool terminal)
    : m_terminal(terminal && Console::drawsEscapes())
{
}

ProgressLine::~ProgressLine()
{
    finish();
}

void ProgressLine::show(const QString &phase, const QString &detail)
{
    if (!m_terminal) {
        // `detail` is not printed here, so a changing percentage adds no lines to a log.
        if (phase != m_phase)
            Console::error(phase);
        m_phase = phase;
        return;
    }
    const auto now = std::chrono::steady_clock::now();
    // A new phase is drawn at once; the same phase 40 ms after the last drawing is skipped.
    if (phase == m_phase && m_drawn && now - m_lastDrawn < redrawInterval)
        return;
    m_phase = phase;
    m_lastDrawn = now;
    m_drawn = true;
    // Back to the line's start, and the line cleared.
    write(stderr, "\r\x1b[2K" + safeText(detail.isEmpty() ? phase : detail).toUtf8());
}

void ProgressLine::finish()
{
    if (m_terminal && m_drawn)
        write(stderr, "\n");
    m_drawn = false;
    // With the phase forgotten, the next show prints even if it names the same phase.
    m_phase.clear();
}
