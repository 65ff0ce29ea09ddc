#pragma once

#include <httplib.h>

#include <QByteArray>
#include <QMap>
#include <QString>
#include <QStringList>

// A multipart request read as it arrives: text fields in memory, the one file
// part `fileField` streamed to `filePath`, at most `fileLimit` bytes of it kept.
struct Upload {
    QMap<QString, QByteArray> fields;
    QStringList partNames; // every part, in the order received
    QString fileName; // as the client named it; empty when no file part came
    qint64 fileBytes = 0; // all bytes received for the file part
    bool tooLarge = false;
    bool failed = false;

    static Upload read(const httplib::ContentReader &reader, const QString &fileField, const QString &filePath,
                       qint64 fileLimit);

    // A field from its own part, or else from the JSON text of the "fields" part.
    QString field(const QString &name) const;
};
