#pragma once

#include "team/team_add_member_errors.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <QCoroTask>

#include <optional>

class TeamDetailViewModel;

// The add-member dialog's form: the username, its own check's message and the service's text.
class TeamAddMemberViewModel : public QObject {
    Q_OBJECT
public:
    explicit TeamAddMemberViewModel(TeamDetailViewModel &detail, QObject *parent = nullptr);

    QString username;

    const std::optional<QString> &usernameValidation() const { return m_usernameValidation; }
    const std::optional<TeamAddMemberErrors> &errors() const { return m_errors; }

    // True once the member is in the team; the page then shows the team as answered.
    QCoro::Task<bool> onAddMemberSubmit();

signals:
    void changed();

private:
    QPointer<TeamDetailViewModel> m_detail;
    std::optional<QString> m_usernameValidation;
    std::optional<TeamAddMemberErrors> m_errors;
};
