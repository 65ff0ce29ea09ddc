#pragma once

#include "builds/build.h"

#include <QString>
#include <QTemporaryDir>

#include <memory>

class BuildProvider;
class UserProvider;

// The demo user signed in to the service that TARNIX_API_URL names, with what a build
// page needs: the holders, the demo's first application, and a project archive to start
// builds from.
class DemoBuildSession {
public:
    DemoBuildSession();
    ~DemoBuildSession();

    // False when the service did not let the demo user in.
    bool signIn();
    // Registers the session's token again, for a test that replaced it.
    void useToken() const;
    // A build just started, as the start form hands it over to its page.
    Build startBuild(const QString &type, const QString &mode = QStringLiteral("release")) const;

    UserProvider &users() const { return *m_users; }
    BuildProvider &builds() const { return *m_builds; }
    const QString &token() const { return m_token; }
    const QString &application() const { return m_application; }
    QString projectFolder() const { return m_project.path(); }

private:
    QTemporaryDir m_project;
    QString m_archive;
    QString m_token;
    QString m_application;
    std::unique_ptr<UserProvider> m_users;
    std::unique_ptr<BuildProvider> m_builds;
};
