/*
 * Decides whether to offer the user a newer version. run() takes a snapshot of the system, the
 * installed version and the ignored version, fetches the feed, parses it into items and passes
 * both to decideFrom(), which filters the items and picks the highest version. A failed fetch or
 * an unreadable feed yields an empty list, so trouble on the way looks the same as having no
 * update. The preferences carry the user's choice to ignore a version from one run to the next.
 */
#include "app/update_check.h"

#include "commons/settings.h"
#include "commons/dev_log.h"
#include "commons/http/bounded_body.h"
#include "commons/http/network_access.h"
#include "commons/platform/system_name.h"
#include "commons/utils/web_address.h"

#include <QCoroNetworkReply>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QSettings>
#include <QStringDecoder>
#include <QSysInfo>
#include <QXmlStreamReader>

namespace {

const QString ignoredKey = QStringLiteral("updateCheck/ignoredVersion");
const QString lastShownKey = QStringLiteral("updateCheck/lastDialogTime");
const QString lastOfferedKey = QStringLiteral("updateCheck/lastOfferedVersion");
// A namespace identifier, compared with what the feed declares and never fetched.
const QString sparkle = QStringLiteral("http://www.andymatuschak.org/xml-namespaces/sparkle");

// Whether `version` of the system lies within the item's bounds (absent bounds admit all).
bool admits(const AppcastItem &item, const QString &version)
{
    // A system version that does not parse passes only items without bounds, while a bound that
    // does not parse counts as absent. Both ends are inclusive, and short versions are filled with
    // zeros: a maximum of "14" means 14.0.0, so a 14.5 system lies above it.
    const auto system = SemanticVersion::parse(version);
    if (!system)
        return item.minimumSystemVersion.isEmpty() && item.maximumSystemVersion.isEmpty();
    const auto minimum = SemanticVersion::parse(item.minimumSystemVersion);
    const auto maximum = SemanticVersion::parse(item.maximumSystemVersion);
    return (!minimum || SemanticVersion::compare(*system, *minimum) >= 0)
           && (!maximum || SemanticVersion::compare(*system, *maximum) <= 0);
}

// An item whose download address may not be opened is not offered at all, critical
// or not: the feed could otherwise make "UPDATE NOW" open a local file or program.
bool hasOpenableAddress(const AppcastItem &item, bool localEnvironment)
{
    if (isOpenableAddress(item.downloadUrl, localEnvironment ? Environment::local : Environment::prod))
        return true;
    devWarning(QStringLiteral("update feed: version %1 not offered, its address cannot be opened: %2")
                   .arg(item.version.text, loggableAddress(item.downloadUrl)));
    return false;
}

// False on the first call in the process and true on every later one.
bool processRunOnce()
{
    static bool shown = false;
    return std::exchange(shown, true);
}

// A feed of many versions is a few kilobytes; a larger answer is not a feed.
constexpr qint64 appcastSizeLimit = 4 * 1024 * 1024;

// The feed's items; none when it fails, is larger than `appcastSizeLimit` or stays
// silent for `timeLimit`.
QCoro::Task<QList<AppcastItem>> fetchAppcast(std::chrono::milliseconds timeLimit)
{
    QNetworkRequest request(QUrl(settings().base + QStringLiteral("/tarnix-desktop/tarnix-desktop-appcast/")));
    // Unlike the service's API, the feed carries no token: it may move, though never from HTTPS to HTTP.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    const OwnedReply reply(networkAccess().get(request));
    BoundedBody body(*reply, appcastSizeLimit);
    // False means the reply did not finish within the limit; abort() then stops the transfer,
    // which would otherwise go on.
    if (!co_await qCoro(reply.get()).waitForFinished(timeLimit)) {
        devWarning(QStringLiteral("update feed did not answer in time"));
        reply->abort();
        co_return {};
    }
    body.take();
    // Size is judged before the reply's error, so an oversized answer is logged as such even when
    // the reply also reports an error.
    if (body.tooLarge()) {
        devWarning(QStringLiteral("update feed ignored: its answer is larger than %1 bytes").arg(appcastSizeLimit));
        co_return {};
    }
    if (reply->error() != QNetworkReply::NoError) {
        devWarning(QStringLiteral("update feed unreachable: ") + reply->errorString());
        co_return {};
    }
    auto decoder = QStringDecoder(QStringDecoder::Utf8);
    co_return parseAppcast(decoder(body.takeBody()));
}

} // namespace

