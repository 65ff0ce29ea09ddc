#pragma once

#include <QFrame>

class OneLineLabel;
class UserProvider;

// The signed-in user's name, e-mail address and plan in a framed card; nothing
// while nobody is signed in. It follows the user holder.
class UserInfoCard : public QFrame {
    Q_OBJECT
public:
    explicit UserInfoCard(UserProvider &userProvider, QWidget *parent = nullptr);

private:
    void render();

    UserProvider &m_userProvider;
    OneLineLabel *m_username;
    OneLineLabel *m_email;
    OneLineLabel *m_plan;
};
