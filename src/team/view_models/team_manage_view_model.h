#pragma once

#include "commons/check_box_controllers.h"
#include "commons/dev_log.h"
#include "commons/http/field_errors.h"
#include "commons/platform/toast_presenter.h"
#include "team/view_models/team_detail_view_model.h"
#include "user/user_provider.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <QCoroTask>

#include <algorithm>
#include <memory>

// The signal and check list of a manage dialog.
class TeamManageViewModelBase : public QObject {
    Q_OBJECT
public:
    // True until the check list is built, which waits for the holder's list.
    bool isLoading() const { return !m_controller; }
    // One check box per row; absent while loading.
    CheckBoxListViewController *checkBoxListViewController() const { return m_controller.get(); }
    // What each row shows beside its check box.
    const QStringList &rowNames() const { return m_rowNames; }

signals:
    void changed();

protected:
    using QObject::QObject;

    std::unique_ptr<CheckBoxListViewController> m_controller;
    QStringList m_rowNames;
};

// The dialog in which the team's manager chooses which of their own records
// (applications or developer accounts, as `Sharing` says) the team shares. Each
// row keeps the record it was built from, so a list fetched again meanwhile
// cannot change what a save links.
template<typename Sharing>
class TeamManageViewModel : public TeamManageViewModelBase {
public:
    using Record = typename Sharing::Record;
    using Provider = typename Sharing::Provider;

    TeamManageViewModel(Provider &provider, UserProvider &users, TeamDetailViewModel &detail, QObject *parent = nullptr)
        : TeamManageViewModelBase(parent)
        , m_provider(provider)
        , m_users(users)
        , m_detail(&detail)
    {
        if (Sharing::listOf(provider)) {
            build();
            return;
        }
        m_waiting = connect(&provider, &Provider::changed, this, [this] {
            if (!Sharing::listOf(m_provider))
                return;
            disconnect(m_waiting);
            build();
        });
    }

    // The team's records when the dialog opened.
    const QList<Record> &selected() const { return m_selected; }
    // The records of the rows, top to bottom.
    const QList<Record> &rows() const { return m_rows; }

protected:
    // Links what was checked and unlinks what was unchecked, one row after the
    // other. Failures carrying `non_field_errors` are told under their row and the
    // other rows go on; any other failure ends the save. True when every row was
    // saved; the page then shows the result.
    QCoro::Task<bool> save()
    {
        QPointer self(this);
        QPointer detail = m_detail;
        if (!m_controller || !detail)
            co_return false;
        CheckBoxListViewController &controller = *m_controller;
        for (qsizetype index = 0; index < controller.size(); ++index)
            controller.setItemError(index, std::nullopt);
        const Team team = detail->team();
        QList<Record> saved = Sharing::sharedBy(team);
        for (qsizetype index = 0; index < controller.size(); ++index) {
            const CheckBoxController &row = controller.at(index);
            if (!row.hasChanged())
                continue;
            const Record record = m_rows.at(index);
            const bool checked = row.value() == true;
            const auto response = co_await Sharing::link(record, team, checked);
            if (!self)
                co_return false; // closed: the rows left are not sent
            if (response.error) {
                if (auto rowError = fieldError(response.errors, QStringLiteral("non_field_errors"))) {
                    controller.setItemError(index, std::move(rowError));
                    continue;
                }
                devLog(Sharing::failureLine() + response.detail);
                showErrorToast(response.detail);
                emit changed();
                co_return false;
            }
            if (!checked) {
                saved.removeIf([&record](const Record &shared) { return shared.key == record.key; });
                continue;
            }
            for (const Team &answered : std::as_const(*response.data)) {
                if (answered.key == team.key)
                    saved = Sharing::sharedBy(answered);
            }
        }
        if (controller.hasErrors()) {
            emit changed();
            co_return false;
        }
        showSuccessToast(Sharing::successText());
        if (detail)
            Sharing::apply(*detail, std::move(saved));
        co_return true;
    }

private:
    void build()
    {
        const auto &user = m_users.connectedUser();
        const QString username = user ? user->username : QString();
        m_selected = m_detail ? Sharing::initiallyShared(*m_detail) : QList<Record>();
        std::vector<std::unique_ptr<CheckBoxController>> controllers;
        for (const Record &record : *Sharing::listOf(m_provider)) {
            if (!user || !Sharing::isManagedBy(record, username))
                continue;
            const bool shared = std::any_of(m_selected.begin(), m_selected.end(),
                                            [&record](const Record &selected) { return selected.key == record.key; });
            const auto lock = m_detail ? Sharing::lockMessage(record, *m_detail) : std::nullopt;
            controllers.push_back(std::make_unique<CheckBoxController>(shared, lock.has_value(), lock));
            m_rows.append(record);
            m_rowNames.append(record.name);
        }
        m_controller = std::make_unique<CheckBoxListViewController>(std::move(controllers));
        emit changed();
    }

    Provider &m_provider;
    UserProvider &m_users;
    QPointer<TeamDetailViewModel> m_detail;
    QMetaObject::Connection m_waiting;
    QList<Record> m_selected;
    QList<Record> m_rows;
};
