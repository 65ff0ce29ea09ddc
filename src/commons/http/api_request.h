#pragma once

#include "commons/http/api_response.h"
#include "commons/http/http_response.h"
#include "commons/http/multipart_body.h"
#include "commons/http/upload_monitor.h"

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <limits>

class QObject;

using Headers = QList<QPair<QByteArray, QByteArray>>;

// Text fields of a multipart request, in the order they are sent.
using MultipartFields = QList<QPair<QString, QJsonValue>>;

// A JSON object whose members are written in the order given (QJsonObject sorts them).
struct OrderedJsonObject {
    explicit OrderedJsonObject(QList<QPair<QString, QJsonValue>> members)
        : members(std::move(members))
    {
    }
    QByteArray toJson() const;

    QList<QPair<QString, QJsonValue>> members;
};

// Where a download goes, piece by piece as it arrives.
struct StreamedBody {
    // False stops the transfer (the piece could not be stored).
    std::function<bool(QByteArrayView piece)> write;
    // The bytes received so far and the size announced (-1 when unknown).
    std::function<void(qint64 received, qint64 total)> progress = [](qint64, qint64) {};
    // Told the size a successful answer announces (-1 when unknown) before any
    // piece arrives; false stops the transfer (it could not be stored).
    std::function<bool(qint64 announced)> accept = [](qint64) { return true; };
};

// The largest JSON answer taken whole into memory.
constexpr qint64 jsonBodyLimit = 32 * 1024 * 1024;

// What a request takes of its answer, and for how long it may run.
struct RequestLimits {
    // The largest body taken; an answer that announces or sends more fails
    // without more of it being read.
    qint64 maximumBodySize = jsonBodyLimit;
    // Whether the request must end within the overall limit (network_access.h).
    // An upload or a download sets it to false: it shows its progress and can be
    // cancelled instead, and still fails when nothing moves for the inactivity limit.
    bool overallTimeLimit = true;
};

// Every request to the service. Paths are relative to the REST root and carry no
// leading "/". No operation ever throws: failures come back as failed responses.
class APIRequest {
public:
    static QCoro::Task<APIResponse<QJsonValue>> get(QString path, RequestLimits limits = {});
    // A GET whose successful answer is handed back untouched (downloads); a failed
    // one is decoded like any other. A download held in memory gives its own
    // `limits`: its largest size, and no overall time limit.
    static QCoro::Task<APIResponse<HttpResponse>> getRaw(QString path, RequestLimits limits = {});
    // A GET whose successful answer goes to `body` as it arrives, never held whole;
    // the data is the number of bytes received. A failed answer is decoded like any
    // other and reaches no `body`. The transfer is abandoned, as a failure, when
    // `body` refuses a piece or `owner` (when given) goes away. Being a download, it
    // has no overall time limit; an answer past `maximumBodySize` fails as too large.
    static QCoro::Task<APIResponse<qint64>> getStreamed(QString path, StreamedBody body, QObject *owner,
                                                        qint64 maximumBodySize = std::numeric_limits<qint64>::max());
    static QCoro::Task<APIResponse<QJsonValue>> post(QString path, QJsonObject body = {}, bool authenticated = true);
    // A POST whose body keeps its members in the order given.
    static QCoro::Task<APIResponse<QJsonValue>> postOrdered(QString path, OrderedJsonObject body,
                                                            bool authenticated = true);
    static QCoro::Task<APIResponse<QJsonValue>> deleteRequest(QString path);
    // `monitor`, when given, follows the bytes sent and can stop the transfer. Being
    // an upload, it has no overall time limit.
    static QCoro::Task<APIResponse<QJsonValue>> multiPartRequest(QString path, QList<MultipartFile> files,
                                                                 MultipartFields fields,
                                                                 QPointer<UploadMonitor> monitor = nullptr);
};

// The building blocks of the operations above; public so that their rules can
// be checked one by one.
namespace ApiRequestDetail {

// Throws RequestFailure (defaultError) for an authenticated request without a token.
Headers getHeaders(bool authenticated, bool isMultipartRequest = false);
// Throws RequestFailure (defaultError) for a path with a "." or ".." segment.
QString requestAddress(const QString &path);
QByteArray platformName();

// Both throw RequestFailure for an undecodable body or a body of the wrong shape.
APIResponse<QJsonValue> getAPIResponse(const HttpResponse &response);
QJsonValue decodeData(const HttpResponse &response);
QMap<QString, QString> getErrorsDict(const QJsonValue &body);

// The text a multipart field or a field error takes for a JSON value.
QString jsonValueText(const QJsonValue &value);

} // namespace ApiRequestDetail
