/*
 * Signs the demo user in to the service, collects what a build is started from and starts builds,
 * blocking on each coroutine with QCoro::waitFor so that tests can call it as plain functions.
 * signIn has to succeed before the other members are of use: it fills the token, the application
 * key, the archive and the two holders.
 */
#include "demo_build_session.h"

#include "builds/build_provider.h"
#include "builds/build_services.h"
#include "commons/http/api_request.h"
#include "commons/locator.h"
#include "project_changes.h"
#include "user/token_manager.h"
#include "user/user_provider.h"

#include <QJsonArray>
#include <QJsonObject>

#include <qcoro/qcorotask.h>

// Defaulted here and not in the header, which only declares the holders' classes: unique_ptr needs
// the complete types to delete them.
DemoBuildSession::DemoBuildSession() = default;
DemoBuildSession::~DemoBuildSession() = default;

bool DemoBuildSession::signIn()
{
    const auto token = QCoro::waitFor(TokenManager::generateNewToken("demo@tarnix.local", "tarnix-demo"));
    if (token.error)
        return false;
    m_token = token.data->token;
    useToken();
    const auto applications = QCoro::waitFor(APIRequest::get("api/v1/applications/"));
    if (applications.error)
        return false;
    m_application = applications.data->toArray().first().toObject().value("key").toString();
    m_archive = m_project.filePath(".app.zip");
    if (!writeZip(m_archive, {{"pubspec.yaml", "name: app\nversion: 1.0.0+1\n"}}))
        return false;
    m_users = std::make_unique<UserProvider>();
    m_users->setConnectedUser(User{"demo", "demo@tarnix.local", "Pro"});
    // Made from *m_users, hence after it; the member order also destroys it first.
    m_builds = std::make_unique<BuildProvider>(*m_users);
    return !QCoro::waitFor(m_builds->fetchBuilds()).error;
}

void DemoBuildSession::useToken() const
{
    locator().registerSingleton(std::make_shared<TokenModel>(TokenModel{m_token}));
}

Build DemoBuildSession::startBuild(const QString &type, const QString &mode) const
{
    BuildStartRequest request{.buildType = type, .flutterVersion = "3.24.5", .mode = mode, .archivePath = m_archive};
    // A configuration build is requested without an application; other types carry the key found
    // by signIn.
    if (type != u"configuration")
        request.application = m_application;
    Build build = *QCoro::waitFor(BuildServices::buildStart(request)).data;
    build.projectFolder = m_project.path();
    build.statusCode = "in_progress";
    return build;
}
