/*
 * Stores the new token before asking for the user, because request headers take the token from the
 * locator.
 */
#include "user/sign_in.h"

#include "user/token_manager.h"
#include "user/user_provider.h"

#include <QPointer>

QCoro::Task<bool> completeSignIn(TokenModel token, UserProvider &userProvider)
{
    QPointer provider(&userProvider);
    co_await TokenManager::writeToken(std::move(token));
    // The provider may be destroyed during either wait, so it is checked after each.
    if (!provider)
        co_return false;
    co_await provider->fetchCurrentUser();
    co_return provider && provider->isConnected();
}
