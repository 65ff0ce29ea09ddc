/*
 * Declares a widget that displays the state of its LoginViewModel and passes typed input and
 * submits to it.
 */
#pragma once

#include <QWidget>

class LoginViewModel;
class QLabel;
class QPushButton;
class TextFormInput;
class UserProvider;

// The sign-in screen.
class LoginView : public QWidget {
    Q_OBJECT
public:
    // The view model keeps a reference to userProvider, so the provider must outlive the view.
    explicit LoginView(UserProvider &userProvider, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void submitForm();
    void render();

    // Created as a child of the view, so Qt deletes it together with the view.
    LoginViewModel *m_viewModel;
    TextFormInput *m_email;
    TextFormInput *m_password;
    QLabel *m_nonFieldErrors;
    QPushButton *m_loginButton;
};
