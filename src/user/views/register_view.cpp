/*
 * Turns four text inputs into a registration through the view model. Typing writes straight into
 * the view model's fields, and a click or a submit from an input starts the request. The view
 * model's change signal then brings the result back through render(), which shows messages and
 * sets the button from its state. A successful path is left to the callback that opens the
 * onboarding form.
 */
#include "user/views/register_view.h"

#include "commons/navigation.h"
#include "commons/locator.h"
#include "commons/detached.h"
#include "commons/widgets/buttons.h"
#include "commons/widgets/form_frame.h"
#include "commons/widgets/text_form_input.h"
#include "l10n/l10n.h"
#include "user/view_models/register_view_model.h"

#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

RegisterView::RegisterView(UserProvider &userProvider, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new RegisterViewModel(userProvider, this))
{
    const L10n &l10n = locator().get<L10n>();
    FormFrame *frame = FormFrame::fill(this, true);
    QVBoxLayout *column = frame->column();
    frame->addHeader(l10n.registerTitle(), l10n.registerSubTitle());

    // One row of the form. The input is a reference to the member pointer, so creating the widget
    // in the loop below also fills m_username and its siblings.
    struct Field {
        TextFormInput *&input;
        const char *name;
        QString label;
        QString hint;
        QString *target;
    };
    const QList<Field> fields{
        {m_username, "usernameInput", l10n.registerUsernameLabel(), l10n.registerUsernamePlaceholder(),
         &m_viewModel->username},
        {m_email, "emailInput", l10n.registerEmailLabel(), l10n.registerEmailPlaceholder(), &m_viewModel->email},
        {m_password, "passwordInput", l10n.registerPasswordLabel(), l10n.registerPasswordPlaceholder(),
         &m_viewModel->password},
        {m_confirmation,
         "passwordConfirmationInput",
         {},
         l10n.registerPasswordConfirmPlaceholder(),
         &m_viewModel->passwordConfirmation},
    };
    QList<QWidget *> tabOrder;
    for (const Field &field : fields) {
        field.input = new TextFormInput(field.hint);
        field.input->setObjectName(field.name);
        // The confirmation has no label of its own, so its hint becomes the name that assistive
        // tools read out.
        if (field.label.isEmpty()) {
            field.input->lineEdit()->setAccessibleName(field.hint);
        } else {
            column->addSpacing(8);
            column->addWidget(formLabel(field.label, field.input->lineEdit()));
        }
        column->addWidget(field.input);
        // The pointer is copied out because the lambda outlives the local list of fields; it
        // points into the view model, which must therefore outlive these connections.
        QString *target = field.target;
        connect(field.input, &TextFormInput::textChanged, this, [target](const QString &text) { *target = text; });
        connect(field.input, &TextFormInput::submitted, this, &RegisterView::submitForm);
        tabOrder.append(field.input->lineEdit());
    }
    m_password->setObscureText(true);
    m_confirmation->setObscureText(true);

    m_nonFieldErrors = formErrorLine();
    m_registerButton = submitButton(l10n.registerButton(), "registerButton");
    auto *login = new LinkButton(l10n.registerLogin());
    login->setObjectName("loginLink");
    column->addWidget(m_nonFieldErrors);
    column->addSpacing(16);
    column->addWidget(m_registerButton);
    column->addSpacing(8);
    column->addWidget(textWithLink(l10n.registerMemberMsg(), login, this));
    column->addStretch(2);

    connect(m_registerButton, &QPushButton::clicked, this, &RegisterView::submitForm);
    connect(login, &QPushButton::clicked, this,
            [] { locator().get<Navigation>().replace(Navigation::Route::LoginRoute); });
    connect(m_viewModel, &RegisterViewModel::changed, this, &RegisterView::render);
    setTabOrderChain(tabOrder + QList<QWidget *>{m_registerButton, login});
    // Sets the first texts and the button's state, since no change has been signalled yet.
    render();
}

void RegisterView::submitForm()
{
    // A disabled button stops clicks, but an input can still submit while a request runs; this
    // check prevents a second one.
    if (m_viewModel->loading())
        return;
    startDetached(
        m_viewModel->onRegister([] { locator().get<Navigation>().push(Navigation::Route::OnboardingFormRoute); }),
        this);
}

void RegisterView::render()
{
    const L10n &l10n = locator().get<L10n>();
    const bool loading = m_viewModel->loading();
    const auto &errors = m_viewModel->credentialsErrors();
    // Picks one message out of the service's errors, or nothing when there are none, so the calls
    // below need no check of their own.
    const auto serviceText = [&errors](auto member) { return errors ? (*errors).*member : std::nullopt; };
    m_username->setMessages(m_viewModel->usernameValidation(), serviceText(&CredentialsRegisterErrors::username));
    m_email->setMessages(m_viewModel->emailValidation(), serviceText(&CredentialsRegisterErrors::email));
    m_password->setMessages(m_viewModel->passwordValidation(), serviceText(&CredentialsRegisterErrors::password));
    // The service's password error appears under both password inputs, while the local validation
    // differs for the two.
    m_confirmation->setMessages(m_viewModel->passwordConfirmationValidation(),
                                serviceText(&CredentialsRegisterErrors::password));
    showFormError(m_nonFieldErrors, serviceText(&CredentialsRegisterErrors::nonFieldErrors));
    m_registerButton->setText(loading ? l10n.registerButtonLoading() : l10n.registerButton());
    m_registerButton->setEnabled(!loading);
}

void RegisterView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Runs on each show, so returning to this screen puts the cursor back in the first input.
    m_username->setFocus();
}
