#pragma once

#include "commons/http/api_errors.h"

#include <QString>

// Thrown inside the request layer only; `catchErrors` turns it into a failure
// result, so no caller of the layer ever sees it.
struct RequestFailure {
    APIErrors kind;
    QString message;
    QString detail = {}; // the text for the user, when the failure has one
};
