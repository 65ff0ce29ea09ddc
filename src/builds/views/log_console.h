#pragma once

#include <QWidget>

class LogLineStore;

// The build log: a monospaced, selectable view of a LogLineStore that follows
// the end while the user is there, with search, saving and a jump to the first
// error.
class LogConsole : public QWidget {
    Q_OBJECT
public:
    explicit LogConsole(LogLineStore &store, QWidget *parent = nullptr);

private:
    LogLineStore &m_store;
};
