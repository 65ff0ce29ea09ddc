/*
 * Turns results and failures into JSON responses and checks incoming bodies. The failure answers
 * all end in json(), which sets status, body and content type together. A handler usually gets its
 * object from jsonBody, reads fields through FieldCheck, which gathers errors without stopping at
 * the first, and calls reject once if there were some.
 */
#include "http_util.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace Http {

void json(httplib::Response &response, int status, const QJsonValue &body)
{
    response.status = status;
    // QJsonDocument holds only an object or an array, hence the detour for bare values: true is
    // written as [true] and cut back to true.
    QByteArray text;
    if (body.isObject())
        text = QJsonDocument(body.toObject()).toJson(QJsonDocument::Compact);
    else if (body.isArray())
        text = QJsonDocument(body.toArray()).toJson(QJsonDocument::Compact);
    else // a bare value: written as the only element of an array, brackets removed
        text = QJsonDocument(QJsonArray{body}).toJson(QJsonDocument::Compact).mid(1).chopped(1);
    response.set_content(text.toStdString(), "application/json");
}

void detail(httplib::Response &response, int status, const QString &text)
{
    json(response, status, QJsonObject{{"detail", text}});
}

void notFound(httplib::Response &response)
{
    detail(response, 404, QStringLiteral("Not found."));
}

std::optional<QJsonObject> jsonBody(const httplib::Request &request, httplib::Response &response)
{
    // No body counts as an empty object, so missing fields are then reported by name and not as a
    // parse error.
    if (request.body.empty())
        return QJsonObject();
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray::fromStdString(request.body), &error);
    if (error.error != QJsonParseError::NoError) {
        detail(response, 400, QStringLiteral("JSON parse error - %1").arg(error.errorString()));
        return std::nullopt;
    }
    if (!document.isObject()) {
        json(response, 400, QJsonObject{{"non_field_errors", QJsonArray{"Invalid data. Expected a dictionary."}}});
        return std::nullopt;
    }
    return document.object();
}

QString pathParameter(const httplib::Request &request, int index)
{
    // Index 0 is the whole matched path; the pattern's first group is 1.
    return QString::fromStdString(request.matches[index]);
}

} // namespace Http

QString FieldCheck::text(const QString &name, bool required)
{
    const QJsonValue value = m_body.value(name);
    if (value.isUndefined() || value.isNull()) {
        if (required)
            error(name, QStringLiteral("This field is required."));
        return {};
    }
    if (!value.isString()) {
        error(name, QStringLiteral("Not a valid string."));
        return {};
    }
    // A blank required text is recorded as an error but still returned, so callers must ask
    // hasErrors before using the value.
    if (required && value.toString().trimmed().isEmpty())
        error(name, QStringLiteral("This field may not be blank."));
    return value.toString();
}

void FieldCheck::reject(httplib::Response &response) const
{
    QJsonObject body;
    for (auto field = m_errors.begin(); field != m_errors.end(); ++field)
        body.insert(field.key(), QJsonArray::fromStringList(field.value()));
    Http::json(response, 400, body);
}
