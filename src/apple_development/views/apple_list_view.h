#pragma once

#include <QWidget>

class AppleListViewModel;
class AppleProvider;
class CustomPaginatedDataTable;
class ListStateFooter;

// The Apple section's first page: the developer accounts, with deletion.
class AppleListView : public QWidget {
    Q_OBJECT
public:
    explicit AppleListView(AppleProvider &appleProvider, QWidget *parent = nullptr);

private:
    void render();

    AppleProvider &m_appleProvider;
    AppleListViewModel *m_viewModel;
    CustomPaginatedDataTable *m_table;
    ListStateFooter *m_footer;
};
