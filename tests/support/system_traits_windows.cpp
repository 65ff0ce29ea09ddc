#include "system_traits.h"

namespace SystemTraits {

QString withoutUnixModes()
{
    return QStringLiteral("Windows keeps no POSIX permission bits");
}

QString withoutSymbolicLinks()
{
    // Making them needs an administrator or the developer mode, and Wine makes none.
    return QStringLiteral("symbolic links are not made by tests on Windows");
}

QString withoutShellScripts()
{
    return QStringLiteral("Windows runs no shell script as a program");
}

QString withoutTimeZoneVariable()
{
    return QStringLiteral("Windows takes its time zone from its settings, not from TZ");
}

} // namespace SystemTraits
