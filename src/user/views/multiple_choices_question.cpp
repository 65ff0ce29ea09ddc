/*
 * Shows one question as a card with a row per answer, driven by the controller. The choice lives
 * in the controller: a radio reads its state from there and reports being checked to it. The
 * controller's changed signal then makes all the radios read again, which unchecks the one chosen
 * before.
 */
#include "user/views/multiple_choices_question.h"

#include "commons/widgets/custom_radio.h"
#include "commons/widgets/form_label.h"
#include "commons/widgets/plain_label.h"
#include "user/view_models/multiple_choices_question_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

MultipleChoicesQuestion::MultipleChoicesQuestion(const Question &question,
                                                 MultipleChoicesQuestionController &controller, QWidget *parent)
    : QFrame(parent)
{
    setObjectName("questionCard");
    // The selector matches the object name set above, which keeps the style off the child widgets.
    // An alpha of 26 out of 255 gives about 10 percent white.
    setStyleSheet("#questionCard { background: rgba(255, 255, 255, 26); border-radius: 15px; }");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    QLabel *text = plainLabel(question.question, this);
    text->setWordWrap(true);
    text->setStyleSheet("font-size: 16px; font-weight: 400;");
    auto *missing = new QLabel(tr("Select one choice"), this);
    missing->setObjectName("selectOneChoiceLabel");
    missing->setProperty("textStyle", "inputError");
    layout->addWidget(text);
    layout->addWidget(missing);

    QList<CustomRadio *> radios;
    for (const Answer &answer : question.answers) {
        // The callbacks copy answer, since the question may be gone when they run, but refer to
        // the controller, which must outlive the card. Before a choice the empty optional equals
        // no answer, so each radio reads as unchecked.
        auto *radio = new CustomRadio(answer.answer, this);
        // A chosen answer stays chosen until another one is.
        radio->control(
            [&controller, answer] { return controller.selectedAnswer() == answer ? Qt::Checked : Qt::Unchecked; },
            [&controller, answer](bool checked) {
                if (checked)
                    controller.select(answer);
            });
        auto *label = new FormLabel(answer.answer, radio, this);
        label->setStyleSheet("font-size: 13px; font-weight: 300;");
        auto *row = new QHBoxLayout;
        row->addWidget(radio);
        row->addWidget(label, 1);
        layout->addLayout(row);
        radios.append(radio);
    }
    // radios is copied into the lambda, because the local list ends with the constructor.
    const auto render = [&controller, missing, radios] {
        missing->setVisible(!controller.isValid());
        for (CustomRadio *radio : radios)
            radio->render();
    };
    connect(&controller, &MultipleChoicesQuestionController::changed, this, render);
    // A new controller counts as valid, so the missing-choice label stays hidden until a submit
    // finds no answer.
    render();
}
