#pragma once

#include <QWidget>

class OnboardingFormViewModel;
class QVBoxLayout;

// The questionnaire a new user answers before reaching home.
class OnboardingFormView : public QWidget {
    Q_OBJECT
public:
    explicit OnboardingFormView(QWidget *parent = nullptr);

private:
    void renderQuestions();

    OnboardingFormViewModel *m_viewModel;
    QWidget *m_questions;
    QVBoxLayout *m_questionsLayout;
};
