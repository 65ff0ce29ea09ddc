#pragma once

#include "apple_development/developer_account.h"

#include <QObject>

#include <QCoroTask>

class AppleProvider;

// The developer-account list's actions.
class AppleListViewModel : public QObject {
    Q_OBJECT
public:
    explicit AppleListViewModel(AppleProvider &appleProvider, QObject *parent = nullptr);

    // Deletes the account once the user confirms.
    QCoro::Task<> deleteDeveloperAccount(DeveloperAccount account);

private:
    AppleProvider &m_appleProvider;
};
