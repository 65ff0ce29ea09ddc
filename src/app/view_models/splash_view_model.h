#pragma once

#include <QObject>

#include <QCoroTask>

class UpdateCheck;
class UserProvider;

// The first screen's decision: an update first when one is offered, then home
// when a stored token still signs the user in, login otherwise.
class SplashViewModel : public QObject {
    Q_OBJECT
public:
    SplashViewModel(UserProvider &userProvider, UpdateCheck &updateCheck, QObject *parent = nullptr);

    // Runs the update check and, unless the user went to update, the start-up
    // sign-in; then replaces the splash by home or login.
    QCoro::Task<> load();

private:
    // False when the user chose to update: the splash stays.
    QCoro::Task<bool> offerUpdate();

    UserProvider &m_userProvider;
    UpdateCheck &m_updateCheck;
};
