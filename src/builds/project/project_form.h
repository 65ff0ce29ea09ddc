#pragma once

#include "builds/project/start_form_values.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

// Asked when the chosen folder has no pubspec.yaml; true goes on anyway.
using NotAFlutterProjectQuestion = std::function<QCoro::Task<bool>(QString message)>;

// The confirmation dialog's form of that question: "Error", the message, "Cancel" and "Force".
QCoro::Task<bool> askToForceNotAFlutterProject(QString message);

// The start form's project values and what fills them from a project folder:
// the folder and target pickers, the project file and pubspec.yaml, the local
// Flutter version. The start form's view model owns one and redraws on `changed()`.
class ProjectForm : public QObject {
    Q_OBJECT
public:
    explicit ProjectForm(QObject *parent = nullptr);

    // The view model edits the values directly and then notifies for itself.
    StartFormValues &values() { return m_values; }
    const StartFormValues &values() const { return m_values; }
    // A folder or file picker is open (or the chosen folder is still being read).
    bool picking() const { return m_picking; }

    // The Folder field's picker. Failures to read the project's files are shown as error toasts.
    QCoro::Task<> openFolder(NotAFlutterProjectQuestion onNotAFlutterProject = askToForceNotAFlutterProject);
    // A folder dropped on the form, taken as if it had been picked.
    QCoro::Task<> openDroppedFolder(QString folder,
                                    NotAFlutterProjectQuestion onNotAFlutterProject = askToForceNotAFlutterProject);
    // The Target field's picker: a file inside the folder becomes the target.
    QCoro::Task<> pickTargetFile();

    // Each returns a message for the user when the file could not be read or written.
    std::optional<QString> _readTarnixFile(const QString &file);
    std::optional<QString> _writeTarnixFile(const QString &file) const;
    std::optional<QString> _readPubspecFile(const QString &folder);

signals:
    void changed();

private:
    void setPicking(bool picking);
    QCoro::Task<> considerFolder(QString folder, NotAFlutterProjectQuestion onNotAFlutterProject);
    QCoro::Task<> takeFolder(QString folder);
    QCoro::Task<> chooseInstalledFlutterVersion();

    StartFormValues m_values;
    bool m_picking = false;
};
