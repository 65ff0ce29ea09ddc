#pragma once

#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

// The system's folder and file choosers; registered in the locator. None when
// the user cancels.
class FilePicker {
public:
    virtual ~FilePicker() = default;
    virtual QCoro::Task<std::optional<QString>> pickFolder(QString title) = 0;
    // `filters` as in "Private keys (*.p8)".
    virtual QCoro::Task<std::optional<QString>> pickFile(QString title, QString startFolder, QStringList filters) = 0;
    // Where to write a new file, starting from `suggestedPath`; the chooser asks
    // before an existing file is replaced.
    virtual QCoro::Task<std::optional<QString>> pickSaveFile(QString title, QString suggestedPath,
                                                             QStringList filters) = 0;
};

// The system clipboard; registered in the locator.
class Clipboard {
public:
    virtual ~Clipboard() = default;
    virtual void setText(const QString &text) = 0;
};
