#pragma once

#include "builds/build_states.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

struct GitOutcome;
class QWidget;

// How far a download into the project folder has come; `total` is -1 while the
// service has not said the size.
struct DownloadProgress {
    qint64 received = 0;
    qint64 total = -1;
};

// The results of a finished build that its detail page offers: the IPA address of
// an ad hoc build, and the code archive and patch of a configuration build with
// the application of that patch. The states live as long as the page.
class BuildResults : public QObject {
    Q_OBJECT
public:
    // Draws a long text of a dialog.
    using TextView = std::function<QWidget *(const QString &text)>;

    explicit BuildResults(QObject *parent = nullptr);
    ~BuildResults() override;

    const std::optional<QString> &ipaAddress() const { return m_ipaAddress; }
    CodeDownloadStatus codeDownloadStatus() const { return m_codeDownloadStatus; }
    PatchStatus patchStatus() const { return m_patchStatus; }
    const std::optional<QString> &patchFilePath() const { return m_patchFilePath; }
    DownloadProgress codeProgress() const { return m_codeProgress; }
    DownloadProgress patchProgress() const { return m_patchProgress; }

    // Asks the service for the IPA address of the build `key`; a failure changes nothing.
    QCoro::Task<> fetchIPA(QString key);
    // The folder results go into: the project folder when there is one, else the
    // folder the user chose earlier on this page, else one the user picks now
    // (none when they cancel).
    QCoro::Task<std::optional<QString>> destinationFolder(std::optional<QString> projectFolder);
    // Writes the build's result archive to `folder`/source.zip; ignored unless nothing was downloaded yet.
    QCoro::Task<> downloadCode(QString key, QString folder);
    // Writes the build's patch to `folder`/tarnix.patch; ignored unless the patch status is `nothing`.
    QCoro::Task<> downloadPatch(QString key, QString folder);
    // Checks the downloaded patch against the folder it was written to, shows its
    // summary for confirmation and applies it with git there; ignored unless the
    // patch status is `downloaded`. A patch that would leave a link leading out
    // of the folder is refused. `textView`, when given, draws the text of the
    // dialogs, which may list many files.
    QCoro::Task<> applyPatch(TextView textView = {});

signals:
    void changed();

private:
    QCoro::Task<> refuse(GitOutcome git, TextView textView);
    QCoro::Task<> showRefusal(QString reason, TextView textView);
    void setCodeDownloadStatus(CodeDownloadStatus status);
    void setPatchStatus(PatchStatus status);
    void setProgress(DownloadProgress &progress, DownloadProgress value);

    std::optional<QString> m_ipaAddress;
    CodeDownloadStatus m_codeDownloadStatus = CodeDownloadStatus::nothing;
    PatchStatus m_patchStatus = PatchStatus::nothing;
    std::optional<QString> m_patchFilePath;
    std::optional<QString> m_chosenFolder;
    DownloadProgress m_codeProgress;
    DownloadProgress m_patchProgress;
};