// "1.2-beta.1+7" gives the numbers 1, 2, 0 and the pre-release parts "beta" and "1". The build
// part after "+" is cut off before parsing and plays no role in comparison, but stays in `text`.
// An empty, negative or non-numeric part, as in "1..2" or "v1.2", makes the whole version invalid.
std::optional<SemanticVersion> SemanticVersion::parse(const QString &text)
{
    QString core = text.trimmed();
    if (core.isEmpty())
        return std::nullopt;
    core = core.section(u'+', 0, 0);
    SemanticVersion version;
    version.text = text.trimmed();
    const qsizetype dash = core.indexOf(u'-');
    if (dash >= 0) {
        version.preRelease = core.mid(dash + 1).split(u'.');
        core = core.left(dash);
    }
    for (const QString &part : core.split(u'.')) {
        bool ok = false;
        const int number = part.toInt(&ok);
        if (!ok || number < 0)
            return std::nullopt;
        version.numbers.append(number);
    }
    while (version.numbers.size() < 3)
        version.numbers.append(0);
    return version;
}

// Only the sign of the result has meaning: negative when a comes first, zero when they rank equal.
// Numbers are compared as numbers, so 1.10.0 is above 1.9.0, and value() supplies 0 past the end
// of the shorter list.
int SemanticVersion::compare(const SemanticVersion &a, const SemanticVersion &b)
{
    for (qsizetype index = 0; index < std::max(a.numbers.size(), b.numbers.size()); ++index) {
        const int difference = a.numbers.value(index) - b.numbers.value(index);
        if (difference != 0)
            return difference;
    }
    // A pre-release comes before its release.
    if (a.preRelease.isEmpty() || b.preRelease.isEmpty())
        return int(a.preRelease.isEmpty()) - int(b.preRelease.isEmpty());
    // Reached only when both are pre-releases. Numeric parts compare by value and come before
    // words, so 1.0.0-1 is below 1.0.0-alpha.
    for (qsizetype index = 0; index < std::min(a.preRelease.size(), b.preRelease.size()); ++index) {
        bool aNumeric = false;
        bool bNumeric = false;
        const int aNumber = a.preRelease.at(index).toInt(&aNumeric);
        const int bNumber = b.preRelease.at(index).toInt(&bNumeric);
        int difference = 0;
        if (aNumeric && bNumeric)
            difference = aNumber - bNumber;
        else if (aNumeric != bNumeric)
            difference = aNumeric ? -1 : 1;
        else
            difference = a.preRelease.at(index).compare(b.preRelease.at(index));
        if (difference != 0)
            return difference;
    }
    // All shared parts are equal, so the longer list is the later one: "beta" comes before
    // "beta.1".
    return int(a.preRelease.size() - b.preRelease.size());
}

// Reads the feed in one pass, filling `item` between its start and end tags. Elements outside an
// item are passed over, and an item without a usable version is dropped.
QList<AppcastItem> parseAppcast(const QString &feed)
{
    QList<AppcastItem> items;
    QXmlStreamReader xml(feed);
    std::optional<AppcastItem> item;
    // The version may stand in an element of its own or on the enclosure, in either order, so both
    // are kept until the item ends; the element wins when both are present.
    QString elementVersion;
    QString enclosureVersion;
    while (!xml.atEnd()) {
        xml.readNext();
        if (xml.isStartElement()) {
            const auto name = xml.name();
            const bool isSparkle = xml.namespaceUri() == sparkle;
            if (name == u"item") {
                item = AppcastItem();
                elementVersion.clear();
                enclosureVersion.clear();
            } else if (item && name == u"enclosure") {
                const QXmlStreamAttributes attributes = xml.attributes();
                item->downloadUrl = attributes.value(QStringLiteral("url")).toString();
                item->os = attributes.value(sparkle, QStringLiteral("os")).toString();
                enclosureVersion = attributes.value(sparkle, QStringLiteral("version")).toString();
            } else if (item && isSparkle && name == u"version") {
                elementVersion = xml.readElementText();
            } else if (item && isSparkle && name == u"minimumSystemVersion") {
                item->minimumSystemVersion = xml.readElementText();
            } else if (item && isSparkle && name == u"maximumSystemVersion") {
                item->maximumSystemVersion = xml.readElementText();
            } else if (item && isSparkle && name == u"criticalUpdate") {
                item->critical = true;
            }
        } else if (xml.isEndElement() && xml.name() == u"item" && item) {
            const auto version = SemanticVersion::parse(elementVersion.isEmpty() ? enclosureVersion : elementVersion);
            if (version) {
                item->version = *version;
                items.append(*item);
            }
            item.reset();
        }
    }
    // An error anywhere discards the items already read, so a truncated feed offers nothing.
    if (xml.hasError()) {
        devWarning(QStringLiteral("update feed is not readable: ") + xml.errorString());
        return {};
    }
    return items;
}

