#pragma once

#include "apple_development/developer_account.h"

#include <QObject>

#include <QCoroTask>

class ApplicationsProvider;

// The application list's actions.
class ApplicationsListViewModel : public QObject {
    Q_OBJECT
public:
    explicit ApplicationsListViewModel(ApplicationsProvider &applicationsProvider, QObject *parent = nullptr);

    // Deletes the application once the user confirms.
    QCoro::Task<> deleteApplication(Application application);
    // A new mail to the service's contact address.
    void contactUs();

private:
    ApplicationsProvider &m_applicationsProvider;
};
