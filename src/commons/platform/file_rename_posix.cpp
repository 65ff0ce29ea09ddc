/*
 * Renames through the standard library's error-code form, so a refusal comes back as the system's
 * text instead of an exception.
 */
#include "commons/platform/file_rename.h"

#include <filesystem>

std::optional<QString> renameOver(const QString &from, const QString &to)
{
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(from.toStdU16String()), std::filesystem::path(to.toStdU16String()),
                            error);
    if (error)
        return QString::fromStdString(error.message());
    return std::nullopt;
}
