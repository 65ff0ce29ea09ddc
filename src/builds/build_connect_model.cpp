/*
 * Reads connection details from the service's JSON, all or nothing: the members are collected
 * first and judged together in one check before the model is returned.
 */
#include "builds/build_connect_model.h"

#include "commons/json_fields.h"

std::optional<BuildConnectModel> BuildConnectModel::fromJson(const QJsonObject &json)
{
    JsonFields fields(json);
    BuildConnectModel model;
    model.key = fields.text("key");
    model.name = fields.text("name");
    model.hostIp = fields.text("host_ip");
    fields.text("remote_desktop_status");
    model.rustdeskId = fields.text("rustdesk_id");
    model.rustdeskPassword = fields.text("rustdesk_password");
    const auto remoteDesktopPort = fields.optionalInteger("remote_desktop_port");
    const auto sshPort = fields.optionalInteger("ssh_port");
    model.password = fields.text("password");
    model.stopTime = QDateTime::fromString(fields.text("stop_time"), Qt::ISODateWithMs);
    model.hostKeyFingerprints = fields.optionalTexts("host_key_fingerprints");
    // A missing port does not make ok() false, so both are tested here; an unreadable stop time
    // parses to an invalid QDateTime and is refused too.
    if (!fields.ok() || !remoteDesktopPort || !sshPort || !model.stopTime.isValid())
        return std::nullopt;
    model.remoteDesktopPort = *remoteDesktopPort;
    model.sshPort = *sshPort;
    return model;
}
