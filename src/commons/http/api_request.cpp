#include "commons/http/api_request.h"
#include "commons/http/bounded_body.h"

#include "commons/locator.h"
#include "commons/settings.h"
#include "commons/dev_log.h"
#include "commons/http/connection_failure.h"
#include "commons/http/network_access.h"
#include "commons/platform/system_name.h"
#include "commons/http/request_failure.h"
#include "commons/http/token_source.h"
#include "commons/http/upload_connection.h"
#include "commons/utils/web_address.h"
#include "l10n/l10n.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QPointer>
#include <QSslError>
#include <QStringDecoder>
#include <QTimer>

#include <QCoroNetworkReply>
#include <QCoroSignal>

#include <memory>

using namespace ApiRequestDetail;

namespace {

APIErrors kindOfNetworkError(QNetworkReply::NetworkError error)
{
    // Nothing but the inactivity limit cancels a request of this layer.
    if (causeOf(error) == ConnectionCause::timedOut)
        return APIErrors::timeOutError;
    // Qt numbers the failures of the connection itself below 100.
    if (error > QNetworkReply::NoError && error < QNetworkReply::ProxyConnectionRefusedError)
        return APIErrors::socketError;
    return APIErrors::defaultError;
}

// Failures of the transfer itself (connection, proxy, time limit), as opposed to
// the failure statuses of an answer, which Qt numbers from 201 on.
bool isTransferFailure(QNetworkReply::NetworkError error)
{
    return error > QNetworkReply::NoError && error < QNetworkReply::ContentAccessDenied;
}

constexpr char tlsReasonProperty[] = "tarnixTlsReason";

// Keeps Qt's reason for not trusting the connection, which the reply's own error
// text buries after "SSL handshake failed", as the upload's connection gives it.
void keepTlsReason(QNetworkReply &reply)
{
    QObject::connect(&reply, &QNetworkReply::sslErrors, &reply, [&reply](const QList<QSslError> &errors) {
        if (!errors.isEmpty())
            reply.setProperty(tlsReasonProperty, errors.first().errorString());
    });
}

QString failureReason(const QNetworkReply &reply)
{
    const QString tlsReason = reply.property(tlsReasonProperty).toString();
    return reply.error() == QNetworkReply::SslHandshakeFailedError && !tlsReason.isEmpty() ? tlsReason
                                                                                           : reply.errorString();
}

// The answer of a finished reply with `body`. A failure without any HTTP status,
// or one that cut the answer short after its status line, is thrown.
HttpResponse answerOf(const QNetworkReply &reply, QByteArray body)
{
    const QVariant status = reply.attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || isTransferFailure(reply.error()))
        throw connectionFailure(kindOfNetworkError(reply.error()), reply.url(), causeOf(reply.error()),
                                failureReason(reply));

    HttpResponse response;
    response.statusCode = status.toInt();
    response.reasonPhrase = reply.attribute(QNetworkRequest::HttpReasonPhraseAttribute).toByteArray();
    response.headers = reply.rawHeaderPairs();
    response.body = std::move(body);
    return response;
}

// For downloads, whose speed matters and whose body is written as it comes.
constexpr qint64 streamedReadBufferSize = 4 * 1024 * 1024;

RequestFailure tooLargeFailure(qint64 limit)
{
    const QString size = QLocale::c().formattedDataSize(limit, 0, QLocale::DataSizeIecFormat);
    return RequestFailure{APIErrors::defaultError, QStringLiteral("answer larger than ") + size,
                          locator().get<L10n>().requestAnswerTooLargeDetail(size)};
}

// Waits for the whole answer, within `limits`.
QCoro::Task<HttpResponse> receive(QNetworkReply *rawReply, RequestLimits limits)
{
    OwnedReply reply(rawReply);
    keepTlsReason(*reply);
    BoundedBody body(*reply, limits.maximumBodySize);
    // Ends with this frame, so that the deadline reaches nothing once it is gone.
    const QObject context;
    QTimer deadline;
    bool late = false;
    if (limits.overallTimeLimit) {
        deadline.setSingleShot(true);
        QObject::connect(&deadline, &QTimer::timeout, &context, [&late, &reply] {
            late = true;
            abortLater(*reply);
        });
        deadline.start(overallLimit());
    }
    co_await reply.get();
    body.take();
    if (body.tooLarge())
        throw tooLargeFailure(limits.maximumBodySize);
    if (late && reply->error() == QNetworkReply::OperationCanceledError)
        throw connectionFailure(APIErrors::timeOutError, reply->url(), ConnectionCause::timedOut,
                                QStringLiteral("no whole answer within the overall limit"));
    co_return answerOf(*reply, body.takeBody());
}

