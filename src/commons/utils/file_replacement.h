#pragma once

#include <QByteArrayView>
#include <QString>
#include <QTemporaryFile>

#include <optional>

// Moves the closed file at `from` to `to`, replacing whatever has that name (a
// link included, never followed), with the names as they are on every system.
// The system's reason when it cannot.
std::optional<QString> renameOver(const QString &from, const QString &to);

// Writes a file in pieces without touching the one at `path` until commit():
// the pieces go to a temporary file beside it, which is then renamed into place.
// A symbolic link at `path` is thus replaced, never followed, and an unfinished
// or failed write leaves the old file as it was (the temporary file goes with
// this object).
class FileReplacement {
public:
    // With `permissions`, the new file has exactly these; the temporary file is
    // readable by its owner only from the start, so it is never more open.
    explicit FileReplacement(QString path, std::optional<QFileDevice::Permissions> permissions = std::nullopt);

    // False, with errorString() saying why, when the piece was not written.
    bool open();
    bool write(QByteArrayView piece);
    bool commit();
    QString errorString() const { return m_error; }

private:
    bool fail(const QString &reason);

    QString m_path;
    std::optional<QFileDevice::Permissions> m_permissions;
    QTemporaryFile m_temporary;
    QString m_error;
};
