#pragma once

#include "auth.h"
#include "signed_address.h"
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
    // Repeatable record keys, for tests on a fresh data folder; random keys without it.
    std::optional<unsigned> seed;
    std::chrono::seconds tokenLifetime{3600};
    // Lifetime of signed download addresses (IPA links).
    std::chrono::seconds linkLifetime{3600};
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

    // Who an Authorization header names: a token ("JWT ...") or a personal API key
    // ("Api-Key ..."). Without a caller, `refusal` says why.
    struct Identity {
        std::optional<QString> username;
        bool byApiKey = false;
        QString refusal;
    };
    Identity identify(const QString &authorization);
    // The signed-in username; answers 401 and yields none without a valid credential.
    std::optional<QString> authenticate(const httplib::Request &request, httplib::Response &response);
    // As authenticate, for what only a signed-in session may do: an API key gets 403,
    // so that a leaked key cannot mint keys that outlive its deletion.
    std::optional<QString> authenticateSession(const httplib::Request &request, httplib::Response &response);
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
    QByteArray secret;
    TokenSigner signer;
    AddressSigner addresses;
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
