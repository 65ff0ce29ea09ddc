#pragma once

#include <QWidget>

class CustomDataTable;
class CustomPaginatedDataTable;
class QLabel;
class QPushButton;
class QToolButton;
class TeamDetailViewModel;

// The framed box with the team's name, its manager and (for the manager) the delete icon.
class TeamDetailInfo : public QWidget {
    Q_OBJECT
public:
    explicit TeamDetailInfo(TeamDetailViewModel &viewModel, QWidget *parent = nullptr);
    void render();

signals:
    void deleteRequested();

private:
    TeamDetailViewModel &m_viewModel;
    QLabel *m_name;
    QLabel *m_manager;
    QToolButton *m_delete;
};

// The members heading, "Add member" for the manager, and the members table.
class TeamMembersList : public QWidget {
    Q_OBJECT
public:
    explicit TeamMembersList(TeamDetailViewModel &viewModel, QWidget *parent = nullptr);
    void render();

signals:
    void addRequested();
    void removeRequested(const QString &username);

private:
    TeamDetailViewModel &m_viewModel;
    QPushButton *m_add;
    QWidget *m_tableHost;
    CustomDataTable *m_table = nullptr;
};

// A heading with the manager's manage button, over a paginated table of the
// shared records or the sentence saying there are none.
class TeamSharedList : public QWidget {
    Q_OBJECT
public:
    TeamSharedList(const QString &heading, QPushButton *manage, const QStringList &columns, const QString &emptyText,
                   QWidget *parent = nullptr);
    QPushButton *manageButton() const { return m_manage; }
    // A redraw with `count` records; 0 shows the empty sentence.
    CustomPaginatedDataTable *table() const { return m_table; }
    void showCount(int count);

private:
    QPushButton *m_manage;
    CustomPaginatedDataTable *m_table;
    QLabel *m_empty;
};
