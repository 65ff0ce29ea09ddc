#include "apple_development/view_models/apple_add_view_model.h"

#include "apple_development/apple_provider.h"
#include "apple_development/apple_services.h"
#include "apple_development/private_key_check.h"
#include "commons/locator.h"
#include "commons/platform/pickers.h"
#include "commons/validation.h"
#include "l10n/l10n.h"

#include <QPointer>

namespace {

std::optional<QString> required(const QString &text, const QString &message)
{
    return validateInput(text, {true, message, InputKind::text, {}});
}

} // namespace

AppleAddViewModel::AppleAddViewModel(AppleProvider &appleProvider, QObject *parent)
    : QObject(parent)
    , m_appleProvider(appleProvider)
{
}

void AppleAddViewModel::setLoading(bool loading)
{
    m_loading = loading;
    emit changed();
}

std::optional<QString> AppleAddViewModel::privateKeyMessage() const
{
    const L10n &l10n = locator().get<L10n>();
    if (!m_privateKeyFile)
        return l10n.appleAddFormPrivateKeyPathValidator();
    const auto problem = checkPrivateKeyFile(*m_privateKeyFile);
    if (!problem)
        return std::nullopt;
    switch (*problem) {
    case PrivateKeyProblem::unreadable:
        return l10n.appleAddFormPrivateKeyUnreadable();
    case PrivateKeyProblem::tooLarge:
        return l10n.appleAddFormPrivateKeyTooLarge();
    case PrivateKeyProblem::notPem:
        return l10n.appleAddFormPrivateKeyNotPem();
    }
    Q_UNREACHABLE();
}

bool AppleAddViewModel::validate()
{
    const L10n &l10n = locator().get<L10n>();
    m_teamIdValidation = required(teamId, l10n.appleAddFormTeamIdValidator());
    m_keyIdValidation = required(keyId, l10n.appleAddFormKeyIdValidator());
    m_issuerIdValidation = required(issuerId, l10n.appleAddFormIssuerIdValidator());
    m_privateKeyPathValidation = privateKeyMessage();
    return !m_teamIdValidation && !m_keyIdValidation && !m_issuerIdValidation && !m_privateKeyPathValidation;
}

QCoro::Task<> AppleAddViewModel::addAppleDevAccount(std::function<void()> onSuccess)
{
    if (m_loading)
        co_return;
    QPointer self(this);
    setLoading(true);
    if (!validate()) {
        m_errors.reset(); // only the inputs' own messages show
    } else {
        AppleProvider &accounts = m_appleProvider; // outlives this form
        const auto response =
            co_await AppleServices::developerAccountAdd(*m_privateKeyFile, issuerId, keyId, name, teamId);
        if (!response.error)
            co_await accounts.fetchDeveloperAccounts(); // also when the form was closed meanwhile
        if (!self)
            co_return;
        if (response.error) {
            m_errors = AppleAddErrors::fromJson(response.errors);
        } else {
            onSuccess(); // may close this screen
            if (!self)
                co_return;
        }
    }
    setLoading(false);
}

QCoro::Task<> AppleAddViewModel::pickPrivateKeyPathFile()
{
    if (m_picking)
        co_return;
    QPointer self(this);
    m_picking = true;
    emit changed();
    const auto picked = co_await locator().get<FilePicker>().pickFile(locator().get<L10n>().selectAFile(), {}, {});
    if (!self)
        co_return;
    if (picked) {
        m_privateKeyFile = picked;
        m_privateKeyPathValidation = privateKeyMessage(); // a wrong file is told at once
    }
    m_picking = false;
    emit changed();
}