// Hands the successful body of a streamed answer on as it arrives and keeps the
// body of a failed one, which is small, for decoding.
class BodyRelay {
public:
    BodyRelay(QNetworkReply &reply, StreamedBody &body, qint64 limit)
        : m_reply(reply)
        , m_body(body)
        , m_limit(limit)
    {
    }

    // The answer's head has come: a successful one is offered to the body once,
    // with its announced size, before any of it is written.
    void announce()
    {
        if (m_announced || m_refused || !isSuccessStatus())
            return;
        m_announced = true;
        const qint64 announced = announcedSize(m_reply);
        if (announced > m_limit) {
            m_tooLarge = true;
            return refuse();
        }
        if (!m_body.accept(announced))
            refuse();
    }

    void take()
    {
        announce();
        if (m_refused || !m_reply.isOpen()) // given up, or aborted with its owner
            return;
        const QByteArray piece = m_reply.readAll();
        if (!isSuccessStatus()) {
            m_failureBody += piece.left(failureBodyLimit - m_failureBody.size());
            return;
        }
        if (piece.isEmpty())
            return;
        if (piece.size() > m_limit - m_received) {
            m_tooLarge = true;
            return refuse();
        }
        m_received += piece.size();
        if (!m_body.write(piece))
            return refuse();
        m_body.progress(m_received, announcedSize(m_reply));
    }

    bool refused() const { return m_refused; }
    bool tooLarge() const { return m_tooLarge; }
    qint64 received() const { return m_received; }
    QByteArray failureBody() const { return m_failureBody; }
    bool isSuccessStatus() const
    {
        return m_reply.attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt() / 100 == 2;
    }

private:
    static constexpr qsizetype failureBodyLimit = 1024 * 1024;

    void refuse()
    {
        m_refused = true;
        abortLater(m_reply);
    }

    QNetworkReply &m_reply;
    StreamedBody &m_body;
    const qint64 m_limit;
    qint64 m_received = 0;
    QByteArray m_failureBody;
    bool m_announced = false;
    bool m_refused = false;
    bool m_tooLarge = false;
};

QNetworkRequest buildRequest(const QString &path, const Headers &headers)
{
    QNetworkRequest request(QUrl(requestAddress(path)));
    for (const auto &[name, value] : headers)
        request.setRawHeader(name, value);
    return request;
}

template<typename T>
APIResponse<T> failureOf(const RequestFailure &failure)
{
    devWarning(QStringLiteral("ERROR : %1 - %2").arg(apiErrorsText(failure.kind), failure.message));
    APIResponse<T> response = APIResponse<T>::failure(failure.kind);
    // The screens show `detail`, which would say nothing of a failure without an answer.
    response.detail = failure.detail;
    return response;
}

// Runs one request operation; whatever it throws becomes a failure result.
template<typename T>
QCoro::Task<APIResponse<T>> catchErrors(QCoro::Task<APIResponse<T>> operation)
{
    try {
        co_return co_await std::move(operation);
    } catch (const RequestFailure &failure) {
        co_return failureOf<T>(failure);
    } catch (const std::exception &exception) {
        co_return failureOf<T>(RequestFailure{APIErrors::defaultError, QString::fromUtf8(exception.what())});
    }
}

QCoro::Task<APIResponse<QJsonValue>> postJson(QString path, QByteArray payload, bool authenticated)
{
    return catchErrors(
        [](QString path, QByteArray payload, bool authenticated) -> QCoro::Task<APIResponse<QJsonValue>> {
            const QNetworkRequest request = buildRequest(path, getHeaders(authenticated));
            devLog(request.url().toString());
            co_return getAPIResponse(co_await receive(networkAccess().post(request, payload), {}));
        }(std::move(path), std::move(payload), authenticated));
}

