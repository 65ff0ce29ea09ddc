#include "cli/credentials.h"

#include "commons/locator.h"
#include "user/token_manager.h"

FixedTokenSource::FixedTokenSource(QByteArray scheme, QString token)
    : m_scheme(std::move(scheme))
    , m_token(std::move(token))
{
}

QCoro::Task<bool> useCredential()
{
    const QString apiKey = qEnvironmentVariable("TARNIX_API_KEY").trimmed();
    const QString token = qEnvironmentVariable("TARNIX_TOKEN").trimmed();
    if (!apiKey.isEmpty() || !token.isEmpty()) {
        locator().registerSingleton<TokenSource>(!apiKey.isEmpty()
                                                     ? std::make_shared<FixedTokenSource>("Api-Key", apiKey)
                                                     : std::make_shared<FixedTokenSource>("JWT", token));
        co_return true;
    }
    const std::optional<TokenModel> stored = co_await TokenManager::readToken();
    if (!stored)
        co_return false;
    locator().registerSingleton(std::make_shared<TokenModel>(*stored));
    co_return true;
}
