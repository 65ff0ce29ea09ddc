#pragma once

#include <QString>

// Kinds of failure that happen before or instead of an HTTP answer.
enum class APIErrors { formatError, timeOutError, socketError, defaultError };

// "APIErrors." followed by the value's name.
QString apiErrorsText(APIErrors kind);
