#pragma once

#include "apple_development/application_create_import_errors.h"
#include "apple_development/developer_account.h"

#include <QList>
#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

class AppleProvider;
class ApplicationsProvider;

// What the create and import forms share: Name, Bundle ID, the developer-account
// choice that follows the accounts and the typed text, the messages and the busy
// flag. The two forms differ in their texts and in what they ask of Apple.
class ApplicationFormViewModel : public QObject {
    Q_OBJECT
public:
    QString name;
    QString bundleId;

    bool loading() const { return m_loading; }
    const std::optional<ApplicationCreateImportErrors> &errors() const { return m_errors; }
    const std::optional<QString> &nameValidation() const { return m_nameValidation; }
    const std::optional<QString> &bundleIdValidation() const { return m_bundleIdValidation; }

    // The developer accounts to choose from; absent while not loaded.
    const std::optional<QList<DeveloperAccount>> &developerAccounts() const;
    const std::optional<DeveloperAccount> &selectedDeveloperAccount() const { return m_selectedDeveloperAccount; }
    void setSelectedDeveloperAccount(std::optional<DeveloperAccount> account);
    // Typing an account's full text form selects it; editing it away clears the choice.
    void setDeveloperAccountText(const QString &text);

signals:
    void changed();
    // The developer-account list was replaced: the choice's entries change.
    void developerAccountsChanged();

protected:
    struct Messages {
        QString nameValidator;
        QString bundleIdValidator;
        QString developerAccountValidator;
    };

    ApplicationFormViewModel(ApplicationsProvider &applicationsProvider, AppleProvider &appleProvider, bool appleCreate,
                             Messages messages, QObject *parent);
    // Sends the form; `onSuccess` runs once the list holds the new application.
    // A submit while one runs is ignored.
    QCoro::Task<> submit(std::function<void()> onSuccess);

private:
    void setLoading(bool loading);
    bool validate();
    void followDeveloperAccounts();
    void offerToAddDeveloperAccount();

    ApplicationsProvider &m_applicationsProvider;
    AppleProvider &m_appleProvider;
    const bool m_appleCreate;
    const Messages m_messages;
    bool m_loading = false;
    std::optional<ApplicationCreateImportErrors> m_errors;
    std::optional<QString> m_nameValidation;
    std::optional<QString> m_bundleIdValidation;
    std::optional<DeveloperAccount> m_selectedDeveloperAccount;
    bool m_withoutDeveloperAccount = false;
};

// The form that asks the service to create a new identifier at Apple.
class ApplicationsCreateViewModel : public ApplicationFormViewModel {
    Q_OBJECT
public:
    ApplicationsCreateViewModel(ApplicationsProvider &applicationsProvider, AppleProvider &appleProvider,
                                QObject *parent = nullptr);
    QCoro::Task<> createApplication(std::function<void()> onSuccess) { return submit(std::move(onSuccess)); }
};

// The form that registers an identifier that already exists at Apple.
class ApplicationsImportViewModel : public ApplicationFormViewModel {
    Q_OBJECT
public:
    ApplicationsImportViewModel(ApplicationsProvider &applicationsProvider, AppleProvider &appleProvider,
                                QObject *parent = nullptr);
    QCoro::Task<> importApplication(std::function<void()> onSuccess) { return submit(std::move(onSuccess)); }
};
