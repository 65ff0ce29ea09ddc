#include "apple_development/view_models/application_form_view_model.h"

#include "apple_development/apple_provider.h"
#include "apple_development/application_services.h"
#include "apple_development/applications_provider.h"
#include "commons/locator.h"
#include "commons/navigation.h"
#include "commons/platform/dialog_presenter.h"
#include "commons/validation.h"
#include "l10n/l10n.h"

#include <QPointer>
#include <QTimer>

#include <algorithm>

namespace {

std::optional<QString> required(const QString &text, const QString &message)
{
    return validateInput(text, {true, message, InputKind::text, {}});
}

ApplicationCreateImportErrors accountError(const QString &message)
{
    ApplicationCreateImportErrors errors;
    errors.account = message;
    return errors;
}

} // namespace

ApplicationFormViewModel::ApplicationFormViewModel(ApplicationsProvider &applicationsProvider,
                                                   AppleProvider &appleProvider, bool appleCreate, Messages messages,
                                                   QObject *parent)
    : QObject(parent)
    , m_applicationsProvider(applicationsProvider)
    , m_appleProvider(appleProvider)
    , m_appleCreate(appleCreate)
    , m_messages(std::move(messages))
{
    if (!appleProvider.hasDeveloperAccounts())
        m_errors = accountError(locator().get<L10n>().applicationsNoDeveloperAccountContent());
    connect(&appleProvider, &AppleProvider::changed, this, &ApplicationFormViewModel::followDeveloperAccounts);
    followDeveloperAccounts();
}

const std::optional<QList<DeveloperAccount>> &ApplicationFormViewModel::developerAccounts() const
{
    return m_appleProvider.developerAccounts();
}

void ApplicationFormViewModel::setLoading(bool loading)
{
    m_loading = loading;
    emit changed();
}

void ApplicationFormViewModel::setSelectedDeveloperAccount(std::optional<DeveloperAccount> account)
{
    m_selectedDeveloperAccount = std::move(account);
    emit changed();
}

void ApplicationFormViewModel::setDeveloperAccountText(const QString &text)
{
    if (m_selectedDeveloperAccount && m_selectedDeveloperAccount->toString() == text)
        return;
    const auto &accounts = developerAccounts();
    if (!accounts)
        return; // nothing to match against: the choice stays
    const auto match = std::find_if(accounts->begin(), accounts->end(),
                                    [&text](const DeveloperAccount &account) { return account.toString() == text; });
    setSelectedDeveloperAccount(match == accounts->end() ? std::nullopt : std::optional(*match));
}

void ApplicationFormViewModel::followDeveloperAccounts()
{
    const auto &accounts = developerAccounts();
    const bool withoutDeveloperAccount = accounts && accounts->isEmpty();
    if (withoutDeveloperAccount && !m_withoutDeveloperAccount)
        offerToAddDeveloperAccount();
    m_withoutDeveloperAccount = withoutDeveloperAccount;
    emit developerAccountsChanged();
}

void ApplicationFormViewModel::offerToAddDeveloperAccount()
{
    // Asked once the form is on screen, not while it is being built.
    QTimer::singleShot(0, this, [this] {
        const L10n &l10n = locator().get<L10n>();
        QCoro::connect(defaultModalFunction(l10n.applicationsNoDeveloperAccountButtonContinue(),
                                            l10n.applicationsNoDeveloperAccountButton(),
                                            l10n.applicationsNoDeveloperAccountContent(),
                                            l10n.applicationsNoDeveloperAccountTitle()),
                       this, [](std::optional<bool> addOne) {
                           if (addOne == true)
                               locator().get<Navigation>().navigate(Navigation::Route::AppleAddRoute);
                       });
    });
}

bool ApplicationFormViewModel::validate()
{
    m_nameValidation = required(name, m_messages.nameValidator);
    m_bundleIdValidation = required(bundleId, m_messages.bundleIdValidator);
    return !m_nameValidation && !m_bundleIdValidation;
}

QCoro::Task<> ApplicationFormViewModel::submit(std::function<void()> onSuccess)
{
    if (m_loading)
        co_return;
    QPointer self(this);
    setLoading(true);
    const bool valid = validate();
    if (!m_selectedDeveloperAccount) {
        m_errors = accountError(m_messages.developerAccountValidator);
    } else if (!valid) {
        m_errors.reset(); // only the inputs' own messages show
    } else {
        ApplicationsProvider &applications = m_applicationsProvider; // outlives this form
        const auto send =
            m_appleCreate ? &ApplicationServices::createApplication : &ApplicationServices::importApplication;
        const auto response = co_await send(bundleId, m_selectedDeveloperAccount->key, name);
        if (!response.error)
            co_await applications.fetchApplications(); // also when the form was closed meanwhile
        if (!self)
            co_return;
        if (response.error) {
            m_errors = ApplicationCreateImportErrors::fromJson(response.errors);
        } else {
            onSuccess(); // may close this screen
            if (!self)
                co_return;
        }
    }
    setLoading(false);
}

ApplicationsCreateViewModel::ApplicationsCreateViewModel(ApplicationsProvider &applicationsProvider,
                                                         AppleProvider &appleProvider, QObject *parent)
    : ApplicationFormViewModel(applicationsProvider, appleProvider, true,
                               {locator().get<L10n>().applicationsCreateFormNameValidator(),
                                locator().get<L10n>().applicationsCreateFormBundleIdValidator(),
                                locator().get<L10n>().applicationsCreateFormDeveloperAccountValidator()},
                               parent)
{
}

ApplicationsImportViewModel::ApplicationsImportViewModel(ApplicationsProvider &applicationsProvider,
                                                         AppleProvider &appleProvider, QObject *parent)
    : ApplicationFormViewModel(applicationsProvider, appleProvider, false,
                               {locator().get<L10n>().applicationsImportFormNameValidator(),
                                locator().get<L10n>().applicationsImportFormBundleIdValidator(),
                                locator().get<L10n>().applicationsImportFormDeveloperAccountValidator()},
                               parent)
{
}
