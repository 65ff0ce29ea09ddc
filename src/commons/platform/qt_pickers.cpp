#include "commons/platform/qt_pickers.h"

#include <QClipboard>
#include <QCoroSignal>
#include <QFileDialog>
#include <QGuiApplication>

QCoro::Task<std::optional<QString>> QtFilePicker::ask(QFileDialog *dialog)
{
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->open();
    // The dialog reports once, chosen or not.
    const auto result = co_await qCoro(dialog, &QFileDialog::finished);
    if (result != QDialog::Accepted || dialog->selectedFiles().isEmpty())
        co_return std::nullopt;
    co_return dialog->selectedFiles().first();
}

QCoro::Task<std::optional<QString>> QtFilePicker::pickFolder(QString title)
{
    auto *dialog = new QFileDialog(m_window, title);
    dialog->setFileMode(QFileDialog::Directory);
    dialog->setOption(QFileDialog::ShowDirsOnly);
    return ask(dialog);
}

QCoro::Task<std::optional<QString>> QtFilePicker::pickFile(QString title, QString startFolder, QStringList filters)
{
    auto *dialog = new QFileDialog(m_window, title, startFolder);
    dialog->setFileMode(QFileDialog::ExistingFile);
    if (!filters.isEmpty())
        dialog->setNameFilters(filters);
    return ask(dialog);
}

void QtClipboard::setText(const QString &text)
{
    QGuiApplication::clipboard()->setText(text);
}
