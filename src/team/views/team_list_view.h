#pragma once

#include <QWidget>

class CustomDataTable;
class ListStateFooter;
class TeamListViewModel;
class TeamProvider;

// The Teams section's first page: the user's teams, a refresh, and team creation.
class TeamListView : public QWidget {
    Q_OBJECT
public:
    explicit TeamListView(TeamProvider &teamProvider, QWidget *parent = nullptr);

private:
    void render();
    void openCreateDialog();

    TeamProvider &m_teamProvider;
    TeamListViewModel *m_viewModel;
    CustomDataTable *m_table;
    ListStateFooter *m_footer;
};
