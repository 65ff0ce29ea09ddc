#pragma once

#include "user/question.h"

#include <QFrame>

class MultipleChoicesQuestionController;

// One single-choice question: its text, "Select one choice" after a submit
// without an answer, and one selector per answer.
class MultipleChoicesQuestion : public QFrame {
    Q_OBJECT
public:
    MultipleChoicesQuestion(const Question &question, MultipleChoicesQuestionController &controller,
                            QWidget *parent = nullptr);
};
