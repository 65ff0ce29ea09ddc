#pragma once

#include <QString>

// How packing a project ended. A result other than `ok` leaves no archive behind.
struct ArchiveResult {
    enum class Status { ok, tooLarge, failed, cancelled };

    Status status = Status::failed;
    QString message; // for the user; empty when `ok` or `cancelled`
    qint64 size = 0; // of the archive, when `ok`

    static ArchiveResult ok(qint64 size) { return {Status::ok, {}, size}; }
    static ArchiveResult tooLarge()
    {
        return {Status::tooLarge,
                QStringLiteral("Zipped directory size exceeds 500MB, very large applications are not supported by "
                               "Tarnix. Make sure that all files and directories not needed to build are listed in "
                               ".tarnixignore"),
                0};
    }
    static ArchiveResult failed(const QString &message) { return {Status::failed, message, 0}; }
    static ArchiveResult cancelled() { return {Status::cancelled, {}, 0}; }

    bool isOk() const { return status == Status::ok; }
};
