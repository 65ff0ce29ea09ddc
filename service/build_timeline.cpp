/*
 * Holds the fixed step lists that the runner plays through, and the display texts for their codes.
 * A build runs the common list followed by one of the other two, each delay being the wait before
 * its step. The lists are built on first use and live until the program ends, so the returned
 * references stay valid.
 */
#include "build_timeline.h"

#include <QHash>

// Must not be empty, since BuildRunner::start() reads the first step's delay. These delays add up
// to 4.5 seconds.
const QList<TimelineStep> &commonTimeline()
{
    static const QList<TimelineStep> steps{
        {1.0, "waiting_instance", "", {"Waiting for a macOS machine..."}},
        {2.0, "in_progress", "preparing", {"Machine reserved.", "Unpacking the project archive..."}},
        {0.5, "", "", {"Project unpacked.", "Installing Flutter..."}},
        {0.5, "", "installing_dependencies", {"Running flutter pub get...", "Resolving dependencies..."}},
        {0.5, "", "", {"Got dependencies!", "Running pod install..."}},
    };
    return steps;
}

// The "config" step has to stay last: the runner queues nothing after it.
const QList<TimelineStep> &configurationTimeline()
{
    static const QList<TimelineStep> steps{
        {0.5, "", "opening_remote_desktop", {"Pods installed.", "Opening remote access..."}},
        {0.5, "config", "waiting_for_user", {"Remote access is ready: connect to configure your project."}},
    };
    return steps;
}

// No step sets an end status, because the runner chooses between success and failure after the
// last one.
const QList<TimelineStep> &compileTimeline()
{
    static const QList<TimelineStep> steps{
        {0.5, "", "building", {"Pods installed.", "Running Xcode build..."}},
        {0.5, "", "", {"Compiling Dart code...", "Building App.framework..."}},
        {0.5, "", "signing", {"Xcode build done.", "Signing the application..."}},
        // Flutter marks what it made with a check mark: not all log text is ASCII.
        {0.5, "", "exporting", {"Exporting the archive...", "\u2713 Built build/ios/ipa/Runner.ipa (21.4MB)"}},
    };
    return steps;
}

QString statusLabel(const QString &statusCode)
{
    // A code without an entry is returned as it is, so a new status still shows something.
    static const QHash<QString, QString> labels{
        {"created", "Created"},         {"waiting_instance", "Waiting for a machine"},
        {"in_progress", "In progress"}, {"config", "Configuration"},
        {"succeeded", "Succeeded"},     {"failed", "Failed"},
        {"stopped", "Stopped"},
    };
    return labels.value(statusCode, statusCode);
}

QString substatusLabel(const QString &substatusCode)
{
    static const QHash<QString, QString> labels{
        {"preparing", "Preparing the machine"},
        {"installing_dependencies", "Installing dependencies"},
        {"opening_remote_desktop", "Opening remote access"},
        {"waiting_for_user", "Waiting for you"},
        {"building", "Building"},
        {"signing", "Signing"},
        {"exporting", "Exporting"},
        {"done", "Done"},
    };
    return labels.value(substatusCode, substatusCode);
}
