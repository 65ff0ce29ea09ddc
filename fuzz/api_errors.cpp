// A refused request: its status and body read into a failure, whose field texts each
// form then takes into its errors record.
#include "fuzz_input.h"

#include "apple_development/application_create_import_errors.h"
#include "apple_development/apple_add_errors.h"
#include "builds/build_errors.h"
#include "commons/http/api_request.h"
#include "commons/http/request_failure.h"
#include "team/team_add_member_errors.h"
#include "team/team_create_errors.h"
#include "user/credentials_errors.h"

namespace {

template<typename... Forms>
void readFieldErrors(const QMap<QString, QString> &errors)
{
    (Forms::fromJson(errors), ...);
}

} // namespace

// The first byte chooses the status among the failures; the rest is the body.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const HttpResponse response{400 + data[0] % 200, "Bad Request", {}, bytesOf(data + 1, size - 1)};
    try {
        const APIResponse<QJsonValue> failure = ApiRequestDetail::getAPIResponse(response);
        require(failure.error && !failure.data, "a failure status gives a failure");
        readFieldErrors<BuildErrors, CredentialsErrors, CredentialsRegisterErrors, TeamAddMemberErrors,
                        TeamCreateErrors, ApplicationCreateImportErrors, AppleAddErrors>(failure.errors);
    } catch (const RequestFailure &) {
        // A body of the wrong shape: the request layer's failure, with no field texts.
    }
    return 0;
}
