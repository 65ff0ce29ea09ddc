#pragma once

#include <QByteArray>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

#include <memory>

// One file part of a multipart request, streamed from disk.
struct MultipartFile {
    QString field;
    QString path;
};

// The body of a multipart/form-data request: the text parts, then the file parts,
// read from disk as they are sent. Its size is known before the first byte goes.
class MultipartBody {
public:
    // Throws RequestFailure (defaultError) for a file that cannot be opened.
    MultipartBody(const QList<QPair<QString, QByteArray>> &texts, const QList<MultipartFile> &files);

    QByteArray contentType() const;
    qint64 size() const { return m_size; }
    bool atEnd() const { return m_current == m_pieces.size(); }
    // Copies up to `maximum` of the next bytes to `data`; how many. Throws
    // RequestFailure (defaultError) for a file that shrank or went unreadable
    // since it was opened.
    qint64 read(char *data, qint64 maximum);

private:
    // Text, or a file of a size fixed when it was opened.
    struct Piece {
        QByteArray text;
        std::unique_ptr<QFile> file;
        qint64 size = 0;
    };
    void appendText(const QByteArray &text);

    QByteArray m_boundary;
    std::vector<Piece> m_pieces;
    qint64 m_size = 0;
    size_t m_current = 0;
    qint64 m_offset = 0; // into the current piece
};
