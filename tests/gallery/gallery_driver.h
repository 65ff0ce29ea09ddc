#pragma once

#include "app/app_router.h"

#include <QImage>
#include <QJsonObject>
#include <QSet>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

class App;
class LocalService;
class QWidget;

// Moves the whole client, in its window and against the local service, to the
// screens of the gallery the way a user would, and captures what the window shows
// together with the dialogs over it. Every step waits for its effect and answers
// false, after a warning that says what did not come, when it does not.
class GalleryDriver {
public:
    using Route = AppRouter::Route;

    static const QString demoEmail;
    static const QString demoPassword;

    GalleryDriver(App &app, LocalService &service);

    AppRouter &router() const;

    // A visible widget with this object name, in the window or a dialog over it.
    QWidget *find(const QString &name) const;
    bool waitFor(const QString &name);
    bool waitUntil(const QString &what, const std::function<bool()> &condition);
    bool click(const QString &name);
    // Replaces the text of a TextFormInput.
    bool type(const QString &name, const QString &text);

    // The splash screen while the service has not answered yet.
    bool showSplash();
    // The update dialog, offering the version that the feed publishes.
    bool showUpdateDialog();
    // The login screen, nobody signed in.
    bool signedOut();
    // The registration screen.
    bool registering();
    // The questionnaire of a newly registered user.
    bool onboarding();
    // Home, signed in as the demo user.
    bool signedIn();
    // Home, signed in as a newly registered user who answered the questionnaire:
    // someone without builds, accounts or applications.
    bool signedInAsNewUser();
    // Signed in as the demo user, with `route` shown in its section.
    bool show(Route route, const QVariant &arguments = {});
    // Signed in as a new user, with `route` shown in its section.
    bool showAsNewUser(Route route);
    // Signed in as the second demo user, a member of the demo team, with `route` shown.
    bool showAsMember(Route route, const QVariant &arguments = {});
    // The first record of a list the demo user sees (`path` below the REST root) that
    // `wanted` accepts.
    std::optional<QJsonObject> firstRecord(const QString &path,
                                           const std::function<bool(const QJsonObject &)> &wanted = {});

    // What the window shows once its animations are over, dialogs included.
    QImage capture();
    // The pages captured so far: the top of the root stack and of the active section.
    const QSet<Route> &pagesCaptured() const { return m_pagesCaptured; }
    // Answers the dialogs still open and lets the service run, so that the next row
    // starts from a settled client.
    void settle();

private:
    bool waitForRoute(Route route);
    static bool isSectionPage(Route route);
    // Shows `route` in its section for whoever is signed in.
    bool open(Route route, const QVariant &arguments);
    bool signedInAs(const QString &email, const QString &password);

    App &m_app;
    LocalService &m_service;
    QSet<Route> m_pagesCaptured;
    int m_registrations = 0;
};

Q_DECLARE_METATYPE(std::function<bool(GalleryDriver &)>)
