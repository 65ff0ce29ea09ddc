#include "app/app_router.h"

AppRouter::AppRouter(QObject *parent)
    : QObject(parent)
{
}

void AppRouter::push(Route route)
{
    m_stack.append(route);
    emit stackChanged();
}

void AppRouter::replace(Route route)
{
    m_stack.last() = route;
    emit stackChanged();
}

void AppRouter::replaceAll(const QList<Route> &routes)
{
    Q_ASSERT(!routes.isEmpty());
    m_stack = routes;
    emit stackChanged();
}

void AppRouter::pop()
{
    if (!canPop())
        return;
    m_stack.removeLast();
    emit stackChanged();
}
