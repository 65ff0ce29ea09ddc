/*
 * Declares a form widget that keeps its inputs, error line and button as members, because its
 * render step updates them after construction.
 */
#pragma once

#include <QWidget>

class QLabel;
class QPushButton;
class RegisterViewModel;
class TextFormInput;
class UserProvider;

// The registration screen.
class RegisterView : public QWidget {
    Q_OBJECT
public:
    explicit RegisterView(UserProvider &userProvider, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Both the button and the inputs' submit signal lead here.
    void submitForm();
    void render();

    RegisterViewModel *m_viewModel;
    TextFormInput *m_username;
    TextFormInput *m_email;
    TextFormInput *m_password;
    TextFormInput *m_confirmation;
    QLabel *m_nonFieldErrors;
    QPushButton *m_registerButton;
};
