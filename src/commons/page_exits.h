#pragma once

#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <chrono>

// The pages still on their way out (a build stopped as its page closes), so that
// signing out or closing the window keeps the token and the program until their
// last request has gone.
class PageExits : public QObject {
    Q_OBJECT
public:
    // Counts one exit while it exists.
    class Ticket {
    public:
        explicit Ticket(PageExits &exits);
        ~Ticket();
        Ticket(const Ticket &) = delete;
        Ticket &operator=(const Ticket &) = delete;

    private:
        QPointer<PageExits> m_exits;
    };

    Ticket begin() { return Ticket(*this); }
    bool isIdle() const { return m_running == 0; }
    // Completes once no exit runs, or after `limit`; true when they all ended.
    QCoro::Task<bool> waitForAll(std::chrono::milliseconds limit);

signals:
    void allEnded();

private:
    int m_running = 0;
};

// The program's one register of page exits.
PageExits &pageExits();
