/*
 * Takes no hold and says so, with the reason, so that a test can skip itself.
 */
#include "exclusive_file_hold.h"

ExclusiveFileHold::ExclusiveFileHold(const QString &) { }

ExclusiveFileHold::~ExclusiveFileHold() = default;

bool ExclusiveFileHold::isHeld() const
{
    return false;
}

QString ExclusiveFileHold::whyNot() const
{
    return QStringLiteral("POSIX systems let every program open a file another holds open");
}
