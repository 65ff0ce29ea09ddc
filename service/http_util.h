#pragma once

#include <httplib.h>

#include <QJsonObject>
#include <QJsonValue>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>

// Answers in the service's formats: JSON bodies, {"detail": ...} for failures and
// field -> list of messages for validation.
namespace Http {

void json(httplib::Response &response, int status, const QJsonValue &body);
void detail(httplib::Response &response, int status, const QString &text);
void notFound(httplib::Response &response);

// The request's JSON object body; answers 400 and yields none when it is not one.
std::optional<QJsonObject> jsonBody(const httplib::Request &request, httplib::Response &response);

// The path parameter `index` of the route's pattern.
QString pathParameter(const httplib::Request &request, int index);

} // namespace Http

// Collects field errors while a request body is checked.
class FieldCheck {
public:
    explicit FieldCheck(QJsonObject body)
        : m_body(std::move(body))
    {
    }

    // The text under `name`; a missing or blank required one, or a value that
    // is not text, is recorded as an error.
    QString text(const QString &name, bool required = true);
    void error(const QString &name, const QString &message) { m_errors[name].append(message); }
    bool hasErrors() const { return !m_errors.isEmpty(); }
    bool hasError(const QString &name) const { return m_errors.contains(name); }
    // Answers 400 with the collected errors.
    void reject(httplib::Response &response) const;

private:
    QJsonObject m_body;
    QMap<QString, QStringList> m_errors;
};
