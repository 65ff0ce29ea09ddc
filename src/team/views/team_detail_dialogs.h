#pragma once

#include <QString>

#include <QCoroTask>

class AppleProvider;
class ApplicationsProvider;
class TeamDetailViewModel;
class UserProvider;

// The team detail page's dialogs. Each acts on the page's view model, and what
// it sends goes on if the page closes meanwhile only as far as the service is
// concerned: nothing touches the closed page.

// Deleting the team; once deleted, the page goes back to the list.
QCoro::Task<> askDeleteTeam(TeamDetailViewModel &detail);
QCoro::Task<> askRemoveMember(TeamDetailViewModel &detail, QString username);
QCoro::Task<> openAddMemberDialog(TeamDetailViewModel &detail);
QCoro::Task<> openManageApplicationsDialog(TeamDetailViewModel &detail, ApplicationsProvider &applications,
                                           UserProvider &users);
QCoro::Task<> openManageAccountsDialog(TeamDetailViewModel &detail, AppleProvider &accounts, UserProvider &users);