APIResponse<QJsonValue> failureFromStatus(const HttpResponse &response, const QJsonValue &body, QString detail)
{
    devWarning(QStringLiteral("ERROR : ") + QString::fromUtf8(response.reasonPhrase));
    auto failure = APIResponse<QJsonValue>::failure(std::move(detail), getErrorsDict(body));
    failure.statusCode = response.statusCode;
    return failure;
}

// A redirect is the answer, never followed, so that the token never travels to
// another origin: a failure that tells where it pointed, without its query.
APIResponse<QJsonValue> redirectFailure(const HttpResponse &response)
{
    const QUrl service(settings().api);
    const QByteArray location = response.header("Location");
    const QString target = location.isEmpty()
                               ? QString::number(response.statusCode)
                               : loggableAddress(service.resolved(QUrl(QString::fromUtf8(location))).toString());
    return failureFromStatus(response, QJsonObject(),
                             locator().get<L10n>().requestRedirected(hostAndPort(service), target));
}

QString detailOf(const QJsonValue &body)
{
    const QJsonValue detail = body.toObject().value(u"detail");
    if (detail.isUndefined())
        return {};
    if (!detail.isString())
        throw RequestFailure{APIErrors::defaultError, QStringLiteral("\"detail\" is not a text")};
    return detail.toString();
}

// The text parts of a multipart request: first "fields", the JSON text of all the
// fields in their order (unless a field of that name replaces it), then each field.
QList<QPair<QString, QByteArray>> multipartTexts(const MultipartFields &fields)
{
    QList<QPair<QString, QByteArray>> texts{{QStringLiteral("fields"), OrderedJsonObject(fields).toJson()}};
    for (const auto &[name, value] : fields) {
        if (name == u"fields")
            texts.first().second = jsonValueText(value).toUtf8();
        else
            texts.append({name, jsonValueText(value).toUtf8()});
    }
    return texts;
}

// Sends the body and waits for the whole answer; throws RequestFailure.
QCoro::Task<HttpResponse> sendMultipart(const QNetworkRequest &request, MultipartBody &body,
                                        QPointer<UploadMonitor> monitor)
{
    Headers headers;
    for (const QByteArray &name : request.rawHeaderList())
        headers.append({name, request.rawHeader(name)});
    UploadConnection connection(request.url(), headers, body, jsonBodyLimit, networkAccess().transferTimeout());
    if (monitor) {
        QObject::connect(&connection, &UploadConnection::progressed, monitor, &UploadMonitor::progressed);
        QObject::connect(monitor, &UploadMonitor::cancelRequested, &connection, &UploadConnection::cancel);
    }
    connection.start();
    // It always finishes: on its answer, a failure, Cancel or its inactivity limit.
    co_await qCoro(&connection, &UploadConnection::finished);
    if (connection.answerTooLarge())
        throw tooLargeFailure(jsonBodyLimit);
    if (connection.failure())
        throw *connection.failure();
    co_return connection.takeAnswer();
}

} // namespace

