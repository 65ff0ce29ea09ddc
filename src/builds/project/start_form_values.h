#pragma once

#include "apple_development/developer_account.h"
#include "builds/build_states.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The start form's values that a project folder fills in and the project file
// keeps. Texts are what the fields show; setting a menu field's text selects the
// entry it names, the way the form reacts to typing, so a selection always
// matches its text.
class StartFormValues {
public:
    std::optional<QString> folder; // the accepted project folder, also the Folder field's text
    std::optional<FlutterVersionSource> flutterVersionSource;
    QString minimalIosVersion;
    QString appVersion;
    QString buildNumber;
    QString target;
    QString flavor;
    QString tunnelPort;
    QString tunnelHost = QStringLiteral("localhost");
    QString tunnelRemotePort;

    // The choices on offer, absent until loaded.
    const std::optional<QList<Application>> &applications() const { return m_applications; }
    void setApplications(std::optional<QList<Application>> applications) { m_applications = std::move(applications); }
    const std::optional<QStringList> &flutterVersions() const { return m_flutterVersions; }
    void setFlutterVersions(std::optional<QStringList> versions) { m_flutterVersions = std::move(versions); }

    const QString &applicationText() const { return m_applicationText; }
    const std::optional<Application> &selectedApplication() const { return m_selectedApplication; }
    void setApplicationText(const QString &text);
    // Selects `application` and shows it; none empties the field.
    void selectApplication(std::optional<Application> application);

    const QString &buildTypeText() const { return m_buildTypeText; }
    const QString &selectedBuildType() const { return m_selectedBuildType; }
    void setBuildTypeText(const QString &text);
    void selectBuildType(const QString &value);

    const QString &flutterVersionText() const { return m_flutterVersionText; }
    const std::optional<QString> &selectedFlutterVersion() const { return m_selectedFlutterVersion; }
    void setFlutterVersionText(const QString &text);
    // Selects `version` and shows it, offered or not; none empties the field.
    void selectFlutterVersion(std::optional<QString> version);

    const QString &modeText() const { return m_modeText; }
    const QString &selectedMode() const { return m_selectedMode; }
    void setModeText(const QString &text);
    void selectMode(const QString &value);

private:
    std::optional<QList<Application>> m_applications;
    std::optional<QStringList> m_flutterVersions;
    QString m_applicationText;
    std::optional<Application> m_selectedApplication;
    QString m_buildTypeText = QStringLiteral("Configuration");
    QString m_selectedBuildType = QStringLiteral("configuration");
    QString m_flutterVersionText;
    std::optional<QString> m_selectedFlutterVersion;
    QString m_modeText = QStringLiteral("Release");
    QString m_selectedMode = QStringLiteral("release");
};

// How the form names an application: "Demo (abc123)".
QString applicationDisplayText(const Application &application);
