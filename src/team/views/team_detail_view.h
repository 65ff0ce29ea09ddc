/*
 * Declares the page widget that owns a team's view model and the blocks that draw it, and borrows
 * the providers its dialogs need.
 */
#pragma once

#include "team/team.h"

#include <QWidget>

class AppleProvider;
class ApplicationsProvider;
class QLabel;
class TeamDetailInfo;
class TeamDetailViewModel;
class TeamMembersList;
class TeamProvider;
class TeamSharedList;
class UserProvider;

// The page of one team: its info, members, applications and developer accounts,
// with the manager's controls.
class TeamDetailView : public QWidget {
    Q_OBJECT
public:
    // Holds references only: copying it copies no provider, and whoever builds the page keeps them
    // alive.
    struct Holders {
        UserProvider &users;
        TeamProvider &teams;
        ApplicationsProvider &applications;
        AppleProvider &accounts;
    };

    TeamDetailView(Team team, Holders holders, QWidget *parent = nullptr);

    // The reference is good only as long as the page lives, since the page owns the view model.
    TeamDetailViewModel &viewModel() const { return *m_viewModel; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void render();
    void renderApplications();
    void renderAccounts();

    Holders m_holders;
    TeamDetailViewModel *m_viewModel;
    QWidget *m_body;
    QWidget *m_spinner;
    TeamDetailInfo *m_info;
    TeamMembersList *m_members;
    TeamSharedList *m_applications;
    TeamSharedList *m_accounts;
};
