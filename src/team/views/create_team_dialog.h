#pragma once

#include <QCoroTask>

class TeamProvider;

// Asks for the name of a new team; once created, its detail page opens.
QCoro::Task<> openCreateTeamDialog(TeamProvider &teamProvider);
