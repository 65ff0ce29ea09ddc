#pragma once

#include "builds/archive/project_listing.h"
#include "builds/build_errors.h"
#include "builds/project/project_form.h"
#include "builds/start/start_checks.h"
#include "builds/start/start_progress.h"
#include "builds/start/start_questions.h"
#include "builds/tunnel_information.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <memory>
#include <optional>

class ApplicationsProvider;
class BuildStart;
class ProjectArchive;

// One visit of the build start page: the form's values and messages, the project
// folder and what will be uploaded from it, and the start's progress. The start
// itself is a BuildStart whose questions this page answers with dialogs; if the
// page goes away meanwhile, the start stops and no build is left running.
class BuildsViewModel : public QObject, private StartQuestions {
    Q_OBJECT
public:
    // Shows a failure of the start that belongs to no field.
    using ErrorReporter = std::function<void(const QString &message)>;

    enum class TextField {
        minimalIosVersion,
        appVersion,
        buildNumber,
        flavor,
        tunnelPort,
        tunnelHost,
        tunnelRemotePort
    };

    explicit BuildsViewModel(ApplicationsProvider &applications, QObject *parent = nullptr);
    ~BuildsViewModel() override;

    const StartFormValues &values() const { return m_form->values(); }
    bool loading() const { return m_loading; }
    bool picking() const { return m_form->picking(); }
    // The Application field has text, so its clear button shows.
    bool showsApplicationClear() const { return !values().applicationText().isEmpty(); }
    bool saveSettings() const { return m_saveSettings; }
    const std::optional<BuildErrors> &errors() const { return m_errors; }
    const StartFieldMessages &fieldMessages() const { return m_fieldMessages; }
    // The "You can create one here" line: an application is required and there is none.
    bool offersApplicationCreation() const;

    // The open flags of the two expandable panels, shared with their cards.
    const std::shared_ptr<bool> &advancedSettingsExpanded() const { return m_advancedSettingsExpanded; }
    const std::shared_ptr<bool> &sshTunnelExpanded() const { return m_sshTunnelExpanded; }

    // Where the build machine's connections will be forwarded, for a configuration
    // build whose tunnel settings are usable.
    std::optional<TunnelInformation> tunnelPreview() const;
    // What will be packed from the folder; absent while it is being listed.
    const std::optional<ProjectListing> &uploadContents() const { return m_uploadContents; }
    const StartProgress &progress() const { return m_progress; }

    // Typing in the menu fields.
    void setApplicationText(const QString &text);
    void setBuildTypeText(const QString &text);
    void setFlutterVersionText(const QString &text);
    void setModeText(const QString &text);
    // Choosing from the menus.
    void setSelectedApplication(const Application &application);
    void setSelectedBuildType(const QString &value);
    void setSelectedFlutterVersion(const QString &version);
    void setSelectedMode(const QString &value);
    void clearApplication();
    void setText(TextField field, const QString &text);
    void setDotTarnix(bool save);

    QCoro::Task<> fetchFlutterVersions();
    QCoro::Task<> openFolder(NotAFlutterProjectQuestion onNotAFlutterProject = askToForceNotAFlutterProject);
    QCoro::Task<> openDroppedFolder(QString folder,
                                    NotAFlutterProjectQuestion onNotAFlutterProject = askToForceNotAFlutterProject);
    QCoro::Task<> pickTargetFile();

    // Checks, asks about a reused publication build number, saves the project file
    // when asked, packs, uploads and opens the new build's page. A second call while
    // one runs does nothing.
    QCoro::Task<> startBuild(ErrorReporter onError);
    // Stops the packing or the upload of the running start; no build is started.
    void cancelStart();

signals:
    void changed();
    // The application list was replaced: the menu's entries change.
    void applicationsChanged();
    // The Flutter version list was replaced.
    void flutterVersionsChanged();
    // What will be uploaded was listed anew, or is being listed.
    void uploadContentsChanged();

private:
    void setLoading(bool loading);
    void followApplications();
    void followForm();
    OpenPanels openPanels() const;
    QCoro::Task<> takeFolderFrom(QCoro::Task<> choosing);
    QCoro::Task<> listUploadContents(QString folder);

    QCoro::Task<bool> forceNotAFlutterProject(QString message) override;
    QCoro::Task<bool> reuseBuildNumber(int typed, int published) override;
    QCoro::Task<bool> packOutsideLinks(QList<OutsideLink> links) override;
    void progressed(const StartProgress &progress) override;

    ApplicationsProvider &m_applications;
    ProjectForm *m_form;
    bool m_loading = false;
    bool m_saveSettings = false;
    std::optional<BuildErrors> m_errors;
    StartFieldMessages m_fieldMessages;
    std::shared_ptr<bool> m_advancedSettingsExpanded = std::make_shared<bool>(false);
    std::shared_ptr<bool> m_sshTunnelExpanded = std::make_shared<bool>(false);
    std::optional<QString> m_listedFolder;
    std::unique_ptr<ProjectArchive> m_contentsListing; // while the folder is listed
    std::optional<ProjectListing> m_uploadContents;
    StartProgress m_progress;
    // Last, so that it goes first: a start still running finds this page whole.
    std::unique_ptr<BuildStart> m_start;
};
