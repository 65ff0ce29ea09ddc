#pragma once

#include "builds/archive/project_listing.h"
#include "builds/start/start_progress.h"

#include <QList>
#include <QString>

#include <QCoroTask>

// What a build start asks the one who started it, and what it tells them while it
// runs. The window answers with dialogs and its progress line; the command line
// answers from its options or the terminal.
class StartQuestions {
public:
    virtual ~StartQuestions() = default;

    // The chosen folder has no pubspec.yaml; true takes it anyway.
    virtual QCoro::Task<bool> forceNotAFlutterProject(QString message) = 0;
    // A publication build numbered `typed` while the application's last publication
    // was numbered `published` (not below it); true starts it anyway.
    virtual QCoro::Task<bool> reuseBuildNumber(int typed, int published) = 0;
    // Files reached through links that leave the project; true packs them.
    virtual QCoro::Task<bool> packOutsideLinks(QList<OutsideLink> links) = 0;
    // The start moved on: packing, uploading, or stopped.
    virtual void progressed(const StartProgress &progress) = 0;
};
