#pragma once

#include "builds/archive/archive_result.h"
#include "builds/build.h"
#include "builds/build_errors.h"
#include "builds/project/start_form_values.h"
#include "builds/start/start_checks.h"
#include "builds/start/start_progress.h"
#include "builds/start/transfer_rate.h"
#include "builds/tunnel_information.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <memory>
#include <optional>

class ProjectArchive;
class StartQuestions;
class UploadMonitor;

// How a build start ended.
struct StartOutcome {
    enum class Kind {
        started, // `build` runs on the service
        invalid, // a check failed: `fieldMessages` and `errors` say which
        declined, // a question was answered no
        cancelled, // packing or uploading was stopped, or a question about packing was answered no
        lookupFailed, // the publication check could not ask the service; `message` says so
        localFailure, // the project file could not be written or the project packed; `message` says why
        refused, // the service refused the start: `errors`
    };

    Kind kind = Kind::cancelled;
    StartFieldMessages fieldMessages = {};
    std::optional<BuildErrors> errors = {};
    QString message = {};
    std::optional<Build> build = {};
    std::optional<TunnelInformation> tunnel = {};
};

struct StartOptions {
    // Write the values into the project's .tarnix before packing.
    bool saveSettings = false;
    // The panels whose fields are checked (the command line checks them all).
    OpenPanels openPanels = {true, true};
};

// A build start from a project's values: the checks, the publication build number,
// the project file, packing, the upload and the build it started. It works on the
// values given when it begins. Once this object is gone, a start still running
// stops, its archive is deleted and no build is left running.
class BuildStart : public QObject {
    Q_OBJECT
public:
    explicit BuildStart(StartQuestions &questions, QObject *parent = nullptr);
    ~BuildStart() override;

    QCoro::Task<StartOutcome> run(StartFormValues start, StartOptions options);
    // Stops the packing or the upload of the running start; no build is started.
    void cancel();

private:
    QCoro::Task<bool> buildNumberAccepted(const StartFormValues &start, StartOutcome &outcome);
    QCoro::Task<ArchiveResult> packFolder(QString folder);
    // Lists the folder, asks about links that leave it, and packs what was listed.
    QCoro::Task<ArchiveResult> listAndPack();
    QCoro::Task<StartOutcome> upload(StartFormValues start);
    void setProgress(const StartProgress &progress);
    void showUploadProgress(qint64 bytesSent, qint64 bytesTotal);

    StartQuestions &m_questions;
    StartProgress m_progress;
    std::unique_ptr<ProjectArchive> m_archive; // while packing
    QPointer<UploadMonitor> m_upload; // while uploading
    TransferRate m_uploadRate;
    QElapsedTimer m_uploadClock;
};
