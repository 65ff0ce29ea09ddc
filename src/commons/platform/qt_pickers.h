/*
 * Declares the file picker and clipboard built on Qt, with the window held weakly by the picker.
 */
#pragma once

#include "commons/platform/pickers.h"

#include <QPointer>
#include <QWidget>

// The toolkit's file dialogs over a window.
class QtFilePicker : public FilePicker {
public:
    explicit QtFilePicker(QWidget *window)
        : m_window(window)
    {
    }
    QCoro::Task<std::optional<QString>> pickFolder(QString title) override;
    QCoro::Task<std::optional<QString>> pickFile(QString title, QString startFolder, QStringList filters) override;
    QCoro::Task<std::optional<QString>> pickSaveFile(QString title, QString suggestedPath,
                                                     QStringList filters) override;

private:
    // Takes a dialog that is set up but not yet open, and makes it delete itself on closing.
    QCoro::Task<std::optional<QString>> ask(class QFileDialog *dialog);

    // Becomes null when the window is destroyed; a dialog made after that has no parent.
    QPointer<QWidget> m_window;
};

class QtClipboard : public Clipboard {
public:
    void setText(const QString &text) override;
};
