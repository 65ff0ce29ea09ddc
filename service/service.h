#pragma once

#include "auth.h"
#include "store.h"

#include <httplib.h>

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <chrono>
#include <memory>
#include <optional>

class BuildRunner;

struct ServiceOptions {
    int port = 0;
    QString dataFolder;
    double speed = 1.0;
    unsigned seed = 1;
    std::chrono::seconds tokenLifetime{3600};
    bool demo = true;
    QString demoPassword;
    // A local sshd that configuration builds hand out as their machine.
    int sshPort = 0;
    QString sshPassword;
    // The fingerprints of that sshd's host keys, when known.
    QStringList sshHostKeys;
    // Tests read what a build start sent from `last-build-upload.json` in the data folder.
    bool recordUploads = false;
    // Every log stream sends this many generated lines and ends (benchmarks).
    qint64 logLines = 0;
};

// The state shared by every route: options, data, tokens and the build simulation.
struct Service {
    explicit Service(ServiceOptions options);
    ~Service();

    // The signed-in username, from a token ("JWT ...") or a personal API key
    // ("Api-Key ..."); answers 401 and yields none without a valid one.
    std::optional<QString> authenticate(const httplib::Request &request, httplib::Response &response);
    // The signed-in username and the request's JSON object body; answers (401 or
    // 400) and yields none when either is missing.
    struct UserAndBody {
        QString username;
        QJsonObject body;
    };
    std::optional<UserAndBody> authenticateWithBody(const httplib::Request &request, httplib::Response &response);
    // The address clients use to reach this service.
    QString address() const;

    ServiceOptions options;
    Store store;
    TokenSigner signer;
    std::unique_ptr<BuildRunner> runner;
    httplib::Server server;
    int boundPort = 0;
    // The stream of `options.logLines` generated lines, made once.
    QByteArray generatedLog;
};

void registerAccountRoutes(Service &service);
void registerBuildRoutes(Service &service);
void registerAppleRoutes(Service &service);
void registerTeamRoutes(Service &service);
void registerApiKeyRoutes(Service &service);
void registerFeedRoutes(Service &service);
void seedDemoData(Service &service);
