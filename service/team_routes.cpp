// Teams, their members, and the applications and developer accounts they share.

#include "http_util.h"
#include "records_json.h"
#include "service.h"

#include <QJsonArray>

namespace {

// The team of the route if the user belongs to it; with `managerOnly`, 403 for
// members who do not manage it. Answers and yields null otherwise.
QJsonObject *teamFor(Service &service, const QString &username, const QString &key, httplib::Response &response,
                     bool managerOnly)
{
    // Asked before the lookup below, because operator[] on a QMap would insert an empty team under
    // an unknown key.
    if (!service.store.teams.contains(key)) {
        Http::notFound(response);
        return nullptr;
    }
    // A reference into the store's map, not a copy: what callers change through the returned
    // pointer is changed in the store. It holds only under the lock and until the team is removed.
    QJsonObject &team = service.store.teams[key];
    const bool manager = team.value(u"manager").toString() == username;
    // An outsider gets the same answer as for an unknown key, so the reply does not reveal that
    // the team exists.
    if (!manager && !team.value(u"members").toArray().contains(username)) {
        Http::notFound(response);
        return nullptr;
    }
    if (managerOnly && !manager) {
        Http::detail(response, 403, QStringLiteral("Only the team's manager can change it."));
        return nullptr;
    }
    return &team;
}

void createTeam(Service &service, const httplib::Request &request, httplib::Response &response)
{
    const auto input = service.authenticateWithBody(request, response);
    if (!input)
        return;
    const QString &username = input->username;
    const QJsonObject &body = input->body;
    FieldCheck check(body);
    const QString name = check.text("name").trimmed();
    // The length is measured after trimming, so 100 characters between two spaces pass. A name
    // that already has an error is not given a second one.
    if (!check.hasError("name") && name.size() > 100)
        check.error("name", "Ensure this field has no more than 100 characters.");
    if (check.hasErrors())
        return check.reject(response);

    // Taken only after the body has been read and checked. It must span newKey and add: the new
    // key is not reserved until the record is in the collection, so another request could
    // otherwise draw the same one.
    const auto lock = service.store.lock();
    const QString key = service.store.newKey();
    // The manager is listed among the members too, and changeMember refuses to take them out.
    const QJsonObject team{{"key", key},
                           {"name", name},
                           {"manager", username},
                           {"members", QJsonArray{username}},
                           {"applications", QJsonArray()},
                           {"accounts", QJsonArray()}};
    service.store.add(service.store.teams, key, team);
    service.store.save();
    Http::json(response, 201, publicTeam(service.store, team));
}

// Adds or removes the user named in the second path group. Since teamFor is asked for the manager
// only, ordinary members cannot remove themselves. Each refusal returns before the team is
// written, so a failed request leaves the record as it was.
void changeMember(Service &service, const httplib::Request &request, httplib::Response &response, bool add)
{
    const auto username = service.authenticate(request, response);
    if (!username)
        return;
    const auto lock = service.store.lock();
    QJsonObject *team = teamFor(service, *username, Http::pathParameter(request, 1), response, true);
    if (!team)
        return;
    const QString member = Http::pathParameter(request, 2);
    // This is a copy; the edited list takes effect only when it is inserted into the team again
    // below.
    QJsonArray members = team->value(u"members").toArray();
    if (add) {
        if (!service.store.users.contains(member))
            return Http::detail(response, 404, QStringLiteral("There is no user named %1.").arg(member));
        if (members.contains(member))
            return Http::detail(response, 400, QStringLiteral("%1 is already a member of the team.").arg(member));
        members.append(member);
    } else {
        if (member == team->value(u"manager").toString())
            return Http::detail(response, 400, QStringLiteral("The manager cannot leave the team."));
        if (!members.contains(member))
            return Http::detail(response, 404, QStringLiteral("%1 is not a member of the team.").arg(member));
        members = without(members, member);
    }
    team->insert("members", members);
    service.store.save();
    Http::json(response, 200, publicTeam(service.store, *team));
}

// Links or unlinks an application or account (`kind` of the team record) the
// manager manages; answers the record's teams after the change.
void changeLink(Service &service, const httplib::Request &request, httplib::Response &response, const QString &kind,
                bool link)
{
    const auto username = service.authenticate(request, response);
    if (!username)
        return;
    const auto lock = service.store.lock();
    const QString recordKey = Http::pathParameter(request, 1);
    const bool isApplication = kind == u"applications";
    const QJsonObject record = (isApplication ? service.store.applications : service.store.accounts).value(recordKey);
    // An application names no manager itself; the manager of its developer account counts. An
    // unknown key gives an empty record from value(), without adding one to the store.
    const QString recordManager =
        isApplication ? service.store.accounts.value(record.value(u"account").toString()).value(u"manager").toString()
                      : record.value(u"manager").toString();
    // An unknown record and one that somebody else manages get the same 404. With the check below,
    // the caller must manage both the record and the team to link or unlink them.
    if (record.isEmpty() || recordManager != *username)
        return Http::notFound(response);
    QJsonObject *team = teamFor(service, *username, Http::pathParameter(request, 2), response, true);
    if (!team)
        return;

    QJsonArray links = team->value(kind).toArray();
    if (link && links.contains(recordKey)) {
        const QString message = QStringLiteral("The fields %1, team must make a unique set.")
                                    .arg(isApplication ? u"application" : u"developer_account");
        return Http::json(response, 400, QJsonObject{{"non_field_errors", QJsonArray{message}}});
    }
    // Only a repeated link is refused. Unlinking a record that the team does not have leaves the
    // list as it was and still answers 200.
    if (link)
        links.append(recordKey);
    else
        links = without(links, recordKey);
    team->insert(kind, links);
    service.store.save();

    QJsonArray teams;
    // A record may be shared with several teams, so all teams are searched, not just the one
    // changed. They come in the order of their keys, not of their creation.
    for (const QJsonObject &candidate : service.store.teams) {
        if (candidate.value(kind).toArray().contains(recordKey))
            teams.append(publicTeam(service.store, candidate));
    }
    Http::json(response, 200, teams);
}

} // namespace

