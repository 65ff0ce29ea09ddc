/*
 * Gives the list page the shared provider to read and a way to fetch again.
 */
#pragma once

#include <QObject>

class TeamProvider;

// The teams list page's action.
class TeamListViewModel : public QObject {
    Q_OBJECT
public:
    explicit TeamListViewModel(TeamProvider &teamProvider, QObject *parent = nullptr);

    TeamProvider &teamProvider() const { return m_teamProvider; }
    void refresh();

private:
    // Not owned; must outlive this object.
    TeamProvider &m_teamProvider;
};
