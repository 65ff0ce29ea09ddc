#pragma once

#include "user/user.h"

#include <QObject>

#include <QCoroTask>

#include <optional>

// The signed-in user, shared by every screen; the list holders follow it.
class UserProvider : public QObject {
    Q_OBJECT
public:
    explicit UserProvider(QObject *parent = nullptr);

    const std::optional<User> &connectedUser() const { return m_connectedUser; }
    bool isConnected() const { return m_connectedUser.has_value(); }
    bool loggingOut() const { return m_loggingOut; }
    void setConnectedUser(std::optional<User> user);

    // Start-up sign-in: the stored token is refreshed, then the user loaded.
    QCoro::Task<> init();
    QCoro::Task<> fetchCurrentUser();
    // Forgets the user and the token and returns to the splash screen.
    QCoro::Task<> logout();

signals:
    void changed();

private:
    std::optional<User> m_connectedUser;
    bool m_loggingOut = false;
};
