/*
 * Reads a question and its answers from JSON, all or nothing: one malformed answer refuses the
 * whole question, while an empty answer list is accepted.
 */
#include "user/question.h"

#include <QJsonArray>

std::optional<Question> Question::fromJson(const QJsonObject &json)
{
    const QJsonValue text = json.value(u"question");
    const QJsonValue answers = json.value(u"answers");
    if (!text.isString() || !answers.isArray())
        return std::nullopt;
    Question question{text.toString(), {}};
    for (const QJsonValue &value : answers.toArray()) {
        const QJsonObject answer = value.toObject();
        const QJsonValue id = answer.value(u"id");
        const QJsonValue label = answer.value(u"answer");
        // toInt() gives 0 for a number that is no whole int, so an id of 2.5 fails the comparison
        // and 3.0 passes. An element that is not an object has no id and is refused too.
        if (!id.isDouble() || id.toDouble() != double(id.toInt()) || !label.isString())
            return std::nullopt;
        question.answers.append({id.toInt(), label.toString()});
    }
    return question;
}