namespace ApiRequestDetail {

QByteArray platformName()
{
    return systemName().toUtf8();
}

Headers getHeaders(bool authenticated, bool isMultipartRequest)
{
    Headers headers;
    if (!isMultipartRequest) {
        headers.append({QByteArrayLiteral("accept-charset"), QByteArrayLiteral("utf-8")});
        headers.append({QByteArrayLiteral("accept"), QByteArrayLiteral("application/json")});
        headers.append({QByteArrayLiteral("content-type"), QByteArrayLiteral("application/json")});
    }
    if (authenticated) {
        const std::optional<QByteArray> authorization = currentAuthorization();
        if (!authorization)
            throw RequestFailure{APIErrors::defaultError, QStringLiteral("no token registered")};
        headers.append({QByteArrayLiteral("Authorization"), *authorization});
    }
    headers.append({QByteArrayLiteral("Platform"), platformName()});
    return headers;
}

QString requestAddress(const QString &path)
{
    // URLs resolve "." and ".." segments (and QUrl decodes "%2E"), so a value that
    // is one of them would reach another endpoint: such a path is never sent.
    const QStringList segments = path.split(u'/');
    if (segments.contains(QStringLiteral(".")) || segments.contains(QStringLiteral("..")))
        throw RequestFailure{APIErrors::defaultError, QStringLiteral("a path segment is \".\" or \"..\"")};
    return settings().api + u'/' + path;
}

QJsonValue decodeData(const HttpResponse &response)
{
    devLog(QString::number(response.statusCode));
    auto decoder = QStringDecoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(response.body);
    if (decoder.hasError())
        throw notServiceFailure(QStringLiteral("body is not UTF-8"));
    if (text.isEmpty())
        return QJsonObject();

    // Some answers are a bare JSON value (a number, a text, null); the document
    // parser only takes objects and arrays, so the body is read as a one-element array.
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson('[' + text.toUtf8() + ']', &parseError);
    if (parseError.error != QJsonParseError::NoError || document.array().size() != 1)
        throw notServiceFailure(QStringLiteral("body is not JSON"));
    return document.array().first();
}

QString jsonValueText(const QJsonValue &value)
{
    switch (value.type()) {
    case QJsonValue::String:
        return value.toString();
    case QJsonValue::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QJsonValue::Null:
    case QJsonValue::Undefined:
        return QStringLiteral("null");
    case QJsonValue::Double:
        return QString::number(value.toDouble(), 'g', QLocale::FloatingPointShortest);
    case QJsonValue::Array:
        return QString::fromUtf8(QJsonDocument(value.toArray()).toJson(QJsonDocument::Compact));
    case QJsonValue::Object:
        return QString::fromUtf8(QJsonDocument(value.toObject()).toJson(QJsonDocument::Compact));
    }
    Q_UNREACHABLE();
}

QMap<QString, QString> getErrorsDict(const QJsonValue &body)
{
    if (!body.isObject())
        throw RequestFailure{APIErrors::defaultError, QStringLiteral("failure body is not an object")};
    QMap<QString, QString> errors;
    const QJsonObject members = body.toObject();
    for (auto member = members.begin(); member != members.end(); ++member) {
        QJsonValue value = member.value();
        if (value.isArray()) {
            const QJsonArray messages = value.toArray();
            if (messages.isEmpty())
                throw RequestFailure{APIErrors::defaultError,
                                     QStringLiteral("empty error list for %1").arg(member.key())};
            value = messages.first();
        }
        errors.insert(member.key(), jsonValueText(value));
    }
    return errors;
}

APIResponse<QJsonValue> getAPIResponse(const HttpResponse &response)
{
    if (response.isRedirect())
        return redirectFailure(response);
    const QJsonValue body = decodeData(response);
    if (response.isSuccess())
        return APIResponse<QJsonValue>::success(body);
    return failureFromStatus(response, body, detailOf(body));
}

} // namespace ApiRequestDetail

QCoro::Task<APIResponse<QJsonValue>> APIRequest::get(QString path, RequestLimits limits)
{
    return catchErrors([](QString path, RequestLimits limits) -> QCoro::Task<APIResponse<QJsonValue>> {
        const QNetworkRequest request = buildRequest(path, getHeaders(true));
        devLog(request.url().toString());
        co_return getAPIResponse(co_await receive(networkAccess().get(request), limits));
    }(std::move(path), limits));
}

QCoro::Task<APIResponse<HttpResponse>> APIRequest::getRaw(QString path, RequestLimits limits)
{
    return catchErrors([](QString path, RequestLimits limits) -> QCoro::Task<APIResponse<HttpResponse>> {
        const QNetworkRequest request = buildRequest(path, getHeaders(true));
        devLog(request.url().toString());
        HttpResponse response = co_await receive(networkAccess().get(request), limits);
        if (response.isSuccess())
            co_return APIResponse<HttpResponse>::success(std::move(response));
        co_return APIResponse<HttpResponse>::from(getAPIResponse(response));
    }(std::move(path), limits));
}

