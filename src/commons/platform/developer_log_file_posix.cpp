#include "commons/platform/developer_log_file.h"

QString developerLogFile()
{
    // A program started from a desktop menu logs to the session's journal.
    return {};
}
