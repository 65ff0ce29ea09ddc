#include "user/views/multiple_choices_question.h"

#include "commons/widgets/custom_radio.h"
#include "user/view_models/multiple_choices_question_controller.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// The answer's text, which selects like its selector does.
class AnswerLabel : public QLabel {
public:
    AnswerLabel(const QString &text, CustomRadio *radio)
        : QLabel(text)
        , m_radio(radio)
    {
        setCursor(Qt::PointingHandCursor);
        setStyleSheet("font-size: 13px; font-weight: 300;");
        setBuddy(radio);
    }

protected:
    void mouseReleaseEvent(QMouseEvent *) override { m_radio->click(); }

private:
    CustomRadio *m_radio;
};

} // namespace

MultipleChoicesQuestion::MultipleChoicesQuestion(const Question &question,
                                                 MultipleChoicesQuestionController &controller, QWidget *parent)
    : QFrame(parent)
{
    setObjectName("questionCard");
    setStyleSheet("#questionCard { background: rgba(255, 255, 255, 26); border-radius: 15px; }");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(20, 16, 20, 16);
    auto *text = new QLabel(question.question, this);
    text->setWordWrap(true);
    text->setStyleSheet("font-size: 16px; font-weight: 400;");
    auto *missing = new QLabel(tr("Select one choice"), this);
    missing->setObjectName("selectOneChoiceLabel");
    missing->setProperty("textStyle", "inputError");
    layout->addWidget(text);
    layout->addWidget(missing);

    QList<std::pair<CustomRadio *, Answer>> radios;
    for (const Answer &answer : question.answers) {
        auto *radio = new CustomRadio(answer.answer, this);
        auto *row = new QHBoxLayout;
        row->addWidget(radio);
        row->addWidget(new AnswerLabel(answer.answer, radio), 1);
        layout->addLayout(row);
        radios.append({radio, answer});
        connect(radio, &CustomRadio::clicked, this, [&controller, answer] { controller.select(answer); });
    }
    const auto render = [&controller, missing, radios] {
        missing->setVisible(!controller.isValid());
        for (const auto &[radio, answer] : radios)
            radio->setChecked(controller.selectedAnswer() == answer);
    };
    connect(&controller, &MultipleChoicesQuestionController::changed, this, render);
    render();
}
