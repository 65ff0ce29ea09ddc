// The service's records: an answer's body read as the request layer reads it, then as
// each kind of record and as a list of each.
#include "fuzz_input.h"

#include "apple_development/developer_account.h"
#include "builds/build.h"
#include "builds/build_connect_model.h"
#include "commons/http/api_request.h"
#include "commons/http/request_failure.h"
#include "commons/http/response_records.h"
#include "team/team.h"
#include "user/question.h"
#include "user/token_model.h"
#include "user/user.h"

namespace {

template<typename Record>
void readAs(const QJsonValue &body)
{
    if (const auto record = Record::fromJson(body.toObject())) {
        if constexpr (requires { record->toJson(); })
            require(Record::fromJson(record->toJson()).has_value(), "a record written out reads back");
    }
    recordsOf<Record>(APIResponse<QJsonValue>::success(body), QStringLiteral("records"));
}

template<typename... Records>
void readAsEach(const QJsonValue &body)
{
    (readAs<Records>(body), ...);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    try {
        const QJsonValue body = ApiRequestDetail::decodeData(HttpResponse{200, "OK", {}, bytesOf(data, size)});
        readAsEach<Build, BuildConnectModel, Question, User, TokenModel, Team, DeveloperAccount, Application>(body);
    } catch (const RequestFailure &) {
        // A body that is not JSON: the request layer's failure, nothing to read.
    }
    return 0;
}
