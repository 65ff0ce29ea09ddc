/*
 * Declares a list page that redraws itself from a provider, while a view model carries out
 * deletion and contact.
 */
#pragma once

#include <QWidget>

class ApplicationsListViewModel;
class ApplicationsProvider;
class CustomPaginatedDataTable;
class ListStateFooter;

// The Applications section's first page: the applications, with deletion.
class ApplicationsListView : public QWidget {
    Q_OBJECT
public:
    explicit ApplicationsListView(ApplicationsProvider &applicationsProvider, QWidget *parent = nullptr);

private:
    void render();

    // Held by reference and read on each render(), so it must outlive the page.
    ApplicationsProvider &m_applicationsProvider;
    ApplicationsListViewModel *m_viewModel;
    CustomPaginatedDataTable *m_table;
    QWidget *m_contactLine;
    ListStateFooter *m_footer;
};
