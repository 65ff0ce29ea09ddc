#include "cli/terminal_platform.h"

#include "cli/console.h"
#include "commons/locator.h"
#include "commons/platform/secret_store.h"
#include "commons/platform/keychain_secret_store.h"
#include "l10n/l10n.h"

#include <iostream>
#include <string>

namespace {

// The answer typed on the terminal: yes only for y or yes.
bool readYes()
{
    std::string line;
    if (!std::getline(std::cin, line))
        return false;
    const QString answer = QString::fromStdString(line).trimmed().toLower();
    return answer == u"y" || answer == u"yes";
}

} // namespace

void TerminalToastPresenter::show(const Toast &toast)
{
    if (toast.title.isEmpty() || toast.message.isEmpty())
        Console::error(toast.title + toast.message);
    else
        Console::error(toast.title + QStringLiteral(": ") + toast.message);
}

TerminalDialogPresenter::TerminalDialogPresenter(Answering answering)
    : m_answering(answering)
{
}

QCoro::Task<std::optional<bool>> TerminalDialogPresenter::confirm(ConfirmationRequest request)
{
    if (request.noSelection) {
        // An information box: shown, nothing to answer.
        Console::error(request.title + u'\n' + request.content);
        co_return true;
    }
    bool yes = m_answering.yes;
    if (!yes && !m_answering.interactive) {
        m_unanswered = request.title;
        co_return std::nullopt;
    }
    if (!yes) {
        Console::error(request.title + u'\n' + request.content);
        std::cerr << locator().get<L10n>().cliQuestionPrompt(request.confirmText).toStdString() << std::flush;
        yes = readYes();
    }
    if (yes && request.onConfirmPressed)
        co_return co_await request.onConfirmPressed();
    co_return yes;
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
    auto dialogs = std::make_shared<TerminalDialogPresenter>(answering);
    locator().registerSingleton<SecretStore>(std::make_shared<KeychainSecretStore>());
    locator().registerSingleton<ToastPresenter>(std::make_shared<TerminalToastPresenter>());
    locator().registerSingleton<DialogPresenter>(dialogs);
    locator().registerSingleton<FilePicker>(std::make_shared<NoFilePicker>());
    return *dialogs;
}
