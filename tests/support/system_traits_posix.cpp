/*
 * Returns an empty reason for each trait, so no case that asks is skipped here.
 */
#include "system_traits.h"

namespace SystemTraits {

QString withoutUnixModes()
{
    return {};
}

QString withoutSymbolicLinks()
{
    return {};
}

QString withoutShellScripts()
{
    return {};
}

QString withoutTimeZoneVariable()
{
    return {};
}

} // namespace SystemTraits
