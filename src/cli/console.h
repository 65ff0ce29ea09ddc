#pragma once

#include <QString>

#include <chrono>

// Standard output carries results only (text or one JSON document); messages and
// progress go to standard error. Lines pass safeText: texts from the service or a
// project carry no escape sequence to the terminal.
namespace Console {

void out(const QString &text); // a line
void outRaw(const QByteArray &utf8); // as is: JSON, or drawing of our own
void error(const QString &text); // a line
void errorRaw(const QByteArray &utf8); // as is: a prompt, or drawing of our own

// Whether standard error draws escape sequences; set once at start.
void setDrawsEscapes(bool draws);
bool drawsEscapes();

} // namespace Console

// The progress of a long step on standard error: on a terminal one line redrawn in
// place, elsewhere (a CI log) one plain line whenever the phase changes.
class ProgressLine {
public:
    explicit ProgressLine(bool terminal);
    ~ProgressLine();

    void show(const QString &phase, const QString &detail);
    // Leaves the line, so that what follows starts on its own.
    void finish();

private:
    bool m_terminal;
    QString m_phase;
    bool m_drawn = false;
    std::chrono::steady_clock::time_point m_lastDrawn;
};
