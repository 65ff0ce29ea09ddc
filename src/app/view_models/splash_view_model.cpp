/*
 * Runs the start-up sequence as coroutines: load() awaits offerUpdate(), then the sign-in, and
 * finally replaces the splash route. A false result from offerUpdate() ends the sequence there,
 * with the splash still in place.
 */
#include "app/view_models/splash_view_model.h"

#include "app/app_router.h"
#include "commons/locator.h"
#include "commons/settings.h"
#include "app/update_check.h"
#include "app/update_prompter.h"
#include "commons/platform/url_launcher.h"
#include "user/user_provider.h"

#include <QCoreApplication>
#include <QDateTime>

#include <QPointer>

SplashViewModel::SplashViewModel(UserProvider &userProvider, UpdateCheck &updateCheck, QObject *parent)
    : QObject(parent)
    , m_userProvider(userProvider)
    , m_updateCheck(updateCheck)
{
}

QCoro::Task<bool> SplashViewModel::offerUpdate()
{
    // The view model may be destroyed during a wait, so self is tested after each co_await before
    // a member is used again.
    QPointer self(this);
    const UpdateDecision decision = co_await m_updateCheck.run();
    if (!self)
        co_return false;
    if (!decision.showDialog)
        co_return true;
    m_updateCheck.rememberShown(decision, QDateTime::currentDateTime());
    const UpdateOffer offer{QCoreApplication::applicationName(), decision.offeredVersion, decision.installedVersion,
                            isLocalEnvironment()};
    // The loop repeats only for a blocking update: updateNow opens the download address, the
    // switch ends and the same offer is asked again. An optional update returns false at that
    // point, and the other answers return at once.
    while (true) {
        const std::optional<UpdateChoice> choice = co_await locator().get<UpdatePrompter>().ask(offer);
        if (!self)
            co_return false;
        // The prompt went away unanswered: a blocking update still leaves no way past it.
        if (!choice)
            co_return !decision.blocking;
        switch (*choice) {
        case UpdateChoice::ignore:
            m_updateCheck.ignore(decision.offeredVersion);
            co_return true;
        case UpdateChoice::later:
            co_return true;
        case UpdateChoice::updateNow:
            launchOutsideAddress(decision.downloadUrl);
            // A blocking update leaves no way past the dialog.
            if (!decision.blocking)
                co_return false;
        }
    }
}

QCoro::Task<> SplashViewModel::load()
{
    QPointer self(this);
    const bool goOn = co_await offerUpdate();
    if (!self || !goOn)
        co_return;
    co_await m_userProvider.init();
    if (!self)
        co_return;
    // The connection state is read only after init() has finished.
    locator().get<AppRouter>().replace(m_userProvider.isConnected() ? AppRouter::Route::HomeRoute
                                                                    : AppRouter::Route::LoginRoute);
}
