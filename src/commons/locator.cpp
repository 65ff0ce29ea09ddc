/*
 * Maps each type to one entry, whose instance is given or built on first lookup; duplicate
 * registrations and unknown types abort through qFatal.
 */
#include "commons/locator.h"

#include <QtGlobal>

void Locator::reset()
{
    m_entries.clear();
    m_allowReassignment = false;
}

void Locator::store(std::type_index type, Entry entry)
{
    if (!m_allowReassignment && m_entries.contains(type))
        qFatal("Locator: %s is already registered", type.name());
    m_entries.insert_or_assign(type, std::move(entry));
}

void *Locator::resolve(std::type_index type)
{
    const auto found = m_entries.find(type);
    if (found == m_entries.end())
        qFatal("Locator: %s is not registered", type.name());
    // The reference survives a factory that registers other types, since unordered_map keeps its
    // elements in place when it rehashes.
    Entry &entry = found->second;
    if (!entry.instance)
        entry.instance = entry.factory();
    return entry.instance.get();
}

Locator &locator()
{
    static Locator instance;
    return instance;
}
