#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <optional>

class ProfileProvider;

// The generate dialog's state. The full new key lives here and nowhere else in
// the client: it goes when the dialog's view model is released.
class GenerateApiKeyViewModel : public QObject {
    Q_OBJECT
public:
    explicit GenerateApiKeyViewModel(ProfileProvider &profileProvider, QObject *parent = nullptr);

    // None until the service returned a key.
    const std::optional<QString> &apiKey() const { return m_apiKey; }

    // Creates a key; on success the list gains its first 8 characters.
    QCoro::Task<bool> onCreateApiKeySubmit();
    // Puts the key on the clipboard, which is cleared again a minute later.
    void copyApiKey();

signals:
    void changed();

private:
    ProfileProvider &m_profileProvider;
    std::optional<QString> m_apiKey;
};
