/*
 * Sends the build requests and turns their answers into typed responses. A JSON answer is handled
 * in a fixed order: a failed response is passed on through `from`, then the shape is checked, and
 * a wrong one becomes a format error through malformed. The log is decoded into the caller's store
 * while it arrives, whereas the archive and the patch go to the caller's body as received. Nothing
 * is kept between calls: what a request needs while suspended lives in its coroutine's frame or,
 * for the log, in an object shared with the transfer.
 */
#include "builds/build_services.h"

#include "builds/log/log_body_decoder.h"
#include "builds/log/log_line_store.h"
#include "commons/dev_log.h"
#include "commons/http/api_request.h"
#include "commons/http/event_stream_client.h"
#include "commons/locator.h"
#include "l10n/l10n.h"

#include <QJsonArray>
#include <QPointer>
#include <QUrl>

#include <memory>

namespace {

// Logs and builds the failure in one expression, so that a caller can return it directly. `what`
// reaches the log only; the response carries the general format error.
template<typename T>
APIResponse<T> malformed(const QString &what)
{
    devWarning(QStringLiteral("ERROR : malformed ") + what);
    return APIResponse<T>::failure(APIErrors::formatError);
}

// Shared by fetch, start and stop, which are each answered with one build. The error is tested
// first because `data` is dereferenced right after.
APIResponse<Build> buildFrom(const APIResponse<QJsonValue> &response)
{
    if (response.error)
        return APIResponse<Build>::from(response);
    const auto build = response.data->isObject() ? Build::fromJson(response.data->toObject()) : std::nullopt;
    return build ? APIResponse<Build>::success(*build) : malformed<Build>(QStringLiteral("build"));
}

// The texts of a JSON array, or none when it is not an array of texts.
std::optional<QStringList> texts(const QJsonValue &value)
{
    if (!value.isArray())
        return std::nullopt;
    QStringList result;
    for (const QJsonValue &element : value.toArray()) {
        // One element of another type rejects the whole array; an empty array is still a valid,
        // empty list.
        if (!element.isString())
            return std::nullopt;
        result.append(element.toString());
    }
    return result;
}

// The text fields of a build start, in the order the service reads them, each
// only when present.
MultipartFields startFields(const BuildStartRequest &request)
{
    MultipartFields fields{{QStringLiteral("build_type"), request.buildType}};
    // Tests presence, not content: an empty text that is present is still sent. QJsonValue lets
    // the one helper take both the texts and the numeric build number.
    const auto addPresent = [&fields](const char *name, const auto &value) {
        if (value)
            fields.append({QString::fromLatin1(name), QJsonValue(*value)});
    };
    addPresent("application", request.application);
    addPresent("min_sdk", request.minimalIosVersion);
    addPresent("flutter_version", request.flutterVersion);
    addPresent("app_version", request.appVersion);
    addPresent("build_number", request.buildNumber);
    fields.append({QStringLiteral("mode"), request.mode});
    addPresent("target", request.target);
    addPresent("flavor", request.flavor);
    return fields;
}

// The archive goes as the file part "source", read from disk while it is sent.
QCoro::Task<APIResponse<QJsonValue>> sendStart(const BuildStartRequest &request)
{
    // Hands the task on without being a coroutine itself; `request` stays valid meanwhile because
    // buildStart holds it by value in its frame while it awaits.
    return APIRequest::multiPartRequest(QStringLiteral("api/v1/builds/"),
                                        {{QStringLiteral("source"), request.archivePath}}, startFields(request),
                                        request.monitor);
}

} // namespace

