/*
 * Reads a team from JSON, all or nothing: one bad manager, member, application or account leaves
 * the whole result empty.
 */
#include "team/team.h"

#include "commons/json_fields.h"

std::optional<Team> Team::fromJson(const QJsonObject &json)
{
    JsonFields fields(json);
    Team team{fields.text("key"), fields.text("name"), std::nullopt, {}, {}, {}};
    if (const auto manager = fields.optionalObject("manager")) {
        JsonFields managerFields(*manager);
        team.manager = TeamManager{managerFields.text("username"), managerFields.text("email")};
        // The manager is read through its own `JsonFields`, so it needs its own check.
        if (!managerFields.ok())
            return std::nullopt;
    }
    for (const QJsonValue &member : fields.optionalArray("members")) {
        if (!member.isString())
            return std::nullopt;
        team.members.append(member.toString());
    }
    for (const QJsonValue &value : fields.optionalArray("applications")) {
        // A value that is no object becomes an empty one here, and `Application::fromJson` decides
        // on it.
        const auto application = Application::fromJson(value.toObject());
        if (!application)
            return std::nullopt;
        team.applications.append(*application);
    }
    for (const QJsonValue &value : fields.optionalArray("apple_developer_accounts")) {
        const auto account = DeveloperAccount::fromJson(value.toObject());
        if (!account)
            return std::nullopt;
        team.appleDeveloperAccounts.append(*account);
    }
    // Asked last, once all reads from `fields` have been made.
    if (!fields.ok())
        return std::nullopt;
    return team;
}

bool Team::isManager(const std::optional<QString> &username) const
{
    // Both sides must be present, and the names are compared case-sensitively.
    return manager && username && *username == manager->username;
}
