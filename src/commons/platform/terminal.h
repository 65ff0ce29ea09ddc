#pragma once

#include <QObject>
#include <QString>

#include <optional>

// The console the command line runs in. Each system has its own source, chosen at
// build time.
namespace Terminal {

enum class Stream { input, output, error };

// Whether the stream is a terminal (rather than a file, a pipe or nothing).
bool isTerminal(Stream stream);
// One line typed on standard input with the echo off; none at the end of the input.
std::optional<QString> readHiddenLine();

} // namespace Terminal

// Turns Ctrl-C (SIGINT) into `interrupted()` on the thread that made this object,
// instead of ending the program, for as long as it lives. One at a time.
class InterruptWatcher : public QObject {
    Q_OBJECT
public:
    explicit InterruptWatcher(QObject *parent = nullptr);
    ~InterruptWatcher() override;

signals:
    void interrupted();

private:
    struct State;
    State *m_state;
};
