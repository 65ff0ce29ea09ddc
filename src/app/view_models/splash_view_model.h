#pragma once

#include <QObject>

#include <QCoroTask>

class UserProvider;

// The first screen's decision: home when a stored token still signs the user
// in, login otherwise.
class SplashViewModel : public QObject {
    Q_OBJECT
public:
    explicit SplashViewModel(UserProvider &userProvider, QObject *parent = nullptr);

    // Runs the start-up sign-in, then replaces the splash by home or login.
    QCoro::Task<> load();

private:
    UserProvider &m_userProvider;
};
