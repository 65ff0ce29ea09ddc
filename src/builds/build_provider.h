#pragma once

#include "builds/build.h"
#include "commons/http/api_response.h"

#include <QList>
#include <QObject>
#include <QPointer>

#include <QCoroTask>

#include <optional>

class UserProvider;

// The builds list shared by the screens; it follows the signed-in user.
class BuildProvider : public QObject {
    Q_OBJECT
public:
    explicit BuildProvider(UserProvider &users, QObject *parent = nullptr);

    // Absent until a fetch succeeds, and again while one runs or after one failed.
    const std::optional<QList<Build>> &builds() const { return m_builds; }
    bool hasBuilds() const { return m_builds && !m_builds->isEmpty(); }
    bool loading() const { return m_loading; }
    void setLoading(bool loading);

    // Finished builds of everyone the user sees, and the user's own running ones.
    QCoro::Task<APIResponse<QList<Build>>> fetchBuilds();
    // Follows `users`; fetches (without waiting) while a user is signed in.
    void updateProviders(UserProvider &users);
    // Puts `build` first, once the list is loaded.
    void insertLastBuild(const Build &build);
    // Shows `build` in place of the listed build with its key, as a page that
    // followed it hands it back; nothing when it is not listed.
    void replaceBuild(const Build &build);

signals:
    void changed();

private:
    QList<Build> visibleBuilds(const QList<Build> &builds) const;

    QPointer<UserProvider> m_users;
    std::optional<QList<Build>> m_builds;
    bool m_loading = false;
};
