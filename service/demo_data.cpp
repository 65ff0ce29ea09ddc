// The demo account and its data, so that a first run has something to show.

#include "build_timeline.h"
#include "project_changes.h"
#include "service.h"

#include <QDateTime>
#include <QDir>
#include <QJsonArray>

namespace {

// Path and content of each file in a demo build's source archive. Because pubspec.yaml is among
// them, makeProjectChanges appends to it and does not fall back to creating
// ios/Flutter/Tarnix.xcconfig.
const QList<QPair<QString, QByteArray>> demoProject{
    {"pubspec.yaml", "name: demo_app\ndescription: A Tarnix demo project.\nversion: 1.2.0+12\n\n"
                     "environment:\n  sdk: '>=3.0.0 <4.0.0'\n\ndependencies:\n  flutter:\n    sdk: flutter\n"},
    {"lib/main.dart", "import 'package:flutter/material.dart';\n\nvoid main() => runApp(const MaterialApp(\n"
                      "      home: Scaffold(body: Center(child: Text('Hello from Tarnix'))),\n    ));\n"},
    {"ios/Runner/Info.plist", "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\">\n<dict>\n"
                              "  <key>CFBundleName</key>\n  <string>demo_app</string>\n</dict>\n</plist>\n"},
    {".tarnix", "BUILD_TYPE=ad-hoc\nMODE=release\n"},
};

QJsonObject user(const QString &username, const QString &type, const QString &password)
{
    return {{"username", username},
            {"email", username + QStringLiteral("@tarnix.local")},
            {"type", type},
            {"password", Passwords::hash(password)}};
}

// Adds a finished build; its key is taken before the next one is drawn.
void addFinishedBuild(Service &service, const QString &creator, const QString &type, const QString &application,
                      const QString &status, int daysAgo, int buildNumber)
{
    const QString key = service.store.newKey();
    // Must come before makeProjectChanges below, which unpacks this same archive.
    writeZip(service.store.sourcePath(key), demoProject);
    // Times are relative to now: daysAgo 3 gives a build that finished three days ago in UTC and
    // started 600 seconds before that.
    const QDateTime finished = QDateTime::currentDateTimeUtc().addDays(-daysAgo);
    // An empty application key, as the configuration build passes, finds no record and so no name.
    // That build is called "Configuration", where others become, for example, "Demo App 1.2.0".
    const QString appName = service.store.applications.value(application).value(u"name").toString();
    QJsonObject build{
        {"key", key},
        {"name", appName.isEmpty() ? QStringLiteral("Configuration") : appName + QStringLiteral(" 1.2.0")},
        {"build_type", type},
        {"application", application},
        {"creator", creator},
        {"flutter_version", "3.24.5"},
        {"min_sdk", "12.0"},
        {"app_version", "1.2.0"},
        {"build_number", buildNumber},
        {"mode", type == u"configuration" ? "debug" : "release"},
        {"target", "lib/main.dart"},
        {"status_code", status},
        {"substatus_code", "done"},
        {"start_time", finished.addSecs(-600).toString(Qt::ISODate)},
        {"finish_time", finished.toString(Qt::ISODate)},
        {"log", QJsonArray{"Build created.", "Machine reserved.", "Running flutter pub get...", "Got dependencies!",
                           "Build " + statusLabel(status).toLower() + "."}}};
    if (status == u"failed")
        build.insert("error_message", "Xcode build failed: no provisioning profile matches the bundle ID.");
    // The returned flag is stored as it is, so a failure, for example because git is not
    // installed, is recorded as false and seeding goes on.
    if (type == u"configuration" && status == u"stopped")
        build.insert("has_changes", makeProjectChanges(service.store.sourcePath(key), service.store.resultFolder(key)));
    service.store.add(service.store.builds, key, build);
}

} // namespace

// Fills the store in order of reference: the account first, because the applications hold its key,
// then the applications, whose keys the team and the builds hold. main.cpp calls this only when
// the demo is wanted and store.loaded() is false.
void seedDemoData(Service &service)
{
    Store &store = service.store;
    // Held until the function returns, so addFinishedBuild runs under it and takes no lock itself.
    const auto lock = store.lock();
    store.users.insert("demo", user("demo", "Pro", service.options.demoPassword));
    // Nobody can sign in as the second demo user unless its password is given.
    QString memberPassword = qEnvironmentVariable("TARNIX_DEMO_MEMBER_PASSWORD");
    // A variable set to empty text counts as not given. The 18 random bytes become 24 Base64
    // characters, of which only the hash enters the store.
    if (memberPassword.isEmpty())
        memberPassword = QString::fromLatin1(Store::randomBytes(18).toBase64());
    store.users.insert("alex", user("alex", "Free", memberPassword));

    const QString account = store.newKey();
    store.add(store.accounts, account,
              {{"key", account},
               {"name", "Demo Studio"},
               {"apple_id", "A1B2C3D4E5"},
               {"api_key_id", "K9L8M7N6P5"},
               {"api_issuer_id", "57246542-96fe-1a63-e053-0824d011072a"},
               {"manager", "demo"}});
    QStringList applications;
    // The order matters to the code below: index 0 is Demo App and index 1 is Weather.
    for (const auto &[name, bundleId] :
         {std::pair{"Demo App", "io.tarnix.demo"}, std::pair{"Weather", "io.tarnix.weather"}}) {
        const QString key = store.newKey();
        store.add(store.applications, key,
                  {{"key", key}, {"name", name}, {"apple_name", name}, {"bundle_id", bundleId}, {"account", account}});
        applications.append(key);
    }
    const QString team = store.newKey();
    // The team shares Demo App alone, so Weather stays outside it.
    store.add(store.teams, team,
              {{"key", team},
               {"name", "Demo team"},
               {"manager", "demo"},
               {"members", QJsonArray{"demo", "alex"}},
               {"applications", QJsonArray{applications.first()}},
               {"accounts", QJsonArray()}});

    // The last two arguments are the age in days and the build number. Numbers rise with time
    // within an application: Demo App has 10, 11 and 12 at 6, 3 and 1 days ago.
    addFinishedBuild(service, "demo", "ad-hoc", applications.at(0), "succeeded", 1, 12);
    addFinishedBuild(service, "demo", "publication", applications.at(0), "succeeded", 3, 11);
    addFinishedBuild(service, "demo", "development", applications.at(1), "failed", 4, 3);
    addFinishedBuild(service, "demo", "configuration", QString(), "stopped", 5, 1);
    addFinishedBuild(service, "alex", "ad-hoc", applications.at(0), "succeeded", 6, 10);
    store.save();
}
