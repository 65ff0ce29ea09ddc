#pragma once

#include "builds/archive/project_listing.h"

#include <QList>
#include <QString>

#include <QCoroTask>

#include <optional>

// Why the listed project cannot be packed, in the user's words; none when it can.
std::optional<QString> listingProblem(const ProjectListing &listing);

// Whether packing may take in what links lead to outside the project: yes when there are
// none; otherwise the user is asked, each link named with where it leads, and only
// Continue is a yes.
QCoro::Task<bool> outsideLinksAccepted(QList<OutsideLink> links);

// Whether a publication numbered `typed` may start although the application's last
// publication was numbered `published`: the user is asked, and only Continue is a yes.
QCoro::Task<bool> reusedBuildNumberAccepted(int typed, int published);
