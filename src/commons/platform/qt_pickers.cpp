/*
 * Builds a file dialog for each kind of question and passes it to one shared coroutine, which
 * opens it and waits for the chosen path. The dialogs do not block: the caller's task resumes when
 * the answer comes.
 */
#include "commons/platform/qt_pickers.h"

#include "commons/platform/awaited_answer.h"

#include <QClipboard>
#include <QFileDialog>
#include <QGuiApplication>

QCoro::Task<std::optional<QString>> QtFilePicker::ask(QFileDialog *dialog)
{
    // A cancelled dialog closes and is deleted without naming a file: none.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Returns at once, so the wait below is in place before the user can choose.
    dialog->open();
    co_return co_await awaitAnswer(dialog, &QFileDialog::fileSelected);
}

QCoro::Task<std::optional<QString>> QtFilePicker::pickFolder(QString title)
{
    auto *dialog = new QFileDialog(m_window, title);
    dialog->setFileMode(QFileDialog::Directory);
    // Takes effect only in Directory mode, set just above.
    dialog->setOption(QFileDialog::ShowDirsOnly);
    return ask(dialog);
}

QCoro::Task<std::optional<QString>> QtFilePicker::pickFile(QString title, QString startFolder, QStringList filters)
{
    auto *dialog = new QFileDialog(m_window, title, startFolder);
    dialog->setFileMode(QFileDialog::ExistingFile);
    // Without filters the dialog keeps its own default.
    if (!filters.isEmpty())
        dialog->setNameFilters(filters);
    return ask(dialog);
}

QCoro::Task<std::optional<QString>> QtFilePicker::pickSaveFile(QString title, QString suggestedPath,
                                                               QStringList filters)
{
    auto *dialog = new QFileDialog(m_window, title);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    // Accepts a name that does not exist yet, as a new file needs.
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->selectFile(suggestedPath);
    if (!filters.isEmpty())
        dialog->setNameFilters(filters);
    return ask(dialog);
}

void QtClipboard::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}
