/*
 * Counts live tickets and wakes waiters when the last one goes.
 */
#include "commons/page_exits.h"

#include <QCoroSignal>

PageExits::Ticket::Ticket(PageExits &exits)
    : m_exits(&exits)
{
    ++exits.m_running;
}

PageExits::Ticket::~Ticket()
{
    // The pointer is null if the register was destroyed before the ticket.
    if (m_exits && --m_exits->m_running == 0)
        emit m_exits->allEnded();
}

QCoro::Task<bool> PageExits::waitForAll(std::chrono::milliseconds limit)
{
    if (isIdle())
        co_return true;
    co_await qCoro(this, &PageExits::allEnded, limit);
    // Counted afresh, since the wait also ends at the limit.
    co_return isIdle();
}

PageExits &pageExits()
{
    static PageExits exits;
    return exits;
}
