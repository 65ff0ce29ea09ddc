#pragma once

#include "app/update_check.h"

#include <QSettings>
#include <QWidget>

class UserProvider;

// The first screen: a large spinner while the update check and the start-up
// sign-in decide between an update, home and login.
class SplashView : public QWidget {
    Q_OBJECT
public:
    explicit SplashView(UserProvider &userProvider, QWidget *parent = nullptr);

private:
    QSettings m_preferences;
    UpdateCheck m_updateCheck;
};
