/*
 * Converts stored records into the objects clients receive, resolving the keys they hold into
 * nested records. Fields are copied by name, so a new field in the store stays hidden until it is
 * added here. Accounts and applications refer to each other; the withApplications flag ends that
 * circle after one level.
 */
#include "records_json.h"

#include "store.h"

#include <QJsonArray>

QJsonObject publicAccount(const Store &store, const QJsonObject &account, bool withApplications)
{
    // The api_issuer_id of the stored account is not passed on.
    QJsonObject result{{"key", account.value(u"key")},
                       {"name", account.value(u"name")},
                       {"apple_id", account.value(u"apple_id")},
                       {"api_key_id", account.value(u"api_key_id")},
                       {"manager", account.value(u"manager")}};
    if (withApplications) {
        QJsonArray applications;
        // Applications point to their account, not the reverse, so the list is found by going
        // through all of them.
        for (const QJsonObject &application : Store::inCreationOrder(store.applications)) {
            if (application.value(u"account") == account.value(u"key"))
                applications.append(publicApplication(store, application));
        }
        result.insert("applications", applications);
    }
    return result;
}

QJsonObject publicApplication(const Store &store, const QJsonObject &application)
{
    // A key without a record gives an empty object, which is shown as null.
    const QJsonObject account = store.accounts.value(application.value(u"account").toString());
    return {{"key", application.value(u"key")},
            {"name", application.value(u"name")},
            {"apple_name", application.value(u"apple_name")},
            {"bundle_id", application.value(u"bundle_id")},
            {"account", account.isEmpty() ? QJsonValue(QJsonValue::Null) : publicAccount(store, account, false)}};
}

QJsonObject publicTeam(const Store &store, const QJsonObject &team)
{
    // The manager is reduced to name and address, which keeps the password hash of the user record
    // out of the answer.
    const QJsonObject manager = store.users.value(team.value(u"manager").toString());
    QJsonArray applications;
    for (const QJsonValue &key : team.value(u"applications").toArray()) {
        // A team may still hold the key of an application that no longer exists; such keys are
        // dropped and do not appear as empty entries.
        if (store.applications.contains(key.toString()))
            applications.append(publicApplication(store, store.applications.value(key.toString())));
    }
    QJsonArray accounts;
    for (const QJsonValue &key : team.value(u"accounts").toArray()) {
        if (store.accounts.contains(key.toString()))
            accounts.append(publicAccount(store, store.accounts.value(key.toString())));
    }
    return {{"key", team.value(u"key")},
            {"name", team.value(u"name")},
            {"manager", manager.isEmpty() ? QJsonValue(QJsonValue::Null)
                                          : QJsonObject{{"username", manager.value(u"username")},
                                                        {"email", manager.value(u"email")}}},
            {"members", team.value(u"members")},
            {"applications", applications},
            {"apple_developer_accounts", accounts}};
}
