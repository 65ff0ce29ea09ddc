#pragma once

#include <QObject>
#include <QString>

#include <QCoroTask>

#include <functional>

class GenerateApiKeyViewModel;
class ProfileProvider;
class QWidget;

// The profile page's actions on the API keys.
class ProfileDetailViewModel : public QObject {
    Q_OBJECT
public:
    // Builds the view of a generated key inside its dialog.
    using KeyView = std::function<QWidget *(GenerateApiKeyViewModel &)>;

    explicit ProfileDetailViewModel(ProfileProvider &profileProvider, QObject *parent = nullptr);

    // The generate dialog; once a key is created, the dialog that shows it through
    // `keyView`. The key is released when that dialog closes.
    QCoro::Task<> generateApiKey(KeyView keyView);
    // The delete question for `keyText`; it closes only once the key is deleted.
    QCoro::Task<> deleteApiKey(QString keyText);
    QCoro::Task<bool> onDeleteApiKeySubmit(QString keyText);
    void openCicdDocumentation();

private:
    ProfileProvider &m_profileProvider;
};
