#pragma once

#include <QList>
#include <QSet>

#include <type_traits>

// Keeps, in order, the first element of each identity that `identity` yields and
// drops the later ones; changes `list` in place and returns it.
template<typename T, typename Identity>
QList<T> &unique(QList<T> &list, Identity identity)
{
    QSet<std::remove_cvref_t<decltype(identity(list.first()))>> seen;
    list.removeIf([&](const T &element) {
        const auto id = identity(element);
        if (seen.contains(id))
            return true;
        seen.insert(id);
        return false;
    });
    return list;
}
