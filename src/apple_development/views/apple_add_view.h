#pragma once

#include <QWidget>

class AppleAddViewModel;
class AppleProvider;
class QLabel;
class QPushButton;
class TextFormInput;

// The form that adds a developer account from its App Store Connect API key.
class AppleAddView : public QWidget {
    Q_OBJECT
public:
    explicit AppleAddView(AppleProvider &appleProvider, QWidget *parent = nullptr);

private:
    void submitForm();
    void render();

    AppleAddViewModel *m_viewModel;
    TextFormInput *m_teamId;
    TextFormInput *m_name;
    TextFormInput *m_keyId;
    TextFormInput *m_issuerId;
    TextFormInput *m_privateKey;
    QLabel *m_nonFieldErrors;
    QLabel *m_detail;
    QPushButton *m_addButton;
};
