#pragma once

#include "apple_development/apple_provider.h"
#include "apple_development/applications_provider.h"
#include "user/user_provider.h"

// The signed-in user and the Apple section's holders, wired as the application
// root wires them: the accounts follow the user, the applications follow both.
struct AppleHolders {
    UserProvider users;
    AppleProvider accounts;
    ApplicationsProvider applications;

    AppleHolders()
    {
        QObject::connect(&users, &UserProvider::changed, &accounts, [this] { accounts.updateProviders(users); });
        const auto followBoth = [this] { applications.updateProviders(users, accounts); };
        QObject::connect(&users, &UserProvider::changed, &applications, followBoth);
        QObject::connect(&accounts, &AppleProvider::changed, &applications, followBoth);
    }
};
