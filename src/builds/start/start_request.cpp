/*
 * Translates the form's values into what the services take: the build request, and the tunnel of a
 * configuration build. Nothing is reported from here, so the form's checks have to run first.
 */
#include "builds/start/start_request.h"

#include "builds/archive/project_packer.h"
#include "builds/project/form_texts.h"

namespace {

// Turns a blank field into an absent value, so that the request can tell it from typed text.
std::optional<QString> unlessEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional(text);
}

} // namespace

BuildStartRequest startRequestOf(const StartFormValues &values)
{
    const auto &application = values.selectedApplication();
    // Designated initializers must follow the order in which BuildStartRequest declares its
    // members.
    return {
        .appVersion = unlessEmpty(values.appVersion),
        .application = application ? std::optional(application->key) : std::nullopt,
        .buildNumber = parseInteger(values.buildNumber),
        .buildType = values.selectedBuildType(),
        .flavor = unlessEmpty(values.flavor),
        .flutterVersion = unlessEmpty(values.flutterVersionText()),
        .minimalIosVersion = unlessEmpty(values.minimalIosVersion),
        .mode = values.selectedMode(),
        .target = unlessEmpty(values.target),
        .archivePath = archivePath(values.folder.value_or(QString())),
    };
}

std::optional<TunnelInformation> tunnelInformationOf(const StartFormValues &values)
{
    if (values.selectedBuildType() != u"configuration" || values.tunnelPort.isEmpty())
        return std::nullopt;
    const auto port = parsePort(values.tunnelPort);
    if (!port)
        return std::nullopt;
    const auto remotePort = parsePort(values.tunnelRemotePort);
    // An unusable port drops the whole tunnel, whereas an empty or unusable remote port only
    // leaves that member unset.
    return TunnelInformation{*port, values.tunnelHost, remotePort ? std::optional<int>(*remotePort) : std::nullopt};
}