namespace BuildServices {

// Encoding turns a slash inside the key into %2F, so key "a/b" with "stop/" gives
// "api/v1/builds/a%2Fb/stop/". `rest` is appended as it is, its closing slash included.
QString buildPath(const QString &key, const QString &rest)
{
    return QStringLiteral("api/v1/builds/") + QString::fromLatin1(QUrl::toPercentEncoding(key)) + u'/' + rest;
}

QCoro::Task<APIResponse<QList<Build>>> getBuilds()
{
    const auto response = co_await APIRequest::get(QStringLiteral("api/v1/builds/?all=true"));
    if (response.error)
        co_return APIResponse<QList<Build>>::from(response);
    if (!response.data->isArray())
        co_return malformed<QList<Build>>(QStringLiteral("builds list"));
    QList<Build> builds;
    for (const QJsonValue &value : response.data->toArray()) {
        const auto build = value.isObject() ? Build::fromJson(value.toObject()) : std::nullopt;
        // One unreadable build fails the whole list, so a caller never gets a shortened list as a
        // success.
        if (!build)
            co_return malformed<QList<Build>>(QStringLiteral("build"));
        builds.append(*build);
    }
    co_return APIResponse<QList<Build>>::success(builds);
}

QCoro::Task<APIResponse<Build>> fetchBuild(QString key)
{
    co_return buildFrom(co_await APIRequest::get(buildPath(key)));
}

QCoro::Task<APIResponse<Build>> buildStart(BuildStartRequest request)
{
    co_return buildFrom(co_await sendStart(request));
}

QCoro::Task<APIResponse<Build>> buildStop(QString key)
{
    co_return buildFrom(co_await APIRequest::post(buildPath(key, QStringLiteral("stop/")), QJsonObject()));
}

QCoro::Task<APIResponse<BuildConnectModel>> buildConnect(QString key)
{
    const auto response = co_await APIRequest::get(buildPath(key, QStringLiteral("connect")));
    if (response.error)
        co_return APIResponse<BuildConnectModel>::from(response);
    // toObject gives an empty object for any other JSON value, so fromJson alone decides whether
    // the answer is usable.
    const auto model = BuildConnectModel::fromJson(response.data->toObject());
    co_return model ? APIResponse<BuildConnectModel>::success(*model)
                    : malformed<BuildConnectModel>(QStringLiteral("connection details"));
}

QCoro::Task<APIResponse<QString>> getIPA(QString key)
{
    const auto response = co_await APIRequest::get(buildPath(key, QStringLiteral("ipa/")));
    if (response.error)
        co_return APIResponse<QString>::from(response);
    if (!response.data->isObject())
        co_return malformed<QString>(QStringLiteral("IPA address"));
    const QJsonValue url = response.data->toObject().value(u"url");
    // A missing or null url passes here, reads as an empty text below and gets the message for a
    // missing IPA. A number, as in {"url": 5}, is a format error instead.
    if (!url.isString() && !url.isUndefined() && !url.isNull())
        co_return malformed<QString>(QStringLiteral("IPA address"));
    if (url.toString().isEmpty()) {
        devWarning(QStringLiteral("ERROR : no IPA address"));
        co_return APIResponse<QString>::failure(locator().get<L10n>().buildDetailIpaMissing());
    }
    co_return APIResponse<QString>::success(url.toString());
}

QCoro::Task<APIResponse<qint64>> getLogs(QString key, LogLineStore &into)
{
    // Decoded piece by piece as it arrives: the body is never held whole, nor
    // converted to UTF-16. The store takes whole lines only, which it keeps in
    // blocks of their own size; the open last line waits for its end here.
    struct Decoding {
        QPointer<LogLineStore> store;
        LogBodyDecoder decoder;
        QByteArray openLine;
        bool malformed = false;
    };
    // Shared ownership keeps the state valid for the streaming callback and for the checks after
    // the await, whichever lets go last.
    auto decoding = std::make_shared<Decoding>();
    decoding->store = &into;
    into.reset({});
    StreamedBody body{[decoding](QByteArrayView piece) {
        Decoding &state = *decoding;
        if (!state.store)
            return false;
        // The kept line holds no break, so only the newly decoded bytes are searched. With "ab"
        // kept and "c\nd" decoded, `known` is 2 and `lineEnd` 1: the first 4 bytes, "abc\n", go to
        // the store and "d" stays.
        const qsizetype known = state.openLine.size();
        state.malformed = !state.decoder.feed(piece, state.openLine);
        const qsizetype lineEnd = QByteArrayView(state.openLine).sliced(known).lastIndexOf('\n');
        if (lineEnd >= 0) {
            state.store->appendUtf8(QByteArrayView(state.openLine).first(known + lineEnd + 1));
            state.openLine.remove(0, known + lineEnd + 1);
        }
        return !state.malformed;
    }};
    const auto response = co_await APIRequest::getStreamed(buildPath(key, QStringLiteral("logs/")), std::move(body),
                                                           &into, wholeLogLimit);
    // Comes first because `into` is a dangling reference once the store is gone; the QPointer is
    // what can still be asked.
    if (!decoding->store)
        co_return APIResponse<qint64>::failure(APIErrors::defaultError);
    // Tested before the response's error: the callback ended the transfer itself by returning
    // false, and the format error names the cause.
    if (decoding->malformed)
        co_return malformed<qint64>(QStringLiteral("build log"));
    if (response.error)
        co_return response;
    // Lets the decoder complete what it still holds at the end of the body, before the last line,
    // which may have no break, is stored.
    if (!decoding->decoder.finish(decoding->openLine))
        co_return malformed<qint64>(QStringLiteral("build log"));
    into.appendUtf8(decoding->openLine);
    co_return APIResponse<qint64>::success(into.textSize());
}

QCoro::Task<APIResponse<qint64>> downloadCode(QString key, StreamedBody body, QObject *owner)
{
    return APIRequest::getStreamed(buildPath(key, QStringLiteral("result/")), std::move(body), owner);
}

QCoro::Task<APIResponse<qint64>> downloadPatch(QString key, StreamedBody body, QObject *owner)
{
    return APIRequest::getStreamed(buildPath(key, QStringLiteral("patch/")), std::move(body), owner);
}

QCoro::Task<APIResponse<QStringList>> getFlutterVersionList()
{
    const auto response = co_await APIRequest::get(QStringLiteral("api/v1/flutter-versions/"));
    if (response.error)
        co_return APIResponse<QStringList>::from(response);
    if (!response.data->isObject())
        co_return malformed<QStringList>(QStringLiteral("Flutter versions"));
    const QJsonObject lists = response.data->toObject();
    // A missing list gives a response with neither error nor data; a list that is present but null
    // is malformed instead.
    if (!lists.contains(u"stable") || !lists.contains(u"beta"))
        co_return APIResponse<QStringList>();
    const auto stable = texts(lists.value(u"stable"));
    const auto beta = texts(lists.value(u"beta"));
    if (!stable || !beta)
        co_return malformed<QStringList>(QStringLiteral("Flutter versions"));
    co_return APIResponse<QStringList>::success(*stable + *beta);
}

// The client is already opening when it is returned, so the caller should connect its signals
// right away, as BuildFollower does.
EventStreamClient *buildSSEClient(const QString &key, QObject *parent)
{
    auto *client = new EventStreamClient(parent);
    client->open(QStringLiteral("/events/builds/") + QString::fromLatin1(QUrl::toPercentEncoding(key))
                 + QStringLiteral("/logs"));
    return client;
}

} // namespace BuildServices
