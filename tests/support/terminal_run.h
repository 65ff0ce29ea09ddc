#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <sys/types.h>

// One run of the tarnix executable on a terminal of its own (a pseudo-terminal),
// as a person at a keyboard runs it, against `service` with `token` and no keyring.
// What it writes on either stream is read together; what is typed goes in as keys
// do, so Ctrl-C ("\x03") reaches it as the terminal's interrupt. Killed if it still
// runs when this object goes.
class TerminalRun {
public:
    TerminalRun(const QStringList &arguments, const QString &service, const QString &token);
    ~TerminalRun();
    TerminalRun(const TerminalRun &) = delete;
    TerminalRun &operator=(const TerminalRun &) = delete;

    // Waits until the screen shows `text`.
    bool waitFor(const QByteArray &text, int timeoutMs = 30000);
    void type(const QByteArray &keys);
    bool finishes(int timeoutMs = 30000);
    // -1 until it ended by itself.
    int exitCode() const { return m_exitCode; }
    // Everything shown so far.
    const QByteArray &screen();

private:
    void readAvailable();

    pid_t m_pid = -1;
    int m_terminal = -1;
    bool m_ended = false;
    int m_exitCode = -1;
    QByteArray m_screen;
};
