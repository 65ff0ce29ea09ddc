#include "cli/command.h"
#include "cli/console.h"
#include "cli/credentials.h"
#include "cli/exit_code.h"
#include "cli/json_records.h"
#include "cli/service_failure.h"
#include "commons/locator.h"
#include "l10n/l10n.h"
#include "user/token_manager.h"
#include "user/user_service.h"

#include <QFile>

namespace {

const QCommandLineOption withTokenOption(QStringLiteral("with-token"));
// A token or an API key is short: more on standard input is a mistake.
constexpr qint64 credentialLimit = 16 * 1024;

// An answer that may not be left blank, asked again until it is given; none when
// the input ends or Ctrl-C cancels (`interrupted` says which).
std::optional<QString> askUntilGiven(const QString &prompt, Terminal::Echo echo, bool &interrupted)
{
    for (;;) {
        const Terminal::TypedLine answer = promptLine(prompt, echo);
        interrupted = answer.end == Terminal::TypedLine::End::interrupted;
        if (answer.end != Terminal::TypedLine::End::typed)
            return std::nullopt;
        const QString text = echo == Terminal::Echo::hidden ? answer.text : answer.text.trimmed();
        if (!text.isEmpty())
            return text;
    }
}

// JWTs have three dot-separated parts; anything else is taken for an API key.
bool isAccessToken(const QString &credential)
{
    return credential.count(u'.') == 2;
}

// `login --with-token`: the token or API key on standard input, checked with the
// service before it is kept.
QCoro::Task<int> loginWithToken()
{
    const L10n &l10n = locator().get<L10n>();
    QFile input;
    if (!input.open(stdin, QIODevice::ReadOnly)) {
        Console::error(l10n.cliNoCredentialOnInput());
        co_return ExitCode::usage;
    }
    const QByteArray read = input.read(credentialLimit + 1);
    if (read.size() > credentialLimit) {
        Console::error(l10n.cliCredentialTooLong(QString::number(credentialLimit)));
        co_return ExitCode::usage;
    }
    const QString credential = QString::fromUtf8(read).trimmed();
    if (credential.isEmpty()) {
        Console::error(l10n.cliNoCredentialOnInput());
        co_return ExitCode::usage;
    }
    const bool apiKey = !isAccessToken(credential);
    locator().registerSingleton<TokenSource>(
        std::make_shared<FixedTokenSource>(apiKey ? "Api-Key" : "JWT", credential));
    const auto user = co_await UserService::getCurrentUser();
    if (user.error)
        co_return reportFailure(user);
    if (!co_await storeCredential(credential, apiKey)) {
        Console::error(l10n.cliNoKeyring());
        co_return ExitCode::notSignedIn;
    }
    Console::error(l10n.cliSignedIn(user.data->email));
    co_return ExitCode::success;
}

QCoro::Task<int> login(CommandContext &context)
{
    const L10n &l10n = locator().get<L10n>();
    // Said before anything is asked: a sign-in without a keyring would be lost.
    if (!co_await keyringAvailable()) {
        Console::error(l10n.cliNoKeyring());
        co_return ExitCode::notSignedIn;
    }
    if (context.parser.isSet(withTokenOption))
        co_return co_await loginWithToken();
    // Nobody could type the password: CI signs in through the environment.
    if (!context.answering.interactive) {
        Console::error(l10n.cliLoginNeedsTerminal());
        co_return ExitCode::notSignedIn;
    }
    bool interrupted = false;
    const std::optional<QString> email = askUntilGiven(l10n.cliLoginEmailPrompt(), Terminal::Echo::shown, interrupted);
    const std::optional<QString> password =
        email ? askUntilGiven(l10n.cliLoginPasswordPrompt(), Terminal::Echo::hidden, interrupted) : std::nullopt;
    if (!password) {
        Console::error(l10n.cliCancelled());
        co_return interrupted ? ExitCode::interrupted : ExitCode::notSignedIn;
    }
    const auto response = co_await TokenManager::generateNewToken(*email, *password);
    if (response.error) {
        // A wrong e-mail or password is the service's 400, with its own words.
        const int code = reportFailure(response);
        co_return response.statusCode == 400 ? ExitCode::notSignedIn : code;
    }
    if (!co_await storeCredential(response.data->token, false)) {
        Console::error(l10n.cliNoKeyring());
        co_return ExitCode::notSignedIn;
    }
    Console::error(l10n.cliSignedIn(*email));
    co_return ExitCode::success;
}

QCoro::Task<int> logout(CommandContext &)
{
    const bool removed = co_await forgetCredentials();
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
        {.name = QStringLiteral("login"),
         .summary = l10n.cliLoginSummary(),
         .authenticated = false,
         .json = false,
         .declare =
             [](CommandSyntax &syntax) {
                 syntax.addOption(withTokenOption, locator().get<L10n>().cliWithTokenOptionHelp());
             },
         .run = login},
        {.name = QStringLiteral("logout"),
         .summary = l10n.cliLogoutSummary(),
         .authenticated = false,
         .json = false,
         .run = logout},
        {.name = QStringLiteral("whoami"), .summary = l10n.cliWhoamiSummary(), .run = whoami},
    };
}
