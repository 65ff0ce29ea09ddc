/*
 * Reports hiding as unavailable; a run gives the default exit code -1.
 */
#include "hidden_mount_table.h"

namespace HiddenMountTable {

QString unavailable()
{
    return QStringLiteral("Windows has no mount table to hide");
}

Run runTestFunction(const QString &)
{
    return {};
}

} // namespace HiddenMountTable
