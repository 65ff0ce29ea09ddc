/*
 * Lays out a header and a submit button once, and rebuilds the questions between them from the
 * view model whenever it signals a change. The constructor connects that signal before it starts
 * the fetch, so a change signalled early already reaches renderQuestions(). A submit goes through
 * the view model, which receives the step to the home route as a callback.
 */
#include "user/views/onboarding_form_view.h"

#include "commons/navigation.h"
#include "commons/locator.h"
#include "commons/detached.h"
#include "commons/widgets/buttons.h"
#include "commons/widgets/form_frame.h"
#include "commons/widgets/spinner.h"
#include "l10n/l10n.h"
#include "user/view_models/onboarding_form_view_model.h"
#include "user/views/multiple_choices_question.h"

#include <QVBoxLayout>

OnboardingFormView::OnboardingFormView(QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new OnboardingFormViewModel(this))
    , m_questions(new QWidget)
    , m_questionsLayout(new QVBoxLayout(m_questions))
{
    const L10n &l10n = locator().get<L10n>();
    FormFrame *frame = FormFrame::fill(this, false);
    frame->addHeader(l10n.onboardingFormTitle(), l10n.onboardingFormSubTitle());

    m_questionsLayout->setContentsMargins(0, 0, 0, 0);
    m_questionsLayout->setSpacing(12);
    auto *submit = new LoadingElevatedButton(l10n.onboardingFormSubmitButton());
    submit->setObjectName("onboardingSubmitButton");
    submit->setAction([this]() -> QCoro::Task<> {
        co_await m_viewModel->onSubmit([] { locator().get<Navigation>().push(Navigation::Route::HomeRoute); });
    });
    frame->column()->addWidget(m_questions);
    frame->column()->addSpacing(16);
    frame->column()->addWidget(submit);
    frame->column()->addStretch(2);

    connect(m_viewModel, &OnboardingFormViewModel::changed, this, &OnboardingFormView::renderQuestions);
    startDetached(m_viewModel->fetchQuestions(), this);
}

void OnboardingFormView::renderQuestions()
{
    // takeAt() hands over the layout item but not its widget, so both are deleted here. Without
    // this emptying, a second call would append its rows below the old ones.
    while (QLayoutItem *item = m_questionsLayout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    if (m_viewModel->loading()) {
        auto *waiting = new QWidget;
        // The spinner's area takes 60 percent of the window's height, for example 480 of 800
        // pixels.
        waiting->setMinimumHeight(int(window()->height() * 0.6));
        auto *center = new QVBoxLayout(waiting);
        center->addWidget(new Spinner(100, 3), 0, Qt::AlignCenter);
        m_questionsLayout->addWidget(waiting);
        return;
    }
    const auto &controllers = m_viewModel->multipleChoicesControllers();
    // Question and controller are paired by index, so the view model must hold a controller for
    // every question, in the same order.
    for (qsizetype index = 0; index < m_viewModel->questions().size(); ++index)
        m_questionsLayout->addWidget(
            new MultipleChoicesQuestion(m_viewModel->questions().at(index), *controllers[size_t(index)]));
}
