/*
 * Reads a multipart body in one pass: one callback starts each part, the other receives its data
 * in pieces, and `current` tells the second which part it is in. Problems with the file only set
 * flags, so the caller must check `tooLarge` and `failed`; a partly written file is left in place.
 */
#include "upload.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

#include <memory>

namespace {
constexpr qsizetype fieldLimit = 64 * 1024;
}

Upload Upload::read(const httplib::ContentReader &reader, const QString &fileField, const QString &filePath,
                    qint64 fileLimit)
{
    Upload upload;
    QString current;
    std::unique_ptr<QFile> file;
    reader(
        [&](const httplib::MultipartFormData &part) {
            current = QString::fromStdString(part.name);
            upload.partNames.append(current);
            if (current == fileField && !part.filename.empty()) {
                upload.fileName = QString::fromStdString(part.filename);
                file = std::make_unique<QFile>(filePath);
                // It may be a private key: nobody else may open it, even for a moment.
                upload.failed = !file->open(QIODevice::WriteOnly | QIODevice::NewOnly,
                                            QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            }
            return true;
        },
        [&](const char *data, size_t length) {
            if (current == fileField && file) {
                upload.fileBytes += qint64(length);
                // The piece that crosses the limit is dropped whole: with a limit of 100 and 80
                // bytes written, a piece of 30 makes the count 110 and the file stays at 80.
                upload.tooLarge = upload.fileBytes > fileLimit;
                // Past the limit the rest is read and dropped, so the client gets the answer.
                if (!upload.tooLarge && !upload.failed)
                    upload.failed = file->write(data, qint64(length)) != qint64(length);
                return true;
            }
            QByteArray &value = upload.fields[current];
            if (value.size() + qsizetype(length) <= fieldLimit)
                value.append(data, qsizetype(length));
            return true;
        });
    if (file)
        file->close();
    return upload;
}

QString Upload::field(const QString &name) const
{
    if (fields.contains(name))
        return QString::fromUtf8(fields.value(name));
    const QJsonValue value = QJsonDocument::fromJson(fields.value(QStringLiteral("fields"))).object().value(name);
    // toString gives text only for JSON strings, so a number such as 42 is turned into "42" here.
    if (value.isDouble())
        return QString::number(value.toInteger());
    return value.toString();
}
