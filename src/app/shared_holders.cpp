/*
 * Creates each holder on its first request and remembers the order, which the destructor walks
 * backwards.
 */
#include "app/shared_holders.h"

#include <QtGlobal>

#include <ranges>

SharedHolders::~SharedHolders()
{
    // Followers go before the holders they follow.
    for (QObject *holder : std::views::reverse(m_creationOrder))
        delete holder;
}

QObject *SharedHolders::resolve(std::type_index type)
{
    if (const auto found = m_holders.find(type); found != m_holders.end())
        return found->second;
    const auto recipe = m_recipes.find(type);
    if (recipe == m_recipes.end())
        qFatal("SharedHolders: no holder of type %s is defined", type.name());
    // The recipe resolves the followed holders through this method first, so they enter
    // m_creationOrder earlier. Holders that follow each other in a circle would recurse without
    // end.
    QObject *holder = recipe->second();
    m_holders.emplace(type, holder);
    m_creationOrder.push_back(holder);
    return holder;
}
