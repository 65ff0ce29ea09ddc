/*
 * Checks the typed credentials and, when they pass, hands a login request to the shared sign-in
 * flow. beginSubmit runs validate first; signIn then reports a refusal or an unreadable user
 * through callbacks that fill the service's messages. These reach the screen with the changed
 * signal that setLoading emits at the end.
 */
#include "user/view_models/login_view_model.h"

#include "commons/locator.h"
#include "l10n/l10n.h"
#include "user/user_service.h"

LoginViewModel::LoginViewModel(UserProvider &userProvider, QObject *parent)
    : SignInForm(userProvider, parent)
{
}

ValidationRules LoginViewModel::emailRules()
{
    return {true, locator().get<L10n>().loginEmailValidation(), InputKind::email, {}};
}

ValidationRules LoginViewModel::passwordRules()
{
    return {true, locator().get<L10n>().loginPasswordValidation(), InputKind::text, {}};
}

bool LoginViewModel::validate()
{
    // Both inputs are checked before the result is formed, so two wrong fields show two messages.
    m_emailValidation = validateInput(email, emailRules());
    m_passwordValidation = validateInput(password, passwordRules());
    const bool valid = !m_emailValidation && !m_passwordValidation;
    if (!valid)
        m_credentialsErrors.reset(); // only the inputs' own messages show
    return valid;
}

QCoro::Task<> LoginViewModel::onLogin(std::function<void()> onSuccess)
{
    if (!beginSubmit([this] { return validate(); }))
        co_return;
    co_await signIn(
        UserService::login(email.trimmed().toLower(), password),
        [this](const QMap<QString, QString> &errors) { m_credentialsErrors = CredentialsErrors::fromJson(errors); },
        [this] {
            m_credentialsErrors = CredentialsErrors{{}, {}, locator().get<L10n>().loginFetchUserError()};
        },
        std::move(onSuccess));
}
