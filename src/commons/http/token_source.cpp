#include "commons/http/token_source.h"

#include "commons/locator.h"

std::optional<QString> currentAccessToken()
{
    return locator().isRegistered<TokenSource>() ? locator().get<TokenSource>().currentToken() : std::nullopt;
}
