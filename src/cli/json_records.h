#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QList>

struct Build;
struct Team;

// The records as `--json` prints them: stable names, the service's own where it has one.
QJsonObject buildJson(const Build &build);
QJsonObject teamJson(const Team &team);

template<typename T, typename ToJson>
QJsonArray jsonArray(const QList<T> &records, ToJson toJson)
{
    QJsonArray array;
    for (const T &record : records)
        array.append(toJson(record));
    return array;
}

// Prints one JSON document on standard output.
void printJson(const QJsonObject &object);
void printJson(const QJsonArray &array);
