#pragma once

#include <QJsonObject>
#include <QList>
#include <QString>

#include <optional>

// One choice of an onboarding question.
struct Answer {
    int id = 0;
    QString answer;

    bool operator==(const Answer &) const = default;
};

// One onboarding question with its choices, in the service's order.
struct Question {
    QString question;
    QList<Answer> answers;

    // None unless every member has its type.
    static std::optional<Question> fromJson(const QJsonObject &json);
};