// A product version without a numeric form, such as "unknown", does not parse, so admits() then
// accepts only items without bounds.
SystemInfo SystemInfo::current()
{
    return {systemName(), QSysInfo::productVersion()};
}

const QStringList UpdateCheck::supportedSystems{"linux", "macos", "windows"};

// The preferences are held by reference and have to outlive this object.
UpdateCheck::UpdateCheck(QSettings &preferences, SystemInfo system, QString installedVersion, bool localEnvironment)
    : m_preferences(preferences)
    , m_system(std::move(system))
    , m_installedVersion(std::move(installedVersion))
    , m_localEnvironment(localEnvironment)
{
}

UpdateCheck::DecisionInputs UpdateCheck::decisionInputs() const
{
    return {m_system, m_installedVersion, m_preferences.value(ignoredKey).toString(), m_localEnvironment};
}

// Starts from "nothing to offer", with the installed version as the offered one. If the installed
// version does not parse, no item counts as newer.
UpdateDecision UpdateCheck::decideFrom(const DecisionInputs &inputs, const QList<AppcastItem> &items)
{
    UpdateDecision decision;
    decision.installedVersion = inputs.installedVersion;
    decision.offeredVersion = inputs.installedVersion;
    const auto installed = SemanticVersion::parse(inputs.installedVersion);
    const AppcastItem *best = nullptr;
    for (const AppcastItem &item : items) {
        // An item that names no system is meant for all of them.
        if (!item.os.isEmpty() && item.os.compare(inputs.system.os, Qt::CaseInsensitive) != 0)
            continue;
        // The address is checked last, so the log mentions only items that would otherwise have
        // suited this system.
        if (!admits(item, inputs.system.version) || !hasOpenableAddress(item, inputs.localEnvironment))
            continue;
        const bool newer = installed && SemanticVersion::compare(item.version, *installed) > 0;
        // A critical item blocks even when a higher version is offered in its place. With 1.2.0
        // installed, a critical 1.3.0 and an ordinary 1.4.0 give an offer of 1.4.0 that blocks,
        // and having ignored 1.4.0 does not hide it.
        decision.blocking = decision.blocking || (item.critical && newer);
        if (!best || SemanticVersion::compare(item.version, best->version) > 0)
            best = &item;
    }
    const bool available = best && installed && SemanticVersion::compare(best->version, *installed) > 0;
    // The best item is reported even when it is not newer than the installed version; only
    // showDialog tells whether to offer it.
    if (best) {
        decision.offeredVersion = best->version.text;
        decision.downloadUrl = best->downloadUrl;
    }
    const bool ignored = best && best->version.text == inputs.ignoredVersion;
    decision.showDialog = available && (decision.blocking || !ignored);
    // Developers see the dialog once per run, update or not.
    if (inputs.localEnvironment && !processRunOnce())
        decision.showDialog = true;
    return decision;
}

UpdateDecision UpdateCheck::decide(const QList<AppcastItem> &items) const
{
    return decideFrom(decisionInputs(), items);
}

// The inputs are taken by value, so they stay valid while the coroutine is suspended. On a system
// outside supportedSystems the feed is not requested, and the decision is made from an empty list.
QCoro::Task<UpdateDecision> UpdateCheck::fetchAndDecide(DecisionInputs inputs, std::chrono::milliseconds timeLimit)
{
    QList<AppcastItem> items;
    if (supportedSystems.contains(inputs.system.os))
        items = co_await fetchAppcast(timeLimit);
    co_return decideFrom(inputs, items);
}

// The preferences are read at the moment of the call, so a version ignored while the feed is
// loading does not affect this result.
QCoro::Task<UpdateDecision> UpdateCheck::run() const
{
    return fetchAndDecide(decisionInputs(), m_feedTimeLimit);
}

void UpdateCheck::rememberShown(const UpdateDecision &decision, const QDateTime &when)
{
    m_preferences.setValue(lastShownKey, when);
    m_preferences.setValue(lastOfferedKey, decision.offeredVersion);
}

// Holds one version at a time. decideFrom() compares it as exact text with the best item's
// version, so a later release, or the same one spelled differently, is offered again.
void UpdateCheck::ignore(const QString &version)
{
    m_preferences.setValue(ignoredKey, version);
}
