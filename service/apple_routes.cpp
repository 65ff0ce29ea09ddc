// Apple developer accounts and application identifiers.

#include "http_util.h"
#include "records_json.h"
#include "service.h"
#include "upload.h"

#include <QCryptographicHash>
#include <QFile>
#include <QJsonArray>
#include <QRegularExpression>

namespace {

constexpr qint64 privateKeyLimit = 64 * 1024;

void listAccounts(Service &service, const httplib::Request &request, httplib::Response &response)
{
    const auto username = service.authenticate(request, response);
    if (!username)
        return;
    const auto lock = service.store.lock();
    QJsonArray result;
    for (const QJsonObject &account : Store::inCreationOrder(service.store.accounts)) {
        if (service.store.canSeeAccount(*username, account))
            result.append(publicAccount(service.store, account));
    }
    Http::json(response, 200, result);
}

void checkPattern(FieldCheck &check, const QString &name, const QString &value, const QRegularExpression &pattern,
                  const QString &message)
{
    if (!check.hasError(name) && !pattern.match(value).hasMatch())
        check.error(name, message);
}

void addAccount(Service &service, const httplib::Request &request, httplib::Response &response,
                const httplib::ContentReader &reader)
{
    const auto username = service.authenticate(request, response);
    if (!username)
        return;
    if (!request.is_multipart_form_data())
        return Http::detail(response, 415, QStringLiteral("Send the account as multipart form data."));
    const QString keyPath = service.store.dataFolder().filePath(
        QStringLiteral("upload-%1.p8").arg(QString::fromLatin1(Store::randomBytes(8).toHex())));
    const Upload upload = Upload::read(reader, QStringLiteral("api_private_key"), keyPath, privateKeyLimit);
    QFile keyFile(keyPath);
    const QByteArray privateKey = keyFile.open(QIODevice::ReadOnly) ? keyFile.readAll() : QByteArray();
    keyFile.remove(); // only a fingerprint of the key is kept

    FieldCheck check(QJsonObject{{"name", upload.field("name")},
                                 {"apple_id", upload.field("apple_id")},
                                 {"api_key_id", upload.field("api_key_id")},
                                 {"api_issuer_id", upload.field("api_issuer_id")}});
    const QString name = check.text("name", false);
    const QString appleId = check.text("apple_id");
    const QString keyId = check.text("api_key_id");
    const QString issuerId = check.text("api_issuer_id");
    static const QRegularExpression tenCharacters(QStringLiteral("^[A-Z0-9]{10}$"));
    static const QRegularExpression uuid(
        QStringLiteral("^[0-9a-fA-F]{8}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{4}-[0-9a-fA-F]{12}$"));
    checkPattern(check, "apple_id", appleId, tenCharacters, "A Team ID is 10 capital letters and digits.");
    checkPattern(check, "api_key_id", keyId, tenCharacters, "A key ID is 10 capital letters and digits.");
    checkPattern(check, "api_issuer_id", issuerId, uuid,
                 "An issuer ID looks like 57246542-96fe-1a63-e053-0824d011072a.");
    if (upload.fileName.isEmpty())
        check.error("api_private_key", "No file was submitted.");
    else if (upload.tooLarge || !privateKey.trimmed().startsWith("-----BEGIN PRIVATE KEY-----")
             || !privateKey.trimmed().endsWith("-----END PRIVATE KEY-----"))
        check.error("api_private_key", "The private key must be an App Store Connect .p8 key (PEM).");

    const auto lock = service.store.lock();
    for (const QJsonObject &account : service.store.accounts) {
        if (!check.hasError("api_key_id") && account.value(u"api_key_id").toString() == keyId)
            check.error("api_key_id", "This API key is already registered.");
    }
    if (check.hasErrors())
        return check.reject(response);

    const QString key = service.store.newKey();
    const QJsonObject account{
        {"key", key},
        {"name", name},
        {"apple_id", appleId},
        {"api_key_id", keyId},
        {"api_issuer_id", issuerId},
        {"manager", *username},
        {"private_key_sha256",
         QString::fromLatin1(QCryptographicHash::hash(privateKey, QCryptographicHash::Sha256).toHex())}};
    service.store.add(service.store.accounts, key, account);
    service.store.save();
    Http::json(response, 201, publicAccount(service.store, account));
}

void forgetApplication(Store &store, const QString &key)
{
    store.applications.remove(key);
    for (QJsonObject &team : store.teams) {
        team.insert("applications", without(team.value(u"applications").toArray(), key));
    }
}

// Deletes a record the user manages; a visible record of someone else is 403.
template<typename ManagerOf, typename Forget>
void deleteManaged(Service &service, const httplib::Request &request, httplib::Response &response,
                   const Store::Records &records, ManagerOf managerOf, Forget forget)
{
    const auto username = service.authenticate(request, response);
    if (!username)
        return;
    const auto lock = service.store.lock();
    const QString key = Http::pathParameter(request, 1);
    const QJsonObject record = records.value(key);
    if (record.isEmpty())
        return Http::notFound(response);
    if (managerOf(record) != *username)
        return Http::detail(response, 403, QStringLiteral("Only its manager can delete it."));
    forget(key);
    service.store.save();
    response.status = 204;
}

void listApplications(Service &service, const httplib::Request &request, httplib::Response &response)
{
    const auto username = service.authenticate(request, response);
    if (!username)
        return;
    const auto lock = service.store.lock();
    QJsonArray result;
    for (const QJsonObject &application : Store::inCreationOrder(service.store.applications)) {
        if (service.store.canSeeApplication(*username, application))
            result.append(publicApplication(service.store, application));
    }
    Http::json(response, 200, result);
}

void addApplication(Service &service, const httplib::Request &request, httplib::Response &response)
{
    const auto input = service.authenticateWithBody(request, response);
    if (!input)
        return;
    const QString &username = input->username;
    const QJsonObject &body = input->body;
    FieldCheck check(body);
    const QString name = check.text("name");
    const QString bundleId = check.text("bundle_id");
    const QString accountKey = check.text("account");
    const QJsonValue appleCreate = body.value(u"apple_create");
    if (!appleCreate.isBool())
        check.error("apple_create", "Must be a valid boolean.");
    static const QRegularExpression bundlePattern(QStringLiteral(R"(^[A-Za-z0-9-]+(\.[A-Za-z0-9-]+)+$)"));
    checkPattern(check, "bundle_id", bundleId, bundlePattern, "Enter a bundle ID like com.example.app.");

    const auto lock = service.store.lock();
    const QJsonObject account = service.store.accounts.value(accountKey);
    if (!check.hasError("account") && account.value(u"manager").toString() != username)
        check.error("account", QStringLiteral("Invalid pk \"%1\" - object does not exist.").arg(accountKey));
    for (const QJsonObject &application : service.store.applications) {
        if (!check.hasError("bundle_id") && application.value(u"account").toString() == accountKey
            && application.value(u"bundle_id").toString() == bundleId)
            check.error("bundle_id", "An application with this bundle ID already exists.");
    }
    if (check.hasErrors())
        return check.reject(response);

    const QString key = service.store.newKey();
    const QString appleName =
        appleCreate.toBool() ? name : QStringLiteral("XC ") + QString(bundleId).replace(u'.', u' ');
    const QJsonObject application{
        {"key", key}, {"name", name}, {"apple_name", appleName}, {"bundle_id", bundleId}, {"account", accountKey}};
    service.store.add(service.store.applications, key, application);
    service.store.save();
    Http::json(response, 201, publicApplication(service.store, application));
}

void buildNumber(Service &service, const httplib::Request &request, httplib::Response &response)
{
    const auto username = service.authenticate(request, response);
    if (!username)
        return;
    const auto lock = service.store.lock();
    const QJsonObject application = service.store.applications.value(Http::pathParameter(request, 1));
    if (application.isEmpty() || !service.store.canSeeApplication(*username, application))
        return Http::notFound(response);
    QJsonValue highest = QJsonValue::Null;
    for (const QJsonObject &build : service.store.builds) {
        if (build.value(u"application") == application.value(u"key")
            && build.value(u"build_type").toString() == u"publication"
            && build.value(u"status_code").toString() == u"succeeded" && build.contains(u"build_number")
            && (highest.isNull() || build.value(u"build_number").toInt() > highest.toInt()))
            highest = build.value(u"build_number");
    }
    Http::json(response, 200, highest);
}

} // namespace

