#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// Reads the members of a service record, remembering whether any member was
// missing or had the wrong type: such a record makes the whole answer unusable.
// An optional member that is absent or null has no value; a required one must
// be present with its type.
class JsonFields {
public:
    explicit JsonFields(QJsonObject object)
        : m_object(std::move(object))
    {
    }

    QString text(const QString &key);
    std::optional<QString> optionalText(const QString &key);
    std::optional<int> optionalInteger(const QString &key);
    // An empty array when absent or null.
    QJsonArray optionalArray(const QString &key);
    // An empty list when absent or null; an array holding anything but texts is of the wrong type.
    QStringList optionalTexts(const QString &key);
    std::optional<QJsonObject> optionalObject(const QString &key);
    QJsonValue value(const QString &key) const { return m_object.value(key); }

    void fail() { m_ok = false; }
    bool ok() const { return m_ok; }

private:
    QJsonObject m_object;
    bool m_ok = true;
};
