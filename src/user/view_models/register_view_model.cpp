/*
 * Checks the four registration inputs and, when they pass, hands the registration to the shared
 * sign-in flow. validate fills the inputs' messages, while the callbacks given to signIn fill the
 * service's. Observers learn of both through the changed signal that setLoading emits.
 */
#include "user/view_models/register_view_model.h"

#include "commons/locator.h"
#include "l10n/l10n.h"
#include "user/user_service.h"

RegisterViewModel::RegisterViewModel(UserProvider &userProvider, QObject *parent)
    : SignInForm(userProvider, parent)
{
}

// Compares exactly, case included, with the password as it stands at the call. An empty text
// yields the request for a confirmation even if the password is empty too; "abc" against "abd"
// yields the mismatch text.
std::optional<QString> RegisterViewModel::validatePasswordConfirmation(const QString &text) const
{
    const L10n &l10n = locator().get<L10n>();
    if (text.isEmpty())
        return l10n.registerPasswordConfirmValidation();
    if (text != password)
        return l10n.registerPasswordsDoNotMatch();
    return std::nullopt;
}

bool RegisterViewModel::validate()
{
    const L10n &l10n = locator().get<L10n>();
    // The slots are fixed, because the getters read them by index: username, email, password,
    // confirmation.
    m_validation[0] = validateInput(username, {true, l10n.registerUsernameValidation(), InputKind::text, {}});
    m_validation[1] = validateInput(email, {true, l10n.registerEmailValidation(), InputKind::email, {}});
    m_validation[2] = validateInput(password, {true, l10n.registerPasswordValidation(), InputKind::text, {}});
    m_validation[3] = validatePasswordConfirmation(passwordConfirmation);
    const bool valid = std::none_of(std::begin(m_validation), std::end(m_validation),
                                    [](const auto &message) { return message.has_value(); });
    if (!valid)
        m_credentialsErrors.reset(); // only the inputs' own messages show
    return valid;
}

QCoro::Task<> RegisterViewModel::onRegister(std::function<void()> onSuccess)
{
    if (!beginSubmit([this] { return validate(); }))
        co_return;
    // The address is trimmed and lowercased; username and password go out as typed.
    co_await signIn(
        UserService::registerAccount(email.trimmed().toLower(), password, username),
        [this](const QMap<QString, QString> &errors) {
            m_credentialsErrors = CredentialsRegisterErrors::fromJson(errors);
        },
        [this] {
            // Only the last member is set, so a general text shows and no single input is blamed.
            m_credentialsErrors = CredentialsRegisterErrors{{}, {}, {}, locator().get<L10n>().registerRequestError()};
        },
        std::move(onSuccess));
}
