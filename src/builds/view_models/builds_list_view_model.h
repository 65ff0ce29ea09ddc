#pragma once

#include "builds/build.h"

#include <QObject>

#include <functional>

class BuildProvider;

// The builds list page: what it shows follows the shared builds list, and its
// actions lead to the other pages.
class BuildsListViewModel : public QObject {
    Q_OBJECT
public:
    enum class State {
        loading,
        error, // the last fetch failed: no list
        empty, // the welcome page
        list,
    };
    Q_ENUM(State)

    // Opens the detail page of a listed build.
    using OpenBuild = std::function<void(const Build &)>;

    BuildsListViewModel(BuildProvider &buildProvider, OpenBuild openBuild, QObject *parent = nullptr);

    State state() const;
    // Fetches the list again, without waiting.
    void refresh();
    void openStartForm();
    void openBuild(const Build &build) { m_openBuild(build); }
    // The welcome page's ways to begin.
    void openLinkAccount();
    void openLinkApp();
    void openTutorials();

private:
    BuildProvider &m_buildProvider;
    OpenBuild m_openBuild;
};
