/*
 * Builds the sign-in screen and keeps it in step with its view model. Typing copies each text into
 * the model, a submit from either input or the button starts onLogin, and each changed signal
 * leads to render, which sets messages, button text and enabled states from the model. render does
 * not write the typed texts back, so the inputs remain their only source.
 */
#include "user/views/login_view.h"

#include "commons/navigation.h"
#include "commons/locator.h"
#include "commons/settings.h"
#include "commons/detached.h"
#include "commons/platform/url_launcher.h"
#include "commons/widgets/buttons.h"
#include "commons/widgets/form_frame.h"
#include "commons/widgets/text_form_input.h"
#include "l10n/l10n.h"
#include "user/view_models/login_view_model.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

LoginView::LoginView(UserProvider &userProvider, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new LoginViewModel(userProvider, this))
{
    // The texts are read once here; of the fixed ones, only the login button's is set again, by
    // render.
    const L10n &l10n = locator().get<L10n>();
    FormFrame *frame = FormFrame::fill(this, true);
    QVBoxLayout *column = frame->column();
    frame->addHeader(l10n.loginTitle(), l10n.loginSubTitle());

    m_email = new TextFormInput(l10n.loginEmailPlaceholder());
    m_email->setObjectName("emailInput");
    m_password = new TextFormInput(l10n.loginPasswordPlaceholder());
    m_password->setObjectName("passwordInput");
    m_password->setObscureText(true);
    auto *forgot = new LinkButton(l10n.loginPasswordResetMessageClickable());
    forgot->setObjectName("forgotPasswordLink");
    m_nonFieldErrors = formErrorLine();
    m_loginButton = submitButton(l10n.loginButton(), "loginButton");
    auto *signUp = new LinkButton(l10n.loginSignUpMessageClickable());
    signUp->setObjectName("signUpLink");

    column->addWidget(formLabel(l10n.loginEmailLabel(), m_email->lineEdit()));
    column->addWidget(m_email);
    column->addSpacing(8);
    column->addWidget(formLabel(l10n.loginPasswordLabel(), m_password->lineEdit()));
    column->addWidget(m_password);
    column->addWidget(forgot, 0, Qt::AlignRight);
    column->addWidget(m_nonFieldErrors);
    column->addSpacing(16);
    column->addWidget(m_loginButton);
    column->addSpacing(8);
    column->addWidget(textWithLink(l10n.loginSignUpMessage(), signUp, this));
    column->addStretch(2);

    // The model's strings are plain members, so each edit has to be copied over; onLogin reads
    // whatever they hold at the submit.
    connect(m_email, &TextFormInput::textChanged, this, [this](const QString &text) { m_viewModel->email = text; });
    connect(m_password, &TextFormInput::textChanged, this,
            [this](const QString &text) { m_viewModel->password = text; });
    connect(m_email, &TextFormInput::submitted, this, &LoginView::submitForm);
    connect(m_password, &TextFormInput::submitted, this, &LoginView::submitForm);
    connect(m_loginButton, &QPushButton::clicked, this, &LoginView::submitForm);
    connect(forgot, &QPushButton::clicked, this, [] { launchUrl(QUrl(settings().base + "/user/password_reset/")); });
    connect(signUp, &QPushButton::clicked, this,
            [] { locator().get<Navigation>().replace(Navigation::Route::RegisterRoute); });
    // A submit that fails validation triggers render twice within one call: first busy, then idle
    // with the new messages.
    connect(m_viewModel, &LoginViewModel::changed, this, &LoginView::render);
    // The chain follows the layout from top to bottom, which puts the forgot link between the
    // password and the button.
    setTabOrderChain({m_email->lineEdit(), m_password->lineEdit(), forgot, m_loginButton, signUp});
    // No signal has come yet, so the starting state is applied by hand, once all the widgets
    // exist.
    render();
}

void LoginView::submitForm()
{
    // onLogin is a coroutine, so this can return while the request is still running. Another
    // submit in the meantime does nothing, since beginSubmit refuses it.
    startDetached(m_viewModel->onLogin([] { locator().get<Navigation>().push(Navigation::Route::HomeRoute); }), this);
}

void LoginView::render()
{
    const L10n &l10n = locator().get<L10n>();
    const bool loading = m_viewModel->loading();
    const auto &errors = m_viewModel->credentialsErrors();
    // Each input gets the message of its own check and the service's text separately. After a
    // failed check the second is empty, because validate has reset the errors.
    m_email->setMessages(m_viewModel->emailValidation(), errors ? errors->email : std::nullopt);
    m_password->setMessages(m_viewModel->passwordValidation(), errors ? errors->password : std::nullopt);
    m_email->setSubmitEnabled(!loading);
    m_password->setSubmitEnabled(!loading);
    showFormError(m_nonFieldErrors, errors ? errors->nonFieldErrors : std::nullopt);
    m_loginButton->setText(loading ? l10n.loginButtonLoading() : l10n.loginButton());
    m_loginButton->setEnabled(!loading);
}

void LoginView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Each showing puts the focus back on the address, not just the first.
    m_email->setFocus();
}
