#pragma once

#include <QByteArrayView>
#include <QString>
#include <QTemporaryFile>

// Writes a file in pieces without touching the one at `path` until commit():
// the pieces go to a temporary file beside it, which is then renamed into place.
// A symbolic link at `path` is thus replaced, never followed, and an unfinished
// or failed write leaves the old file as it was (the temporary file goes with
// this object).
class FileReplacement {
public:
    explicit FileReplacement(QString path);

    // False, with errorString() saying why, when the piece was not written.
    bool open();
    bool write(QByteArrayView piece);
    bool commit();
    QString errorString() const { return m_error; }

private:
    bool fail(const QString &reason);

    QString m_path;
    QTemporaryFile m_temporary;
    QString m_error;
};
