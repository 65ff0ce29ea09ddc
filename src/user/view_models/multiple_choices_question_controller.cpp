/*
 * Stores the choice and the verdict of a submit, emitting changed after each write, even when the
 * value stays the same.
 */
#include "user/view_models/multiple_choices_question_controller.h"

void MultipleChoicesQuestionController::setValid(bool valid)
{
    m_isValid = valid;
    emit changed();
}

void MultipleChoicesQuestionController::select(const Answer &answer)
{
    m_selectedAnswer = answer;
    emit changed();
}
