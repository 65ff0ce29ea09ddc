#pragma once

#include "builds/build.h"
#include "builds/build_connect_model.h"
#include "commons/http/api_request.h"
#include "commons/http/api_response.h"
#include "commons/http/http_response.h"
#include "commons/http/upload_monitor.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoroTask>

#include <optional>

class EventStreamClient;
class LogLineStore;
class QObject;

// What a build start sends; absent inputs are not sent.
struct BuildStartRequest {
    std::optional<QString> appVersion = {};
    std::optional<QString> application = {}; // the application's key
    std::optional<qint64> buildNumber = {};
    QString buildType = {};
    std::optional<QString> flavor = {};
    std::optional<QString> flutterVersion = {};
    std::optional<QString> minimalIosVersion = {};
    QString mode = {};
    std::optional<QString> target = {};
    QString archivePath = {}; // the source archive, streamed from disk
    QPointer<UploadMonitor> monitor = {}; // follows the archive's upload and can stop it
};

// The build endpoints. Stateless; every operation completes later and never throws.
namespace BuildServices {

QCoro::Task<APIResponse<QList<Build>>> getBuilds();
QCoro::Task<APIResponse<Build>> fetchBuild(QString key);
QCoro::Task<APIResponse<Build>> buildStart(BuildStartRequest request);
QCoro::Task<APIResponse<Build>> buildStop(QString key);
QCoro::Task<APIResponse<BuildConnectModel>> buildConnect(QString key);
// A failure, with its text, when the service gives no address.
QCoro::Task<APIResponse<QString>> getIPA(QString key);
// The whole log, its escaped line breaks turned into real ones, written into
// `into` as it arrives (it replaces what `into` held, whatever the outcome); the
// data is the log's size in bytes. The transfer stops when `into` goes away, and
// fails past `wholeLogLimit`.
constexpr qint64 wholeLogLimit = 512LL * 1024 * 1024;
QCoro::Task<APIResponse<qint64>> getLogs(QString key, LogLineStore &into);
// The result archive and the patch, undecoded, streamed into `body` (see APIRequest::getStreamed).
QCoro::Task<APIResponse<qint64>> downloadCode(QString key, StreamedBody body, QObject *owner);
QCoro::Task<APIResponse<qint64>> downloadPatch(QString key, StreamedBody body, QObject *owner);
// Stable versions, then beta ones; a success without data when either list is missing.
QCoro::Task<APIResponse<QStringList>> getFlutterVersionList();

// Opens the build's log event stream, owned by `parent`; closing or destroying
// the client ends the subscription.
EventStreamClient *buildSSEClient(const QString &key, QObject *parent);

// "api/v1/builds/<key>/" followed by `rest`, the key encoded as one path segment.
QString buildPath(const QString &key, const QString &rest = {});

} // namespace BuildServices
