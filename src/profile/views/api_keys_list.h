#pragma once

#include <QWidget>

class CustomPaginatedDataTable;
class ListStateFooter;
class ProfileDetailViewModel;
class ProfileProvider;

// The API keys block of the profile page: its heading with the generate button,
// the CI/CD line, and the keys (or why there are none). It follows the keys holder.
class ApiKeysList : public QWidget {
    Q_OBJECT
public:
    ApiKeysList(ProfileProvider &profileProvider, ProfileDetailViewModel &viewModel, QWidget *parent = nullptr);

private:
    void render();

    ProfileProvider &m_profileProvider;
    ProfileDetailViewModel &m_viewModel;
    CustomPaginatedDataTable *m_table;
    ListStateFooter *m_state;
};
