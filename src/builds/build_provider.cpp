/*
 * Holds the list of builds to show and emits changed() when the list or the loading state is set.
 * fetchBuilds replaces the list with the service's answer, filtered by visibleBuilds;
 * insertLastBuild and replaceBuild edit it in place. m_builds is unset while a fetch starts and
 * after it fails, and both edits do nothing until it is filled.
 */
#include "builds/build_provider.h"

#include "builds/build_services.h"
#include "commons/detached.h"
#include "commons/dev_log.h"
#include "commons/platform/toast_presenter.h"
#include "user/user_provider.h"

#include <algorithm>

BuildProvider::BuildProvider(UserProvider &users, QObject *parent)
    : QObject(parent)
    , m_users(&users)
{
}

void BuildProvider::setLoading(bool loading)
{
    m_loading = loading;
    emit changed();
}

QCoro::Task<APIResponse<QList<Build>>> BuildProvider::fetchBuilds()
{
    QPointer self(this);
    m_builds.reset();
    setLoading(true);
    auto response = co_await BuildServices::getBuilds();
    // The provider may be destroyed while the request runs, so no member may be touched before
    // this check.
    if (!self)
        co_return response;
    if (response.error) {
        devLog(QStringLiteral("Builds list not retrieved ") + response.detail);
        showErrorToast(response.detail);
    } else {
        m_builds = visibleBuilds(*response.data);
    }
    // The changed() sent from here also announces the new list, so m_builds must be set first.
    setLoading(false);
    co_return response;
}

QList<Build> BuildProvider::visibleBuilds(const QList<Build> &builds) const
{
    // With nobody connected this is none, and then no running build is shown, whoever created it.
    const std::optional<QString> username =
        m_users && m_users->connectedUser() ? std::optional(m_users->connectedUser()->username) : std::nullopt;
    QList<Build> visible;
    for (const Build &build : builds) {
        // Running builds are the user's own business; other people's show once finished.
        if (!build.isInProgressOrConfig() || (username && build.creator == username))
            visible.append(build);
    }
    return visible;
}

void BuildProvider::updateProviders(UserProvider &users)
{
    m_users = &users;
    if (users.isConnected())
        startDetached(fetchBuilds(), this);
}

void BuildProvider::insertLastBuild(const Build &build)
{
    if (!m_builds)
        return;
    m_builds->prepend(build);
    emit changed();
}

void BuildProvider::replaceBuild(const Build &build)
{
    if (!m_builds)
        return;
    const auto listed = std::find_if(m_builds->begin(), m_builds->end(),
                                     [&](const Build &candidate) { return candidate.key == build.key; });
    // A build that is not listed, such as one visibleBuilds left out, is not added.
    if (listed == m_builds->end())
        return;
    *listed = build;
    emit changed();
}
