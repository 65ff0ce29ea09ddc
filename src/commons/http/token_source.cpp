/*
 * Asks the locator for the token source on each call, so nothing is cached here.
 */
#include "commons/http/token_source.h"

#include "commons/locator.h"

std::optional<QString> currentAccessToken()
{
    return locator().isRegistered<TokenSource>() ? locator().get<TokenSource>().currentToken() : std::nullopt;
}

std::optional<QByteArray> currentAuthorization()
{
    const std::optional<QString> token = currentAccessToken();
    if (!token)
        return std::nullopt;
    // A token implies a registered source, so get() finds one; token "abc" under the default
    // scheme gives "JWT abc".
    return locator().get<TokenSource>().scheme() + ' ' + token->toUtf8();
}