void registerAppleRoutes(Service &service)
{
    httplib::Server &server = service.server;
    server.Get("/api/v1/developer-accounts/",
               [&](const auto &request, auto &response) { listAccounts(service, request, response); });
    server.Post("/api/v1/developer-accounts/",
                [&](const httplib::Request &request, httplib::Response &response,
                    const httplib::ContentReader &reader) { addAccount(service, request, response, reader); });
    server.Delete(R"(/api/v1/developer-accounts/([a-z0-9]+)/)", [&](const auto &request, auto &response) {
        const auto manager = [](const QJsonObject &account) { return account.value(u"manager").toString(); };
        deleteManaged(service, request, response, service.store.accounts, manager, [&](const QString &key) {
            for (const QJsonObject &application : Store::Records(service.store.applications)) {
                if (application.value(u"account").toString() == key)
                    forgetApplication(service.store, application.value(u"key").toString());
            }
            service.store.accounts.remove(key);
            for (QJsonObject &team : service.store.teams) {
                team.insert("accounts", without(team.value(u"accounts").toArray(), key));
            }
        });
    });
    server.Get("/api/v1/applications/",
               [&](const auto &request, auto &response) { listApplications(service, request, response); });
    server.Post("/api/v1/applications/",
                [&](const auto &request, auto &response) { addApplication(service, request, response); });
    server.Delete(R"(/api/v1/applications/([a-z0-9]+)/)", [&](const auto &request, auto &response) {
        const auto manager = [&](const QJsonObject &application) {
            return service.store.accounts.value(application.value(u"account").toString()).value(u"manager").toString();
        };
        deleteManaged(service, request, response, service.store.applications, manager,
                      [&](const QString &key) { forgetApplication(service.store, key); });
    });
    server.Get(R"(/api/v1/applications/([a-z0-9]+)/buildnumber)",
               [&](const auto &request, auto &response) { buildNumber(service, request, response); });
}
