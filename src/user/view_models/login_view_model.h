#pragma once

#include "commons/validation.h"
#include "user/credentials_errors.h"

#include "user/view_models/sign_in_form.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class UserProvider;

// The login screen's state: its two inputs, their validation messages, the
// service's texts and the busy flag.
class LoginViewModel : public SignInForm {
    Q_OBJECT
public:
    explicit LoginViewModel(UserProvider &userProvider, QObject *parent = nullptr);

    QString email;
    QString password;

    const std::optional<CredentialsErrors> &credentialsErrors() const { return m_credentialsErrors; }
    // Messages of the inputs' own checks after the last submit.
    const std::optional<QString> &emailValidation() const { return m_emailValidation; }
    const std::optional<QString> &passwordValidation() const { return m_passwordValidation; }

    static ValidationRules emailRules();
    static ValidationRules passwordRules();

    // Signs in with the typed credentials; `onSuccess` runs once the user is loaded.
    // A submit while one runs is ignored.
    QCoro::Task<> onLogin(std::function<void()> onSuccess);

private:
    bool validate();

    std::optional<CredentialsErrors> m_credentialsErrors;
    std::optional<QString> m_emailValidation;
    std::optional<QString> m_passwordValidation;
};
