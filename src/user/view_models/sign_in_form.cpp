/*
 * Runs the submit sequence shared by the forms. beginSubmit raises the busy flag, and a true
 * result obliges the caller to go on to signIn, which lowers it again. The callbacks set their
 * messages before that, so the final changed signal announces them together with the idle state.
 */
#include "user/view_models/sign_in_form.h"

#include "user/sign_in.h"

#include <QPointer>

SignInForm::SignInForm(UserProvider &userProvider, QObject *parent)
    : QObject(parent)
    , m_userProvider(userProvider)
{
}

void SignInForm::setLoading(bool loading)
{
    m_loading = loading;
    emit changed();
}

bool SignInForm::beginSubmit(const std::function<bool()> &validate)
{
    if (m_loading)
        return false;
    setLoading(true);
    // The forms' validate functions emit nothing; after a failed check it is the setLoading below
    // that announces their messages.
    if (validate())
        return true;
    setLoading(false);
    return false;
}

// The task and the callbacks are taken by value, as they must last for as long as the coroutine
// waits.
QCoro::Task<> SignInForm::signIn(QCoro::Task<APIResponse<TokenModel>> attempt,
                                 std::function<void(const QMap<QString, QString> &)> refused,
                                 std::function<void()> unreadableUser, std::function<void()> onSuccess)
{
    QPointer self(this);
    const auto response = co_await std::move(attempt);
    if (!self)
        co_return;
    if (response.error) {
        refused(response.errors);
    } else {
        const bool signedIn = co_await completeSignIn(*response.data, m_userProvider);
        if (!self)
            co_return;
        if (signedIn) {
            onSuccess(); // may close this screen
            if (!self)
                co_return;
        } else {
            unreadableUser();
        }
    }
    setLoading(false);
}
