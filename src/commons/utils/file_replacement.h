#pragma once

#include <QByteArrayView>
#include <QString>
#include <QTemporaryFile>

#include <memory>
#include <optional>

// Moves the written and closed `temporary` to `path`, replacing whatever has that
// name (a link included, never followed); its file is removed when it cannot be
// moved. It is taken whole because a QTemporaryFile holds its file open until it
// goes, and Windows moves no file that is open. The system's reason on a failure.
std::optional<QString> moveIntoPlace(std::unique_ptr<QTemporaryFile> temporary, const QString &path);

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
    std::unique_ptr<QTemporaryFile> m_temporary;
    QString m_error;
};
