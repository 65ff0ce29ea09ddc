#pragma once

#include <QWidget>

class ProfileProvider;
class UserProvider;

// The Profile section's page: the signed-in user and the personal API keys.
class ProfileDetailView : public QWidget {
    Q_OBJECT
public:
    ProfileDetailView(ProfileProvider &profileProvider, UserProvider &userProvider, QWidget *parent = nullptr);
};
