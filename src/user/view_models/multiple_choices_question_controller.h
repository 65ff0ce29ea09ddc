#pragma once

#include "user/question.h"

#include <QObject>

#include <optional>

// The state of one question on screen: the chosen answer and whether the last
// submit found one.
class MultipleChoicesQuestionController : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    const std::optional<Answer> &selectedAnswer() const { return m_selectedAnswer; }
    bool isValid() const { return m_isValid; }
    void setValid(bool valid);
    void select(const Answer &answer);

signals:
    void changed();

private:
    std::optional<Answer> m_selectedAnswer;
    bool m_isValid = true;
};
