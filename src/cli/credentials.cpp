#include "cli/credentials.h"

#include "cli/console.h"
#include "cli/exit_code.h"
#include "cli/service_failure.h"
#include "commons/locator.h"
#include "l10n/l10n.h"
#include "user/token_manager.h"

FixedTokenSource::FixedTokenSource(QByteArray scheme, QString token)
    : m_scheme(std::move(scheme))
    , m_token(std::move(token))
{
}

QCoro::Task<int> useCredential()
{
    const QString apiKey = qEnvironmentVariable("TARNIX_API_KEY").trimmed();
    const QString token = qEnvironmentVariable("TARNIX_TOKEN").trimmed();
    if (!apiKey.isEmpty() || !token.isEmpty()) {
        locator().registerSingleton<TokenSource>(!apiKey.isEmpty()
                                                     ? std::make_shared<FixedTokenSource>("Api-Key", apiKey)
                                                     : std::make_shared<FixedTokenSource>("JWT", token));
        co_return ExitCode::success;
    }
    const std::optional<TokenModel> stored = co_await TokenManager::readToken();
    if (!stored) {
        Console::error(locator().get<L10n>().cliNotSignedIn());
        co_return ExitCode::notSignedIn;
    }
    locator().registerSingleton(std::make_shared<TokenModel>(*stored));
    // A refused refresh has signed the user out, as in the window; the service
    // answers 400 to a token it no longer takes.
    const auto refreshed = co_await TokenManager::refreshToken(*stored);
    if (refreshed.error && refreshed.statusCode == 400) {
        Console::error(locator().get<L10n>().cliCredentialRefused());
        co_return ExitCode::notSignedIn;
    }
    if (refreshed.error)
        co_return reportFailure(refreshed);
    co_await TokenManager::writeToken(*refreshed.data);
    co_return ExitCode::success;
}
