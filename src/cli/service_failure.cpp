/*
 * Turns a failed request into one message on standard error and an exit code, trying a refused
 * credential first, then a missing answer, then the service's own error.
 */
#include "cli/service_failure.h"

#include "cli/console.h"
#include "cli/credentials.h"
#include "cli/exit_code.h"
#include "commons/locator.h"
#include "commons/settings.h"
#include "l10n/l10n.h"

int reportServiceFailure(int statusCode, const QString &detail, const QMap<QString, QString> &errors, bool answered)
{
    const L10n &l10n = locator().get<L10n>();
    if (statusCode == 401) {
        noteCredentialRefused();
        Console::error(l10n.cliCredentialRefused());
        return ExitCode::notSignedIn;
    }
    // Without a detail even an unanswered request goes on, and the generic title stands in for it.
    if (!answered && !detail.isEmpty()) {
        Console::error(detail);
        return ExitCode::service;
    }
    QString text = detail.isEmpty() ? l10n.genericErrorTitle() : detail;
    for (auto error = errors.begin(); error != errors.end(); ++error) {
        // A field error that only repeats the detail is left out, so that it is not shown twice.
        if (error.value() != detail)
            text += u'\n' + error.key() + QStringLiteral(": ") + error.value();
    }
    if (statusCode == 0)
        Console::error(l10n.cliServiceUnreachable(settings().api, text));
    else
        Console::error(
            l10n.cliServiceAnswered(settings().api, QString::number(statusCode) + QStringLiteral(": ") + text));
    return ExitCode::service;
}
