#pragma once

#include "commons/http/api_response.h"
#include "user/token_model.h"

#include <QMap>
#include <QObject>

#include <QCoroTask>

#include <functional>

class UserProvider;

// What the login and registration forms share: the busy flag and the way from a
// sign-in attempt to a signed-in user.
class SignInForm : public QObject {
    Q_OBJECT
public:
    bool loading() const { return m_loading; }

signals:
    void changed();

protected:
    SignInForm(UserProvider &userProvider, QObject *parent);

    void setLoading(bool loading);
    // Starts a submit: false, doing nothing, while one runs; false, idle again,
    // when `validate` fails; true and busy otherwise.
    bool beginSubmit(const std::function<bool()> &validate);
    // Awaits `attempt`, keeps its token and loads the user; then `onSuccess`, or
    // `refused` with the service's field texts, or `unreadableUser`. Ends idle.
    // Once the form is gone nothing more happens.
    QCoro::Task<> signIn(QCoro::Task<APIResponse<TokenModel>> attempt,
                         std::function<void(const QMap<QString, QString> &errors)> refused,
                         std::function<void()> unreadableUser, std::function<void()> onSuccess);

private:
    UserProvider &m_userProvider;
    bool m_loading = false;
};
