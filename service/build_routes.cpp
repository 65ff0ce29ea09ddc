// Builds: list, start (multipart upload), one build, stop, connection details,
// results, Flutter versions and the log event stream.

#include "build_json.h"
#include "build_runner.h"
#include "http_util.h"
#include "project_changes.h"
#include "service.h"
#include "upload.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QRegularExpression>
#include <QSaveFile>

#include <algorithm>

namespace {

constexpr qint64 archiveLimit = 500'000'000;
const QStringList modes{"debug", "profile", "release"};
const QStringList stableVersions{"3.24.5", "3.24.4", "3.22.3", "3.19.6"};
const QStringList betaVersions{"3.27.0-0.2.pre", "3.26.0-0.1.pre"};

// The build `key` of the route if `username` may see it; answers 404 otherwise.
std::optional<QJsonObject> visibleBuild(Service &service, const httplib::Request &request, httplib::Response &response,
                                        const QString &username)
{
    const QJsonObject build = service.store.builds.value(Http::pathParameter(request, 1));
    if (build.isEmpty() || !service.store.canSeeBuild(username, build)) {
        Http::notFound(response);
        return std::nullopt;
    }
    return build;
}

void listBuilds(Service &service, const httplib::Request &request, httplib::Response &response)
{
    const auto username = service.authenticate(request, response);
    if (!username)
        return;
    const bool all = request.get_param_value("all") == "true";
    const auto lock = service.store.lock();
    QList<QJsonObject> builds;
    for (const QJsonObject &build : service.store.builds) {
        if (all ? service.store.canSeeBuild(*username, build) : build.value(u"creator") == *username)
            builds.append(build);
    }
    std::sort(builds.begin(), builds.end(), [](const QJsonObject &a, const QJsonObject &b) {
        return a.value(u"start_time").toString() > b.value(u"start_time").toString();
    });
    QJsonArray result;
    for (const QJsonObject &build : builds)
        result.append(publicBuild(service.store, build));
    Http::json(response, 200, result);
}

// Checks the text fields of a build start; fills `build` with the accepted values.
void checkStartFields(Service &service, const Upload &upload, const QString &username, FieldCheck &check,
                      QJsonObject &build)
{
    const QString type = upload.field("build_type");
    if (type.isEmpty())
        check.error("build_type", "This field is required.");
    else if (!isBuildType(type))
        check.error("build_type", QStringLiteral("\"%1\" is not a valid choice.").arg(type));

    const QString mode = upload.field("mode");
    if (mode.isEmpty())
        check.error("mode", "This field is required.");
    else if (!modes.contains(mode))
        check.error("mode", QStringLiteral("\"%1\" is not a valid choice.").arg(mode));

    const QString flutter = upload.field("flutter_version");
    if (flutter.isEmpty())
        check.error("flutter_version", "This field is required.");
    else if (!stableVersions.contains(flutter) && !betaVersions.contains(flutter))
        check.error("flutter_version", QStringLiteral("Flutter %1 is not offered.").arg(flutter));

    const QString applicationKey = upload.field("application");
    const QJsonObject application = service.store.applications.value(applicationKey);
    if (applicationKey.isEmpty() && type != u"configuration")
        check.error("application", "This field is required.");
    else if (!applicationKey.isEmpty()
             && (application.isEmpty() || !service.store.canSeeApplication(username, application)))
        check.error("application", QStringLiteral("Invalid pk \"%1\" - object does not exist.").arg(applicationKey));

    static const QRegularExpression sdkPattern(QStringLiteral(R"(^\d+\.\d+$)"));
    static const QRegularExpression versionPattern(QStringLiteral(R"(^\d+\.\d+\.\d+$)"));
    const QString minSdk = upload.field("min_sdk");
    if (!minSdk.isEmpty() && !sdkPattern.match(minSdk).hasMatch())
        check.error("min_sdk", "Enter a version like 12.0.");
    const QString appVersion = upload.field("app_version");
    if (!appVersion.isEmpty() && !versionPattern.match(appVersion).hasMatch())
        check.error("app_version", "Enter a version like 1.0.0.");
    const QString buildNumber = upload.field("build_number");
    bool isNumber = false;
    const int number = buildNumber.toInt(&isNumber);
    if (!buildNumber.isEmpty() && (!isNumber || number < 0))
        check.error("build_number", "A valid non-negative integer is required.");

    build = QJsonObject{{"build_type", type},
                        {"mode", mode},
                        {"flutter_version", flutter},
                        {"application", applicationKey},
                        {"min_sdk", minSdk},
                        {"app_version", appVersion},
                        {"target", upload.field("target")},
                        {"flavor", upload.field("flavor")}};
    if (!buildNumber.isEmpty())
        build.insert("build_number", number);
    const QString appName = application.value(u"name").toString();
    build.insert("name", appName.isEmpty() ? QStringLiteral("Configuration")
                                           : QStringLiteral("%1 %2").arg(appName, appVersion).trimmed());
}

// The parts of an upload in the order received: text parts with their values,
// the file part with its name and size.
void recordUpload(const Service &service, const Upload &upload, const QString &fileField)
{
    QJsonArray parts;
    for (const QString &name : upload.partNames) {
        if (name == fileField)
            parts.append(QJsonObject{{"name", name}, {"filename", upload.fileName}, {"size", upload.fileBytes}});
        else
            parts.append(QJsonObject{{"name", name}, {"value", QString::fromUtf8(upload.fields.value(name))}});
    }
    QSaveFile file(service.store.dataFolder().filePath(QStringLiteral("last-build-upload.json")));
    if (file.open(QIODevice::WriteOnly)) {
        file.write(QJsonDocument(parts).toJson());
        file.commit();
    }
}

void startBuild(Service &service, const httplib::Request &request, httplib::Response &response,
                const httplib::ContentReader &reader)
{
    const auto username = service.authenticate(request, response);
    if (!username)
        return;
    if (!request.is_multipart_form_data())
        return Http::detail(response, 415, QStringLiteral("Send the build as multipart form data."));

    const QString partPath = service.store.dataFolder().filePath(
        QStringLiteral("sources/upload-%1.part").arg(QString::fromLatin1(Store::randomBytes(8).toHex())));
    const Upload upload = Upload::read(reader, QStringLiteral("source"), partPath, archiveLimit);
    if (service.options.recordUploads)
        recordUpload(service, upload, QStringLiteral("source"));
    if (upload.tooLarge) {
        QFile::remove(partPath);
        return Http::detail(response, 413, QStringLiteral("The project archive is larger than 500,000,000 bytes."));
    }
    if (upload.failed) {
        QFile::remove(partPath);
        return Http::detail(response, 500, QStringLiteral("The upload could not be stored."));
    }

    // Reading the archive takes a while: checked before the store is locked.
    const bool readableZip = !upload.fileName.isEmpty() && isReadableZip(partPath);
    auto lock = service.store.lock();
    FieldCheck check({});
    QJsonObject build;
    checkStartFields(service, upload, *username, check, build);
    if (upload.fileName.isEmpty())
        check.error("source", "No file was submitted.");
    else if (!readableZip)
        check.error("source", "The submitted file is not a readable zip archive.");
    if (check.hasErrors()) {
        QFile::remove(partPath);
        return check.reject(response);
    }

    const QString key = service.store.newKey();
    // Renaming never replaces a file: a leftover archive under this key refuses the upload.
    if (!QFile::rename(partPath, service.store.sourcePath(key))) {
        QFile::remove(partPath);
        return Http::detail(response, 500, QStringLiteral("The upload could not be stored."));
    }
    build.insert("key", key);
    build.insert("creator", *username);
    build.insert("status_code", "created");
    build.insert("start_time", QDateTime::currentDateTimeUtc().toString(Qt::ISODate));
    build.insert("log", QJsonArray{"Build created."});
    service.store.add(service.store.builds, key, build);
    service.store.save();
    Http::json(response, 201, publicBuild(service.store, build));
    lock.unlock();
    service.runner->start(key);
}

QJsonObject connectionOf(Service &service, const QJsonObject &build)
{
    const bool localSsh = service.options.sshPort > 0;
    QJsonObject connection{
        {"key", build.value(u"key")},
        {"name", build.value(u"name")},
        {"host_ip", "127.0.0.1"},
        {"remote_desktop_status", "Ready"},
        {"rustdesk_id", QStringLiteral("1%1").arg(build.value(u"key").toString().size() * 111111111)},
        {"rustdesk_password", QString::fromLatin1(Store::randomBytes(6).toHex())},
        {"remote_desktop_port", 5900},
        {"ssh_port", localSsh ? service.options.sshPort : 22},
        {"password", localSsh ? service.options.sshPassword : QString::fromLatin1(Store::randomBytes(9).toBase64())},
        {"stop_time", QDateTime::currentDateTimeUtc().addSecs(2 * 3600).toString(Qt::ISODate)}};
    // Left out when not known, as older answers do.
    if (localSsh && !service.options.sshHostKeys.isEmpty())
        connection.insert("host_key_fingerprints", QJsonArray::fromStringList(service.options.sshHostKeys));
    return connection;
}

// Answers one per-build request for a visible build; `handle` gets the record.
template<typename Handle>
auto perBuild(Service &service, Handle handle)
{
    return [&service, handle](const httplib::Request &request, httplib::Response &response) {
        const auto username = service.authenticate(request, response);
        if (!username)
            return;
        auto lock = service.store.lock();
        if (const auto build = visibleBuild(service, request, response, *username))
            handle(request, response, *build, lock);
    };
}

// Answers with one file of a build's results, read once the store is unlocked:
// result archives are large.
auto resultFile(Service &service, const char *name, const char *contentType, const QString &missing)
{
    return [&service, name, contentType, missing](const auto &, auto &response, const QJsonObject &build, auto &lock) {
        if (!build.value(u"has_changes").toBool())
            return Http::json(response, 400, QJsonObject{{"non_field_errors", QJsonArray{missing}}});
        const QString path = QDir(service.store.resultFolder(build.value(u"key").toString())).filePath(name);
        lock.unlock();
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            return Http::notFound(response);
        response.set_content(file.readAll().toStdString(), contentType);
    };
}

void streamEvents(Service &service, const httplib::Request &request, httplib::Response &response)
{
    const auto username = service.authenticate(request, response);
    if (!username)
        return;
    // Checked again before every write: the stream ends once its key is deleted or its token expires.
    const QString authorization = QString::fromStdString(request.get_header_value("Authorization"));
    const auto credentialValid = [&service, authorization] {
        return service.identify(authorization).username.has_value();
    };
    QString key;
    {
        const auto lock = service.store.lock();
        const auto build = visibleBuild(service, request, response, *username);
        if (!build)
            return;
        key = build->value(u"key").toString();
    }
    response.set_header("Cache-Control", "no-cache");
    if (!service.generatedLog.isEmpty()) {
        response.set_chunked_content_provider(
            "text/event-stream", [&service, credentialValid](size_t offset, httplib::DataSink &sink) {
                constexpr qsizetype chunk = 64 * 1024;
                const QByteArray &log = service.generatedLog;
                if (!credentialValid()) {
                    sink.done();
                    return true;
                }
                const qsizetype size = std::min(chunk, log.size() - qsizetype(offset));
                if (size > 0 && !sink.write(log.constData() + offset, size_t(size)))
                    return false;
                if (qsizetype(offset) + size >= log.size())
                    sink.done();
                return true;
            });
        return;
    }
    auto seen = std::make_shared<size_t>(service.runner->eventCount(key));
    response.set_chunked_content_provider(
        "text/event-stream", [&service, key, seen, credentialValid](size_t, httplib::DataSink &sink) {
            if (!sink.is_writable())
                return false;
            const auto events = service.runner->waitForEvents(key, *seen, std::chrono::seconds(1));
            if (service.runner->shuttingDown() || !credentialValid()) {
                sink.done();
                return true;
            }
            if (events.empty()) {
                const std::string keepAlive = ": keep-alive\n\n";
                return sink.write(keepAlive.data(), keepAlive.size());
            }
            for (const BuildEvent &event : events) {
                const QByteArray text = "id: " + QByteArray::number(event.logLines) + "\nevent: " + event.name
                                        + "\ndata: " + event.data + "\n\n";
                if (!sink.write(text.constData(), size_t(text.size())))
                    return false;
                if (event.final) {
                    sink.done();
                    break;
                }
            }
            return true;
        });
}

} // namespace

