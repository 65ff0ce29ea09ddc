/*
 * Reads typed members out of one JSON object. A member of the wrong type clears a shared flag and
 * yields an empty value instead of stopping the read, so a caller can read every field and check
 * ok() once at the end. No method sets the flag back to true.
 */
#include "commons/json_fields.h"

namespace {

// The service sends null for an optional member it has no value for.
bool isAbsent(const QJsonValue &value)
{
    return value.isUndefined() || value.isNull();
}

} // namespace

QString JsonFields::text(const QString &key)
{
    const QJsonValue value = m_object.value(key);
    // A missing or null member is not a string either, so it fails the record too.
    if (!value.isString())
        m_ok = false;
    return value.toString();
}

std::optional<QString> JsonFields::optionalText(const QString &key)
{
    const QJsonValue value = m_object.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isString()) {
        m_ok = false;
        return std::nullopt;
    }
    return value.toString();
}

std::optional<int> JsonFields::optionalInteger(const QString &key)
{
    const QJsonValue value = m_object.value(key);
    if (isAbsent(value))
        return std::nullopt;
    // toInt() returns 0 for a number that is fractional or outside int, so 2.5 is compared with 0
    // and rejected, while a real 0 passes.
    if (!value.isDouble() || value.toDouble() != double(value.toInt())) {
        m_ok = false;
        return std::nullopt;
    }
    return value.toInt();
}

QJsonArray JsonFields::optionalArray(const QString &key)
{
    const QJsonValue value = m_object.value(key);
    if (isAbsent(value))
        return {};
    if (!value.isArray())
        m_ok = false;
    return value.toArray();
}

QStringList JsonFields::optionalTexts(const QString &key)
{
    QStringList texts;
    // A member that is not an array has already cleared the flag in optionalArray() and comes back
    // empty, so the loop is skipped.
    for (const QJsonValue &element : optionalArray(key)) {
        if (!element.isString()) {
            m_ok = false;
            return {};
        }
        texts.append(element.toString());
    }
    return texts;
}

std::optional<QJsonObject> JsonFields::optionalObject(const QString &key)
{
    const QJsonValue value = m_object.value(key);
    if (isAbsent(value))
        return std::nullopt;
    if (!value.isObject()) {
        m_ok = false;
        return std::nullopt;
    }
    return value.toObject();
}
