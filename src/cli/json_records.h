#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QStringList>

struct Build;
struct Team;

// The records as `--json` prints them: stable names, the service's own where it has
// one; values are codes (`ad-hoc`), with their labels beside them where useful. The
// man page documents the schema and its version.
QJsonObject buildJson(const Build &build, const std::optional<QString> &errorMessage = std::nullopt);
QJsonObject teamJson(const Team &team);

// What the start knew of a build it started: the settings resolved, and the files
// that look like secrets and travel with the project.
struct StartedBuild {
    QJsonObject settings;
    QStringList secretFiles;
};
// The build's record with what its start knew.
QJsonObject startedJson(const Build &build, const StartedBuild &started);

// The build type's code for the label the service sends ("ad hoc" is ad-hoc).
QString buildTypeCode(const QString &label);

template<typename T, typename ToJson>
QJsonArray jsonArray(const QList<T> &records, ToJson toJson)
{
    QJsonArray array;
    for (const T &record : records)
        array.append(toJson(record));
    return array;
}

// Every field name a document has; `--json FIELD,FIELD` picks among them.
const QStringList &jsonFieldNames();
// The fields `--json FIELD,FIELD` chose; all when empty.
void selectJsonFields(QStringList fields);

// Prints one JSON document on standard output, with the chosen fields only.
void printJson(const QJsonObject &object);
void printJson(const QJsonArray &array);
// Prints one JSON object on a line of its own (the JSON lines of a log).
void printJsonLine(const QJsonObject &object);