QCoro::Task<APIResponse<qint64>> APIRequest::getStreamed(QString path, StreamedBody body, QObject *owner,
                                                         qint64 maximumBodySize)
{
    return catchErrors([](QString path, StreamedBody body, QPointer<QObject> owner,
                          qint64 maximumBodySize) -> QCoro::Task<APIResponse<qint64>> {
        const QNetworkRequest request = buildRequest(path, getHeaders(true));
        devLog(request.url().toString());
        OwnedReply reply(networkAccess().get(request));
        keepTlsReason(*reply);
        // Read no faster than the body takes it: otherwise the network backlog
        // decides how much memory a long download holds.
        reply->setReadBufferSize(streamedReadBufferSize);
        const bool owned = owner;
        if (owned)
            QObject::connect(owner, &QObject::destroyed, reply.get(), [reply = reply.get()] { abortLater(*reply); });
        BodyRelay relay(*reply, body, maximumBodySize);
        // Ends with this frame, so that nothing reaches the relay once it is gone.
        const QObject relayContext;
        QObject::connect(reply.get(), &QNetworkReply::metaDataChanged, &relayContext, [&relay] { relay.announce(); });
        QObject::connect(reply.get(), &QNetworkReply::readyRead, &relayContext, [&relay] { relay.take(); });
        co_await reply.get();
        relay.take();
        if (relay.tooLarge())
            throw tooLargeFailure(maximumBodySize);
        if (relay.refused() || (owned && !owner))
            co_return APIResponse<qint64>::failure(APIErrors::defaultError);
        const HttpResponse response = answerOf(*reply, relay.failureBody());
        if (relay.isSuccessStatus()) {
            // A connection that ends early can look like a finished answer: the size decides.
            const qint64 announced = announcedSize(*reply);
            if (announced >= 0 && announced != relay.received())
                throw connectionFailure(APIErrors::socketError, reply->url(), ConnectionCause::other,
                                        QStringLiteral("%1 of %2 bytes received").arg(relay.received()).arg(announced));
            co_return APIResponse<qint64>::success(relay.received());
        }
        co_return APIResponse<qint64>::from(getAPIResponse(response));
    }(std::move(path), std::move(body), owner, maximumBodySize));
}

QCoro::Task<APIResponse<QJsonValue>> APIRequest::post(QString path, QJsonObject body, bool authenticated)
{
    return postJson(std::move(path), QJsonDocument(body).toJson(QJsonDocument::Compact), authenticated);
}

QCoro::Task<APIResponse<QJsonValue>> APIRequest::postOrdered(QString path, OrderedJsonObject body, bool authenticated)
{
    return postJson(std::move(path), body.toJson(), authenticated);
}

QByteArray OrderedJsonObject::toJson() const
{
    // QJsonDocument writes only arrays and objects: each value is written as a
    // one-element array, whose brackets are then dropped.
    const auto compact = [](const QJsonValue &value) {
        return QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact).chopped(1).sliced(1);
    };
    QByteArray json = "{";
    for (const auto &[name, value] : members) {
        if (json.size() > 1)
            json += ',';
        json += compact(name) + ':' + compact(value);
    }
    return json + '}';
}

QCoro::Task<APIResponse<QJsonValue>> APIRequest::deleteRequest(QString path)
{
    return catchErrors([](QString path) -> QCoro::Task<APIResponse<QJsonValue>> {
        const QNetworkRequest request = buildRequest(path, getHeaders(true));
        co_return getAPIResponse(
            co_await receive(networkAccess().sendCustomRequest(request, "DELETE", QByteArrayLiteral("{}")), {}));
    }(std::move(path)));
}

QCoro::Task<APIResponse<QJsonValue>> APIRequest::multiPartRequest(QString path, QList<MultipartFile> files,
                                                                  MultipartFields fields,
                                                                  QPointer<UploadMonitor> monitor)
{
    return catchErrors([](QString path, QList<MultipartFile> files, MultipartFields fields,
                          QPointer<UploadMonitor> monitor) -> QCoro::Task<APIResponse<QJsonValue>> {
        if (monitor && monitor->isCancelled())
            throw RequestFailure{APIErrors::defaultError, QStringLiteral("upload cancelled")};
        const QNetworkRequest request = buildRequest(path, getHeaders(true, true));
        MultipartBody body(multipartTexts(fields), files);
        const HttpResponse response = co_await sendMultipart(request, body, monitor);
        if (response.isRedirect())
            co_return redirectFailure(response);
        const QJsonValue answer = decodeData(response);
        if (response.isSuccess())
            co_return APIResponse<QJsonValue>::success(answer);
        co_return failureFromStatus(response, answer, QString::fromUtf8(response.reasonPhrase));
    }(std::move(path), std::move(files), std::move(fields), std::move(monitor)));
}
