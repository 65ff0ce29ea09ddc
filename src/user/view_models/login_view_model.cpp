#include "user/view_models/login_view_model.h"

#include "app/locator.h"
#include "l10n/l10n.h"
#include "user/sign_in.h"
#include "user/user_provider.h"
#include "user/user_service.h"

#include <QPointer>

LoginViewModel::LoginViewModel(UserProvider &userProvider, QObject *parent)
    : QObject(parent)
    , m_userProvider(userProvider)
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

void LoginViewModel::setLoading(bool loading)
{
    m_loading = loading;
    emit changed();
}

bool LoginViewModel::validate()
{
    m_emailValidation = validateInput(email, emailRules());
    m_passwordValidation = validateInput(password, passwordRules());
    return !m_emailValidation && !m_passwordValidation;
}

QCoro::Task<> LoginViewModel::onLogin(std::function<void()> onSuccess)
{
    if (m_loading)
        co_return;
    setLoading(true);
    if (!validate()) {
        m_credentialsErrors.reset();
        setLoading(false);
        co_return;
    }

    QPointer self(this);
    const auto response = co_await UserService::login(email.trimmed().toLower(), password);
    if (!self)
        co_return;
    if (response.error) {
        m_credentialsErrors = CredentialsErrors::fromJson(response.errors);
    } else {
        const bool signedIn = co_await completeSignIn(*response.data, m_userProvider);
        if (!self)
            co_return;
        if (signedIn) {
            onSuccess(); // may close this screen
            if (!self)
                co_return;
        } else {
            m_credentialsErrors = CredentialsErrors{{}, {}, locator().get<L10n>().loginFetchUserError()};
        }
    }
    setLoading(false);
}
