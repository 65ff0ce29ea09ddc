#pragma once

#include "app/update_check.h"

#include <QString>

#include <QCoroTask>

#include <optional>

// What the update dialog offers.
struct UpdateOffer {
    QString appName;
    QString offeredVersion;
    QString installedVersion;
    bool showIgnoreAndLater = false;
};

// Asks the user about an update; registered in the locator. The dialog cannot be
// dismissed without a choice; none only when it went away (its window closed).
class UpdatePrompter {
public:
    virtual ~UpdatePrompter() = default;
    virtual QCoro::Task<std::optional<UpdateChoice>> ask(UpdateOffer offer) = 0;
};
