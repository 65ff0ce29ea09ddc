#pragma once

#include "commons/navigation.h"

#include <QWidget>

#include <QCoroTask>

#include <functional>

class AppleProvider;
class ApplicationFormViewModel;
class ApplicationsProvider;
class DropdownMenuLabelVertical;
class QLabel;
class QPushButton;
class TextFormInput;

// The page shared by the create and import forms: Name, Bundle ID, the developer
// account, a link to the other form, the service's texts and the submit button.
class ApplicationFormView : public QWidget {
    Q_OBJECT
protected:
    struct Texts {
        QString titlePart2;
        QString nameLabel;
        QString namePlaceholder;
        QString bundleIdLabel;
        QString bundleIdPlaceholder;
        QString developerAccountLabel;
        QString developerAccountPlaceholder;
        QString switchMessage;
        QString switchLink;
        Navigation::Route switchRoute;
        QString button;
        QString buttonLoading;
    };
    using Submit = std::function<QCoro::Task<>(std::function<void()> onSuccess)>;

    ApplicationFormView(Texts texts, QWidget *parent);
    // Builds the page for `viewModel`, a child of this page.
    void build(ApplicationFormViewModel *viewModel, Submit submit);

private:
    void submitForm();
    void showDeveloperAccounts();
    void render();

    const Texts m_texts;
    ApplicationFormViewModel *m_viewModel = nullptr;
    Submit m_submit;
    TextFormInput *m_name = nullptr;
    TextFormInput *m_bundleId = nullptr;
    DropdownMenuLabelVertical *m_developerAccount = nullptr;
    QLabel *m_nonFieldErrors = nullptr;
    QLabel *m_detail = nullptr;
    QPushButton *m_submitButton = nullptr;
};

// The form that creates a new identifier at Apple.
class ApplicationsCreateView : public ApplicationFormView {
    Q_OBJECT
public:
    ApplicationsCreateView(ApplicationsProvider &applicationsProvider, AppleProvider &appleProvider,
                           QWidget *parent = nullptr);

private:
    static Texts createTexts();
};

// The form that registers an identifier that already exists at Apple.
class ApplicationsImportView : public ApplicationFormView {
    Q_OBJECT
public:
    ApplicationsImportView(ApplicationsProvider &applicationsProvider, AppleProvider &appleProvider,
                           QWidget *parent = nullptr);

private:
    static Texts importTexts();
};
