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

// Readies the consoles of standard output and error for UTF-8 text; yields whether
// standard error draws escape sequences (a terminal that understands them).
bool prepareConsole();

enum class Echo { shown, hidden };

// One line typed on standard input, without its line end.
struct TypedLine {
    enum class End { typed, endOfInput, interrupted } end = End::typed;
    QString text;
};

// Reads one line; Ctrl-C (and the signals that end the program) end the reading
// as `interrupted` instead of being ignored until Enter.
TypedLine readLine(Echo echo);

} // namespace Terminal

// Turns Ctrl-C, termination and hang-up (SIGINT, SIGTERM, SIGHUP; on Windows the
// console's Ctrl-C, Ctrl-Break and close events) into `interrupted()` on the thread
// that made this object, instead of ending the program, for as long as it lives.
// One at a time.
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
