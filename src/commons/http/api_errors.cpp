/*
 * Maps each failure kind to the fixed text that failureOf() puts in the developer log.
 */
#include "commons/http/api_errors.h"

QString apiErrorsText(APIErrors kind)
{
    switch (kind) {
    case APIErrors::formatError:
        return QStringLiteral("APIErrors.formatError");
    case APIErrors::timeOutError:
        return QStringLiteral("APIErrors.timeOutError");
    case APIErrors::socketError:
        return QStringLiteral("APIErrors.socketError");
    case APIErrors::defaultError:
        return QStringLiteral("APIErrors.defaultError");
    }
    // Getting here is undefined behaviour, so a new kind needs its own case.
    Q_UNREACHABLE();
}