void registerBuildRoutes(Service &service)
{
    httplib::Server &server = service.server;
    server.Get("/api/v1/builds/", [&](const auto &request, auto &response) { listBuilds(service, request, response); });
    server.Post("/api/v1/builds/",
                [&](const httplib::Request &request, httplib::Response &response,
                    const httplib::ContentReader &reader) { startBuild(service, request, response, reader); });
    server.Get("/api/v1/flutter-versions/", [&](const auto &request, auto &response) {
        if (service.authenticate(request, response))
            Http::json(response, 200,
                       QJsonObject{{"stable", QJsonArray::fromStringList(stableVersions)},
                                   {"beta", QJsonArray::fromStringList(betaVersions)}});
    });
    server.Get(R"(/api/v1/builds/([a-z0-9]+)/)",
               perBuild(service, [&](const auto &, auto &response, const QJsonObject &build, auto &) {
                   Http::json(response, 200, publicBuild(service.store, build));
               }));
    server.Post(R"(/api/v1/builds/([a-z0-9]+)/stop/)",
                perBuild(service, [&](const auto &, auto &response, const QJsonObject &build, auto &lock) {
                    const QString key = build.value(u"key").toString();
                    lock.unlock();
                    if (!service.runner->stop(key))
                        return Http::detail(response, 400, QStringLiteral("The build is not running."));
                    lock.lock();
                    Http::json(response, 200, publicBuild(service.store, service.store.builds.value(key)));
                }));
    server.Get(R"(/api/v1/builds/([a-z0-9]+)/connect)",
               perBuild(service, [&](const auto &, auto &response, const QJsonObject &build, auto &) {
                   if (build.value(u"status_code").toString() != u"config")
                       return Http::detail(response, 400,
                                           QStringLiteral("The build's machine is not open for configuration."));
                   Http::json(response, 200, connectionOf(service, build));
               }));
    server.Get(R"(/api/v1/builds/([a-z0-9]+)/ipa/)",
               perBuild(service, [&](const auto &, auto &response, const QJsonObject &build, auto &) {
                   if (build.value(u"status_code").toString() != u"succeeded"
                       || build.value(u"build_type").toString() != u"ad-hoc")
                       return Http::detail(response, 400, QStringLiteral("This build has no IPA."));
                   const QString path = QStringLiteral("/media/ipa/%1/app.ipa").arg(build.value(u"key").toString());
                   Http::json(response, 200, QJsonObject{{"url", service.address() + service.addresses.sign(path)}});
               }));
    server.Get(R"(/api/v1/builds/([a-z0-9]+)/logs/)",
               perBuild(service, [&](const auto &, auto &response, const QJsonObject &build, auto &) {
                   QStringList lines;
                   for (const QJsonValue &line : build.value(u"log").toArray())
                       lines.append(line.toString());
                   // Like the Tarnix service: one text whose line breaks are written as backslash and n.
                   Http::json(response, 200, lines.join(QStringLiteral("\\n")));
               }));
    server.Get(R"(/api/v1/builds/([a-z0-9]+)/result/)",
               perBuild(service, resultFile(service, "source.zip", "application/zip",
                                            QStringLiteral("There is no result for this build."))));
    server.Get(R"(/api/v1/builds/([a-z0-9]+)/patch/)",
               perBuild(service, resultFile(service, "tarnix.patch", "text/x-diff",
                                            QStringLiteral("There is no patch for this build."))));
    server.Get(R"(/events/builds/([a-z0-9]+)/logs)",
               [&](const auto &request, auto &response) { streamEvents(service, request, response); });
    // Ad hoc IPA links are shared as they are, like a download page, until their signature expires.
    server.Get(R"(/media/ipa/([a-z0-9]+)/app.ipa)", [&](const auto &request, auto &response) {
        switch (service.addresses.verify(QString::fromStdString(request.path),
                                         QString::fromStdString(request.get_param_value("expires")),
                                         QString::fromStdString(request.get_param_value("signature")))) {
        case AddressSigner::Check::valid:
            break;
        case AddressSigner::Check::badSignature:
            return Http::detail(response, 403, QStringLiteral("This address is not signed by the service."));
        case AddressSigner::Check::expired:
            return Http::detail(response, 403, QStringLiteral("This address has expired."));
        }
        const auto lock = service.store.lock();
        const QJsonObject build = service.store.builds.value(Http::pathParameter(request, 1));
        if (build.value(u"status_code").toString() != u"succeeded"
            || build.value(u"build_type").toString() != u"ad-hoc")
            return Http::notFound(response);
        response.set_content("Simulated IPA of build " + build.value(u"key").toString().toStdString() + "\n",
                             "application/octet-stream");
    });
}
