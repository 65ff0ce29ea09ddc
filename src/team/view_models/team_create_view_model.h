#pragma once

#include "team/team_create_errors.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

class TeamProvider;

// The create dialog's form: the name, its own check's message and the service's text.
class TeamCreateViewModel : public QObject {
    Q_OBJECT
public:
    explicit TeamCreateViewModel(TeamProvider &teamProvider, QObject *parent = nullptr);

    QString name;

    const std::optional<QString> &nameValidation() const { return m_nameValidation; }
    const std::optional<TeamCreateErrors> &errors() const { return m_errors; }

    // True once the team exists; its detail page is then open.
    QCoro::Task<bool> onCreateTeamSubmit();

signals:
    void changed();

private:
    TeamProvider &m_teamProvider;
    std::optional<QString> m_nameValidation;
    std::optional<TeamCreateErrors> m_errors;
};
