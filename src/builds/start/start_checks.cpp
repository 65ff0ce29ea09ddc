/*
 * Checks the start form in two independent passes. validateStartFields judges the text typed into
 * fields, failedStartChecks the choices a start needs, and neither calls the other, so a form that
 * passes one may still fail the other. Both go on after a failure, so that the user sees the
 * problems together.
 */
#include "builds/start/start_checks.h"

#include "builds/label_map.h"
#include "builds/project/form_texts.h"
#include "commons/locator.h"
#include "commons/validation.h"
#include "l10n/l10n.h"

#include <QRegularExpression>

namespace {

const QString configuration = QStringLiteral("configuration");

std::optional<QString> unlessMatching(const QString &text, const QRegularExpression &shape, const QString &message)
{
    // Empty text passes, so a field checked here may be left blank; only text of the wrong shape
    // gets the message.
    if (text.isEmpty() || shape.match(text).hasMatch())
        return std::nullopt;
    return message;
}

std::optional<QString> unlessPort(const QString &text)
{
    if (text.isEmpty() || parsePort(text))
        return std::nullopt;
    return locator().get<L10n>().buildsStartFormPortValidator();
}

} // namespace

bool StartFieldMessages::any() const
{
    return minimalIosVersion || appVersion || buildNumber || target || tunnelPort || tunnelRemotePort;
}

StartFieldMessages validateStartFields(const StartFormValues &values, OpenPanels open)
{
    const L10n &l10n = locator().get<L10n>();
    StartFieldMessages messages;
    if (open.advancedSettings) {
        // The anchors make the whole text count: 13.0 has this shape, while 13 and 13.0.1 do not.
        static const QRegularExpression iosVersion(QStringLiteral(R"(^[0-9]+\.[0-9]+$)"));
        static const QRegularExpression appVersion(QStringLiteral(R"(^[0-9]+\.[0-9]+\.[0-9]+$)"));
        messages.minimalIosVersion =
            unlessMatching(values.minimalIosVersion, iosVersion, l10n.buildsStartFormMinimalIOSVersionWrongFormat());
        messages.appVersion =
            unlessMatching(values.appVersion, appVersion, l10n.buildsStartFormAppVersionWrongFormat());
        messages.buildNumber = validateInput(values.buildNumber, {false, {}, InputKind::signedInteger, {}});
        // A missing target is reported only once a folder is chosen; without one,
        // failedStartChecks reports the folder.
        if (values.folder && values.target.isEmpty())
            messages.target = l10n.buildsStartFormTargetValidator();
    }
    if (values.selectedBuildType() == configuration) {
        messages.tunnelPort = unlessPort(values.tunnelPort);
        messages.tunnelRemotePort = unlessPort(values.tunnelRemotePort);
    }
    return messages;
}

std::optional<BuildErrors> failedStartChecks(const StartFormValues &values)
{
    const L10n &l10n = locator().get<L10n>();
    const QString &buildType = values.selectedBuildType();
    const auto &version = values.selectedFlutterVersion();
    const auto &offered = values.flutterVersions();
    BuildErrors errors;
    bool failed = false;
    // Sets the message and the flag together, so a new check that goes through here cannot be left
    // out of the result.
    const auto fail = [&failed](std::optional<QString> &field, const QString &message) {
        field = message;
        failed = true;
    };
    if (!values.folder)
        fail(errors.folder, l10n.buildsStartFormFolderValidator());
    // A configuration build may start without an application.
    if (buildType != configuration && !values.selectedApplication())
        fail(errors.application, l10n.buildsStartFormApplicationValidator());
    if (!buildTypeMap().containsValue(buildType))
        fail(errors.buildType, l10n.buildsStartFormBuildTypeValidator());
    // Without a list of offered versions, whatever version is selected passes; with one, the
    // selection must also be in it.
    if (!version || (offered && !offered->contains(*version)))
        fail(errors.flutterVersion, l10n.buildsStartFormFlutterVersionValidator());
    if (!modeMap().containsValue(values.selectedMode()))
        fail(errors.mode, l10n.buildsStartFormModeValidator());
    // The host is required only once a port is typed, since tunnelInformationOf asks for no tunnel
    // while the port is empty.
    if (buildType == configuration && !values.tunnelPort.isEmpty() && values.tunnelHost.isEmpty())
        fail(errors.tunnelHost, l10n.buildsStartFormTunnelHostValidator());
    return failed ? std::optional(errors) : std::nullopt;
}
