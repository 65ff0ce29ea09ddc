/*
 * Holds the signed-in user and runs the start-up sign-in and the logout around it. At start the
 * stored token is registered, exchanged and saved before the user is requested, each step relying
 * on the one before. Every coroutine here guards itself with a QPointer, because the provider may
 * be destroyed while it waits.
 */
#include "user/user_provider.h"

#include "commons/navigation.h"
#include "commons/locator.h"
#include "commons/dev_log.h"
#include "commons/page_exits.h"
#include "user/token_manager.h"
#include "user/user_service.h"

#include <QPointer>

namespace {
constexpr std::chrono::seconds pageExitLimit{10};
}

UserProvider::UserProvider(QObject *parent)
    : QObject(parent)
{
}

void UserProvider::setConnectedUser(std::optional<User> user)
{
    m_connectedUser = std::move(user);
    emit changed();
}

QCoro::Task<> UserProvider::init()
{
    QPointer self(this);
    const std::optional<TokenModel> stored = co_await TokenManager::readToken();
    if (!self || !stored)
        co_return;
    // refreshToken expects its token to be registered already. If the exchange fails it clears the
    // token itself, so the early return below need not.
    locator().registerSingleton(std::make_shared<TokenModel>(*stored));
    const auto refreshed = co_await TokenManager::refreshToken(*stored);
    if (!self || refreshed.error)
        co_return;
    co_await TokenManager::writeToken(*refreshed.data);
    if (self)
        co_await fetchCurrentUser();
}

QCoro::Task<> UserProvider::fetchCurrentUser()
{
    QPointer self(this);
    const auto response = co_await UserService::getCurrentUser();
    if (!self)
        co_return;
    // A failed request leaves the previous user in place and emits nothing.
    if (response.error) {
        devLog(QStringLiteral("User not retrieved ") + response.detail);
        co_return;
    }
    setConnectedUser(response.data);
}

QCoro::Task<> UserProvider::logout()
{
    QPointer self(this);
    setConnectedUser(std::nullopt);
    m_loggingOut = true;
    emit changed();
    // Pages leaving on this signal may still need the token (a build stopped on
    // the way out).
    co_await pageExits().waitForAll(pageExitLimit);
    if (!self)
        co_return;
    // Has to follow the wait above, during which pages may still send requests with the token.
    co_await TokenManager::clearToken();
    if (!self)
        co_return;
    locator().get<Navigation>().replaceAll({Navigation::Route::SplashRoute});
    m_loggingOut = false;
    emit changed();
}