// The handlers keep a reference to `service`, which must outlive them, and the server runs them on
// its worker threads. Each one therefore authenticates first and then holds the store's lock until
// its answer is built.
void registerTeamRoutes(Service &service)
{
    httplib::Server &server = service.server;
    server.Get("/api/v1/teams/", [&](const auto &request, auto &response) {
        const auto username = service.authenticate(request, response);
        if (!username)
            return;
        const auto lock = service.store.lock();
        QJsonArray result;
        for (const QJsonObject &team : service.store.teamsOf(*username))
            result.append(publicTeam(service.store, team));
        Http::json(response, 200, result);
    });
    server.Post("/api/v1/teams/", [&](const auto &request, auto &response) { createTeam(service, request, response); });
    server.Get(R"(/api/v1/teams/([a-z0-9]+)/)", [&](const auto &request, auto &response) {
        const auto username = service.authenticate(request, response);
        if (!username)
            return;
        const auto lock = service.store.lock();
        // Reading is open to every member, so the manager is not required here, unlike for the
        // deletion below.
        if (const QJsonObject *team = teamFor(service, *username, Http::pathParameter(request, 1), response, false))
            Http::json(response, 200, publicTeam(service.store, *team));
    });
    server.Delete(R"(/api/v1/teams/([a-z0-9]+)/)", [&](const auto &request, auto &response) {
        const auto username = service.authenticate(request, response);
        if (!username)
            return;
        const auto lock = service.store.lock();
        const QString key = Http::pathParameter(request, 1);
        if (!teamFor(service, *username, key, response, true))
            return;
        // Shared applications and accounts are listed only in the team record, so removing it ends
        // the sharing and no other record has to be changed.
        service.store.teams.remove(key);
        service.store.save();
        response.status = 204;
    });
    // The first group is the team's key, the second the username, which may hold word characters
    // and . @ + - but no slash.
    const std::string member = R"(/api/v1/teams/([a-z0-9]+)/members/([\w.@+-]+)/)";
    server.Post(member, [&](const auto &request, auto &response) { changeMember(service, request, response, true); });
    server.Delete(member,
                  [&](const auto &request, auto &response) { changeMember(service, request, response, false); });
    // Both addresses name the record first and the team second, the order in which changeLink
    // reads the groups. The second value of each pair is the field of the team record that holds
    // the links.
    for (const auto &[path, kind] :
         {std::pair{R"(/api/v1/applications/([a-z0-9]+)/teams/([a-z0-9]+)/)", "applications"},
          std::pair{R"(/api/v1/developer-accounts/([a-z0-9]+)/teams/([a-z0-9]+)/)", "accounts"}}) {
        const QString links = QString::fromLatin1(kind);
        // `links` is captured by value because it ends with this turn of the loop, while the
        // handler stays registered.
        server.Post(path, [&service, links](const auto &request, auto &response) {
            changeLink(service, request, response, links, true);
        });
        server.Delete(path, [&service, links](const auto &request, auto &response) {
            changeLink(service, request, response, links, false);
        });
    }
}
