#pragma once

#include "builds/view_models/builds_list_view_model.h"

#include <QWidget>

#include <optional>

class BaseTabView;
class BuildProvider;
class CustomPaginatedDataTable;
class QVBoxLayout;

// The Builds section's first page: the builds in a table, or a welcome page for a
// user without builds. It follows the shared builds list.
class BuildsListView : public QWidget {
    Q_OBJECT
public:
    BuildsListView(BuildProvider &buildProvider, BuildsListViewModel::OpenBuild openBuild, QWidget *parent = nullptr);

private:
    void render();
    // A new page frame: title, subtitle and footer change with the state.
    void showFrame(BuildsListViewModel::State state);
    QWidget *listBody();
    void fillTable();

    BuildProvider &m_buildProvider;
    BuildsListViewModel *m_viewModel;
    QVBoxLayout *m_layout;
    BaseTabView *m_frame = nullptr;
    CustomPaginatedDataTable *m_table = nullptr;
    std::optional<BuildsListViewModel::State> m_shownState;
};
