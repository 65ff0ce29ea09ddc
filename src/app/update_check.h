#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>

#include <QCoroTask>

#include <chrono>
#include <optional>

class QSettings;

// A semantic version (major.minor.patch, optional pre-release and build).
struct SemanticVersion {
    QList<int> numbers;
    QStringList preRelease;

    static std::optional<SemanticVersion> parse(const QString &text);
    // <0, 0 or >0; build metadata is ignored.
    static int compare(const SemanticVersion &a, const SemanticVersion &b);
    QString text;
};

// One published version of the client in the update feed.
struct AppcastItem {
    QString downloadUrl;
    SemanticVersion version;
    QString os; // empty: every system
    QString minimumSystemVersion;
    QString maximumSystemVersion;
    bool critical = false;
};

// The feed's items; a feed that is not XML has none. Items without a readable
// version are skipped.
QList<AppcastItem> parseAppcast(const QString &feed);

// The system the update check runs on.
struct SystemInfo {
    QString os; // "linux", "macos", "windows", or anything else
    QString version; // the operating system's version
    static SystemInfo current();
};

// What the splash screen is to do about updates.
struct UpdateDecision {
    bool showDialog = false;
    bool blocking = false;
    QString installedVersion;
    QString offeredVersion;
    QString downloadUrl;
};

// The choice made in the update dialog.
enum class UpdateChoice { ignore, later, updateNow };

// Decides from the feed, the installed version and what the user chose before.
// Remembers, in `preferences`, when a dialog was shown, what it offered and
// which version the user ignored.
class UpdateCheck {
public:
    UpdateCheck(QSettings &preferences, SystemInfo system, QString installedVersion, bool localEnvironment);

    UpdateDecision decide(const QList<AppcastItem> &items) const;
    // Fetches the feed with a plain GET and decides; a feed that is unreachable or
    // has not answered within the feed time limit offers nothing. Everything the
    // decision needs is read when called: the check may be gone when the feed arrives.
    QCoro::Task<UpdateDecision> run() const;
    // The dialog was shown.
    void rememberShown(const UpdateDecision &decision, const QDateTime &when);
    void ignore(const QString &version);
    // Tests shorten the wait for the feed.
    void setFeedTimeLimit(std::chrono::milliseconds limit) { m_feedTimeLimit = limit; }

    static const QStringList supportedSystems;

private:
    // What a decision reads, copied out of the check.
    struct DecisionInputs {
        SystemInfo system;
        QString installedVersion;
        QString ignoredVersion;
        bool localEnvironment = false;
    };

    DecisionInputs decisionInputs() const;
    static UpdateDecision decideFrom(const DecisionInputs &inputs, const QList<AppcastItem> &items);
    // Takes its inputs by value: the check that started it may be gone when the feed arrives.
    static QCoro::Task<UpdateDecision> fetchAndDecide(DecisionInputs inputs, std::chrono::milliseconds timeLimit);

    QSettings &m_preferences;
    SystemInfo m_system;
    QString m_installedVersion;
    bool m_localEnvironment;
    std::chrono::milliseconds m_feedTimeLimit = std::chrono::seconds(10);
};
