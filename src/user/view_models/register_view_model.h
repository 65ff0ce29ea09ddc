#pragma once

#include "commons/validation.h"
#include "user/credentials_errors.h"

#include "user/view_models/sign_in_form.h"

#include <QCoroTask>

#include <functional>
#include <optional>

class UserProvider;

// The registration screen's state: four inputs, their validation messages, the
// service's texts and the busy flag.
class RegisterViewModel : public SignInForm {
    Q_OBJECT
public:
    explicit RegisterViewModel(UserProvider &userProvider, QObject *parent = nullptr);

    QString username;
    QString email;
    QString password;
    QString passwordConfirmation;

    const std::optional<CredentialsRegisterErrors> &credentialsErrors() const { return m_credentialsErrors; }
    const std::optional<QString> &usernameValidation() const { return m_validation[0]; }
    const std::optional<QString> &emailValidation() const { return m_validation[1]; }
    const std::optional<QString> &passwordValidation() const { return m_validation[2]; }
    const std::optional<QString> &passwordConfirmationValidation() const { return m_validation[3]; }

    // The confirmation's own check: filled, and equal to the password.
    std::optional<QString> validatePasswordConfirmation(const QString &text) const;

    // Registers, signs in and loads the new user; then `onSuccess`.
    QCoro::Task<> onRegister(std::function<void()> onSuccess);

private:
    bool validate();

    std::optional<CredentialsRegisterErrors> m_credentialsErrors;
    std::optional<QString> m_validation[4];
};
