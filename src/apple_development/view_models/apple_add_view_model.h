#pragma once

#include "apple_development/apple_add_errors.h"

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>
#include <optional>

class AppleProvider;

// The add form of a developer account: four texts, the picked private key file,
// the inputs' own messages, the service's texts and the busy flags.
class AppleAddViewModel : public QObject {
    Q_OBJECT
public:
    explicit AppleAddViewModel(AppleProvider &appleProvider, QObject *parent = nullptr);

    QString teamId;
    QString name;
    QString keyId;
    QString issuerId;

    // The file to upload, also the text of the Private key path input.
    const std::optional<QString> &privateKeyFile() const { return m_privateKeyFile; }
    bool loading() const { return m_loading; }
    bool picking() const { return m_picking; }
    const std::optional<AppleAddErrors> &errors() const { return m_errors; }

    // Messages of the inputs' own checks: after the last submit, or, for the
    // private key, after the last pick.
    const std::optional<QString> &teamIdValidation() const { return m_teamIdValidation; }
    const std::optional<QString> &keyIdValidation() const { return m_keyIdValidation; }
    const std::optional<QString> &issuerIdValidation() const { return m_issuerIdValidation; }
    const std::optional<QString> &privateKeyPathValidation() const { return m_privateKeyPathValidation; }

    // Sends the account; `onSuccess` runs once the list holds it. A submit while
    // one runs is ignored.
    QCoro::Task<> addAppleDevAccount(std::function<void()> onSuccess);
    // Opens the file picker, unless it is open already.
    QCoro::Task<> pickPrivateKeyPathFile();

signals:
    void changed();

private:
    void setLoading(bool loading);
    bool validate();
    std::optional<QString> privateKeyMessage() const;

    AppleProvider &m_appleProvider;
    std::optional<QString> m_privateKeyFile;
    bool m_loading = false;
    bool m_picking = false;
    std::optional<AppleAddErrors> m_errors;
    std::optional<QString> m_teamIdValidation;
    std::optional<QString> m_keyIdValidation;
    std::optional<QString> m_issuerIdValidation;
    std::optional<QString> m_privateKeyPathValidation;
};
