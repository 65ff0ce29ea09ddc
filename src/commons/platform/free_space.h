#pragma once

#include <QString>

#include <optional>

// The bytes the user may still write on the disk that holds `folder`, asked of
// the folder itself: it answers wherever the folder can be reached, with or
// without a mount table that shows its disk (a chroot, a container). None when
// the system cannot tell. Each system has its own source, chosen at build time.
std::optional<qint64> freeSpace(const QString &folder);
