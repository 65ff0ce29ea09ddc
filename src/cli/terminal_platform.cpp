/*
 * Lets shared code that raises dialogs, toasts and file pickers run on a terminal.
 * registerTerminalPlatform() puts the implementations into the locator. confirm() settles a
 * question by option, by asking, or not at all, and records why it got no yes. stopped() turns
 * that record into a message and an exit code, so it is of use only after the question.
 */
#include "cli/terminal_platform.h"

#include "cli/console.h"
#include "cli/exit_code.h"
#include "cli/safe_text.h"
#include "commons/locator.h"
#include "commons/platform/keychain_secret_store.h"
#include "commons/platform/secret_store.h"
#include "l10n/l10n.h"

namespace {

const QString yesOptionName = QStringLiteral("--yes");

// The question as the terminal shows it: its title, then its text.
QString questionText(const ConfirmationRequest &request)
{
    return request.content.isEmpty() ? request.title : request.title + u'\n' + request.content;
}

} // namespace

Terminal::TypedLine promptLine(const QString &prompt, Terminal::Echo echo)
{
    // The prompt is written raw, without a line end, so it is escaped here first.
    Console::errorRaw(safeText(prompt).toUtf8());
    return Terminal::readLine(echo);
}

void TerminalToastPresenter::show(const Toast &toast)
{
    // With one part empty the sum is just the other part, without a stray colon.
    if (toast.title.isEmpty() || toast.message.isEmpty())
        Console::error(toast.title + toast.message);
    else
        Console::error(toast.title + QStringLiteral(": ") + toast.message);
}

TerminalDialogPresenter::TerminalDialogPresenter(Answering answering)
    : m_answering(std::move(answering))
    , m_option(yesOptionName)
{
}

QCoro::Task<std::optional<bool>> TerminalDialogPresenter::confirm(ConfirmationRequest request)
{
    // Puts --yes back before any return, so an expected option answers one question and cannot
    // approve the next.
    const QString option = std::exchange(m_option, yesOptionName);
    if (request.noSelection) {
        // An information box: shown, nothing to answer.
        Console::error(questionText(request));
        co_return true;
    }
    bool yes = m_answering.yes || m_answering.allowed.contains(option);
    if (!yes && !m_answering.interactive) {
        // The question is not shown yet; stopped() prints it together with the option that would
        // answer it.
        m_unanswered = Unanswered{questionText(request), option};
        co_return std::nullopt;
    }
    if (!yes) {
        Console::error(questionText(request));
        const Terminal::TypedLine answer = promptLine(locator().get<L10n>().cliQuestionPrompt(request.confirmText));
        if (answer.end == Terminal::TypedLine::End::interrupted) {
            m_interrupted = true;
            co_return std::nullopt;
        }
        const QString typed = answer.text.trimmed().toLower();
        // Anything else, an empty line included, is a no.
        yes = typed == u"y" || typed == u"yes";
        // Each typed answer overwrites this, so a later yes clears an earlier no. The interrupted
        // and unanswered records stay.
        m_declined = !yes;
    }
    // The callback's result replaces the yes, and stopped() knows nothing of it.
    if (yes && request.onConfirmPressed)
        co_return co_await request.onConfirmPressed();
    co_return yes;
}

std::optional<int> TerminalDialogPresenter::stopped() const
{
    const L10n &l10n = locator().get<L10n>();
    if (m_interrupted) {
        Console::error(l10n.cliCancelled());
        return ExitCode::interrupted;
    }
    if (m_unanswered) {
        Console::error(m_unanswered->text);
        Console::error(l10n.cliQuestionNeedsOption(m_unanswered->option));
        return ExitCode::usage;
    }
    if (m_declined) {
        Console::error(l10n.cliDeclined());
        return ExitCode::declined;
    }
    return std::nullopt;
}

QCoro::Task<std::optional<QString>> NoFilePicker::pickFolder(QString)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> NoFilePicker::pickFile(QString, QString, QStringList)
{
    co_return std::nullopt;
}

QCoro::Task<std::optional<QString>> NoFilePicker::pickSaveFile(QString, QString, QStringList)
{
    co_return std::nullopt;
}

TerminalDialogPresenter &registerTerminalPlatform(Answering answering)
{
    // Registered under its base type but returned as the derived one, which has expect() and
    // stopped().
    auto dialogs = std::make_shared<TerminalDialogPresenter>(std::move(answering));
    locator().registerSingleton<SecretStore>(std::make_shared<KeychainSecretStore>());
    locator().registerSingleton<ToastPresenter>(std::make_shared<TerminalToastPresenter>());
    locator().registerSingleton<DialogPresenter>(dialogs);
    locator().registerSingleton<FilePicker>(std::make_shared<NoFilePicker>());
    return *dialogs;
}
