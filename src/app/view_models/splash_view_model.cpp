#include "app/view_models/splash_view_model.h"

#include "app/app_router.h"
#include "app/locator.h"
#include "user/user_provider.h"

#include <QPointer>

SplashViewModel::SplashViewModel(UserProvider &userProvider, QObject *parent)
    : QObject(parent)
    , m_userProvider(userProvider)
{
}

QCoro::Task<> SplashViewModel::load()
{
    QPointer self(this);
    co_await m_userProvider.init();
    if (!self)
        co_return;
    locator().get<AppRouter>().replace(m_userProvider.isConnected() ? AppRouter::Route::HomeRoute
                                                                    : AppRouter::Route::LoginRoute);
}
