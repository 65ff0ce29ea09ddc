/*
 * Translates between values and labels by searching an ordered list from its start, and holds the
 * two tables used for it. Text missing from a table gives an empty optional.
 */
#include "builds/label_map.h"

#include <algorithm>

std::optional<QString> LabelMap::label(const QString &value) const
{
    // The comparison is exact, case included: in modeMap() "debug" gives "Debug", but "Debug"
    // gives nothing.
    const auto found = std::ranges::find(m_entries, value, &Entry::value);
    return found == m_entries.end() ? std::nullopt : std::optional(found->label);
}

std::optional<QString> LabelMap::valueOf(const QString &label) const
{
    const auto found = std::ranges::find(m_entries, label, &Entry::label);
    return found == m_entries.end() ? std::nullopt : std::optional(found->value);
}

const LabelMap &buildTypeMap()
{
    // Built on the first call and kept until the program ends, so callers may hold the reference.
    static const LabelMap map{
        {QStringLiteral("configuration"), QStringLiteral("Configuration")},
        {QStringLiteral("development"), QStringLiteral("Development")},
        {QStringLiteral("ad-hoc"), QStringLiteral("Ad-hoc")},
        {QStringLiteral("distribution"), QStringLiteral("Distribution")},
        {QStringLiteral("validation"), QStringLiteral("Validation")},
        {QStringLiteral("publication"), QStringLiteral("Publication")},
    };
    return map;
}

const LabelMap &modeMap()
{
    static const LabelMap map{
        {QStringLiteral("debug"), QStringLiteral("Debug")},
        {QStringLiteral("profile"), QStringLiteral("Profile")},
        {QStringLiteral("release"), QStringLiteral("Release")},
    };
    return map;
}
