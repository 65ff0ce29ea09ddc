#include "cli/command.h"
#include "cli/console.h"
#include "cli/exit_code.h"
#include "cli/json_records.h"
#include "cli/service_failure.h"
#include "commons/locator.h"
#include "commons/platform/terminal.h"
#include "l10n/l10n.h"
#include "user/token_manager.h"
#include "user/user_service.h"

#include <iostream>
#include <string>

namespace {

std::optional<QString> readEmail(const L10n &l10n)
{
    std::cerr << l10n.cliLoginEmailPrompt().toStdString() << std::flush;
    std::string line;
    if (!std::getline(std::cin, line))
        return std::nullopt;
    return QString::fromStdString(line).trimmed();
}

QCoro::Task<int> login(CommandContext &)
{
    const L10n &l10n = locator().get<L10n>();
    // Nobody could type the password: CI signs in through the environment.
    if (!Terminal::isTerminal(Terminal::Stream::input)) {
        Console::error(l10n.cliLoginNeedsTerminal());
        co_return ExitCode::notSignedIn;
    }
    const std::optional<QString> email = readEmail(l10n);
    if (!email)
        co_return ExitCode::interrupted;
    std::cerr << l10n.cliLoginPasswordPrompt().toStdString() << std::flush;
    const std::optional<QString> password = Terminal::readHiddenLine();
    if (!password)
        co_return ExitCode::interrupted;
    const auto response = co_await UserService::login(*email, *password);
    if (response.error) {
        // A wrong e-mail or password is the service's 400, with its own words.
        const int code = reportFailure(response);
        co_return response.statusCode == 400 ? ExitCode::notSignedIn : code;
    }
    const bool stored = co_await TokenManager::writeToken(*response.data);
    if (!stored) {
        Console::error(l10n.cliNoKeyring());
        co_return ExitCode::notSignedIn;
    }
    Console::error(l10n.cliSignedIn(*email));
    co_return ExitCode::success;
}

QCoro::Task<int> logout(CommandContext &)
{
    const bool removed = co_await TokenManager::clearToken();
    const L10n &l10n = locator().get<L10n>();
    if (!removed) {
        Console::error(l10n.cliNoKeyring());
        co_return ExitCode::local;
    }
    Console::error(l10n.cliSignedOut());
    co_return ExitCode::success;
}

QCoro::Task<int> whoami(CommandContext &context)
{
    const auto response = co_await UserService::getCurrentUser();
    if (response.error)
        co_return reportFailure(response);
    if (context.json)
        printJson(response.data->toJson());
    else
        Console::out(response.data->username + QStringLiteral(" <") + response.data->email + u'>');
    co_return ExitCode::success;
}

} // namespace

QList<Command> accountCommands()
{
    const L10n &l10n = locator().get<L10n>();
    return {
        {QStringLiteral("login"), l10n.cliLoginSummary(), false, {}, login},
        {QStringLiteral("logout"), l10n.cliLogoutSummary(), false, {}, logout},
        {QStringLiteral("whoami"), l10n.cliWhoamiSummary(), true, {}, whoami},
    };
}
