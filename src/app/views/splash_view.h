#pragma once

#include <QWidget>

class UserProvider;

// The first screen: a large spinner while the start-up sign-in decides
// between home and login.
class SplashView : public QWidget {
    Q_OBJECT
public:
    explicit SplashView(UserProvider &userProvider, QWidget *parent = nullptr);
};
