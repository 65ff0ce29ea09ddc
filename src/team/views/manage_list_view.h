#pragma once

#include <QString>
#include <QWidget>

class TeamManageViewModelBase;

// The content of a manage dialog: a small spinner until the check list is built,
// then one check box per record (or the empty text), each row with its error.
class ManageListView : public QWidget {
    Q_OBJECT
public:
    ManageListView(TeamManageViewModelBase &viewModel, QString emptyText, QWidget *parent = nullptr);

private:
    void showListOnceBuilt();

    TeamManageViewModelBase &m_viewModel;
    QString m_emptyText;
    QWidget *m_spinner;
    bool m_built = false;
};
