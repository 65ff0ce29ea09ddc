/*
 * Holds one form page and the two views that specialise it, one to create an application and one
 * to import it. Each view passes its texts to the base constructor, then creates its view model
 * and calls build() with it and a submit function. From there the base does the work: edits go
 * into the view model, and its two signals come back separately, `changed` to render() and
 * `developerAccountsChanged` to showDeveloperAccounts(). Nothing may use the page's widgets before
 * build() has run.
 */
#include "apple_development/views/application_form_view.h"

#include "apple_development/view_models/application_form_view_model.h"
#include "commons/widgets/form_column.h"
#include "commons/detached.h"
#include "commons/locator.h"
#include "commons/platform/url_launcher.h"
#include "commons/widgets/base_tab_view.h"
#include "commons/widgets/buttons.h"
#include "commons/widgets/form_frame.h"
#include "commons/widgets/labelled_inputs.h"
#include "commons/widgets/text_form_input.h"
#include "l10n/l10n.h"

#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

#include <algorithm>

// Only stores the texts. The view model needs this page as its parent, so the derived constructor
// can create it only once this one has finished, and build() does the rest.
ApplicationFormView::ApplicationFormView(Texts texts, QWidget *parent)
    : QWidget(parent)
    , m_texts(std::move(texts))
{
}

// To be called once, from the derived constructor. It sets the view model and submit function
// first, then creates the widgets, then connects them, and fills them last, because the handlers
// and both refresh methods use all of these.
void ApplicationFormView::build(ApplicationFormViewModel *viewModel, Submit submit)
{
    m_viewModel = viewModel;
    m_submit = std::move(submit);
    const L10n &l10n = locator().get<L10n>();

    auto *form = new FormColumn;
    m_name = form->addInput(m_texts.nameLabel, m_texts.namePlaceholder, "reference_guide/index.html#name", "nameInput");
    m_bundleId = form->addInput(m_texts.bundleIdLabel, m_texts.bundleIdPlaceholder,
                                "reference_guide/index.html#bundle-id", "bundleIdInput");
    m_developerAccount = new DropdownMenuLabelVertical(m_texts.developerAccountLabel,
                                                       documentationUrl("reference_guide/index.html#developer-account"),
                                                       m_texts.developerAccountPlaceholder, true);
    m_developerAccount->menu()->setObjectName("developerAccountMenu");
    m_developerAccount->menu()->setAccessibleName(m_texts.developerAccountLabel);
    form->addWidget(m_developerAccount);
    auto *switchLink = new LinkButton(m_texts.switchLink);
    switchLink->setObjectName("switchFormLink");
    auto *switchLine = new QWidget;
    auto *switchLayout = new QHBoxLayout(switchLine);
    switchLayout->setContentsMargins(0, 0, 0, 0);
    switchLayout->setSpacing(0);
    switchLayout->addWidget(new QLabel(m_texts.switchMessage));
    switchLayout->addWidget(switchLink);
    switchLayout->addStretch(1);
    form->addWidget(switchLine);
    m_nonFieldErrors = form->addErrorLine("nonFieldErrorsLabel");
    m_detail = form->addErrorLine("detailLabel");
    m_submitButton = submitButton(m_texts.button, "submitButton");
    form->addWidget(m_submitButton);

    BaseTabView::Options options;
    options.title = l10n.applicationsTitle() + QStringLiteral(" - ") + m_texts.titlePart2;
    options.subtitle = l10n.applicationsSubTitle();
    options.learnMoreUrl = documentationUrl(QStringLiteral("tutorial/7_how_to_make_an_app_id_using_tarnix.html"));
    options.body = form;
    options.bodyTopPadding = 24;
    options.showBackButton = true;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BaseTabView(options, this));

    connect(m_name, &TextFormInput::textChanged, this, [this](const QString &text) { m_viewModel->name = text; });
    connect(m_bundleId, &TextFormInput::textChanged, this,
            [this](const QString &text) { m_viewModel->bundleId = text; });
    connect(m_name, &TextFormInput::submitted, this, &ApplicationFormView::submitForm);
    connect(m_bundleId, &TextFormInput::submitted, this, &ApplicationFormView::submitForm);
    // Typed text goes straight to the view model, whether or not it matches an account. Choosing
    // an entry is reported separately, through `selected` below.
    connect(m_developerAccount->menu(), &QComboBox::editTextChanged, m_viewModel,
            &ApplicationFormViewModel::setDeveloperAccountText);
    // The menu hands back only the entry's key, so the full account is looked up in the current
    // list. If the list is missing or no longer has that key, the earlier selection stays as it
    // was.
    connect(m_developerAccount, &DropdownMenuLabelVertical::selected, this, [this](const QVariant &key) {
        const auto &accounts = m_viewModel->developerAccounts();
        if (!accounts)
            return;
        const auto chosen = std::find_if(accounts->begin(), accounts->end(),
                                         [&key](const DeveloperAccount &account) { return account.key == key; });
        if (chosen != accounts->end())
            m_viewModel->setSelectedDeveloperAccount(*chosen);
    });
    // replace() instead of push(), since the create and import forms stand in for each other. The
    // route is copied into the lambda, so the handler doesn't need the page's texts.
    connect(switchLink, &QPushButton::clicked, this,
            [route = m_texts.switchRoute] { locator().get<Navigation>().replace(route); });
    connect(m_submitButton, &QPushButton::clicked, this, &ApplicationFormView::submitForm);
    connect(m_viewModel, &ApplicationFormViewModel::changed, this, &ApplicationFormView::render);
    connect(m_viewModel, &ApplicationFormViewModel::developerAccountsChanged, this,
            &ApplicationFormView::showDeveloperAccounts);
    setTabOrderChain(
        {m_name->lineEdit(), m_bundleId->lineEdit(), m_developerAccount->menu(), switchLink, m_submitButton});
    // The accounts may have been loaded before the signals were connected, so the menu is filled
    // once by hand, and render() then draws the rest.
    showDeveloperAccounts();
    render();
}

// Reached from the button and from both text inputs. The success callback opens the applications
// list; which request runs depends on the function given to build().
void ApplicationFormView::submitForm()
{
    startDetached(m_submit([] { locator().get<Navigation>().navigate(Navigation::Route::ApplicationsListRoute); }),
                  this);
}

// Refills the menu from the view model and keeps its selected account. It is separate from
// render() so that an ordinary state change, such as loading, doesn't rebuild the menu under the
// user.
void ApplicationFormView::showDeveloperAccounts()
{
    const auto &accounts = m_viewModel->developerAccounts();
    // A missing list stays nullopt, while a loaded list without accounts becomes an empty list of
    // entries, so the menu can tell the two apart. Two accounts give two entries, each with its
    // key as value and toString() as text.
    std::optional<QList<DropdownMenuLabelVertical::Entry>> entries;
    if (accounts) {
        entries.emplace();
        for (const DeveloperAccount &account : *accounts)
            entries->append({account.key, account.toString()});
    }
    const auto &selected = m_viewModel->selectedDeveloperAccount();
    {
        // Refilling the menu passes through an empty text; only its outcome counts.
        const QSignalBlocker blocker(m_developerAccount->menu());
        // The blocker must be gone before the next step but cover this whole call, hence the inner
        // braces. Without a selected account, nullopt is passed as the key.
        m_developerAccount->setEntries(entries, selected ? std::optional<QVariant>(selected->key) : std::nullopt);
    }
    // The blocked signal never reached the view model, so the text the menu ended up with is
    // handed over here. Without this the view model would keep the text from before the refill.
    m_viewModel->setDeveloperAccountText(m_developerAccount->menu()->currentText());
}

// Redraws everything except the menu's entries. Each message is passed on every call, so one that
// no longer applies is replaced by nullopt.
void ApplicationFormView::render()
{
    const bool loading = m_viewModel->loading();
    const auto &errors = m_viewModel->errors();
    m_name->setMessages(m_viewModel->nameValidation(), errors ? errors->name : std::nullopt);
    m_bundleId->setMessages(m_viewModel->bundleIdValidation(), errors ? errors->bundle_id : std::nullopt);
    // Unlike the two text inputs, the account shows only the service's error; no local check is
    // asked for here.
    m_developerAccount->setErrorText(errors ? errors->account : std::nullopt);
    // Turned off together with the button below, so a submit from an input can't start a second
    // request while one is running.
    m_name->setSubmitEnabled(!loading);
    m_bundleId->setSubmitEnabled(!loading);
    showFormError(m_nonFieldErrors, errors ? errors->non_field_errors : std::nullopt);
    showFormError(m_detail, errors ? errors->detail : std::nullopt);
    m_submitButton->setText(loading ? m_texts.buttonLoading : m_texts.button);
    m_submitButton->setEnabled(!loading);
}

// The texts come from a static method because they are needed before the base class, and so this
// object, is constructed.
ApplicationsCreateView::ApplicationsCreateView(ApplicationsProvider &applicationsProvider, AppleProvider &appleProvider,
                                               QWidget *parent)
    : ApplicationFormView(createTexts(), parent)
{
    auto *viewModel = new ApplicationsCreateViewModel(applicationsProvider, appleProvider, this);
    // The lambda keeps a plain pointer to the view model. Both belong to this page: the view model
    // as its child, the lambda in `m_submit`.
    build(viewModel,
          [viewModel](std::function<void()> onSuccess) { return viewModel->createApplication(std::move(onSuccess)); });
}

// The values are matched to the members of Texts by position. All but the route are strings, so
// two strings in the wrong order would still compile and only show up as wrong labels.
ApplicationFormView::Texts ApplicationsCreateView::createTexts()
{
    const L10n &l10n = locator().get<L10n>();
    return {l10n.applicationsCreateTitlePart2(),
            l10n.applicationsCreateFormNameLabel(),
            l10n.applicationsCreateFormNamePlaceholder(),
            l10n.applicationsCreateFormBundleIdLabel(),
            l10n.applicationsCreateFormBundleIdPlaceholder(),
            l10n.applicationsCreateFormDeveloperAccountLabel(),
            l10n.applicationsCreateFormDeveloperAccountPlaceholder(),
            l10n.applicationsCreateImportMessagePart1(),
            l10n.applicationsCreateImportMessagePart2(),
            Navigation::Route::ApplicationsImportRoute,
            l10n.applicationsCreateButton(),
            l10n.applicationsCreateButtonLoading()};
}

// Differs from the create page in its texts, its view model and the coroutine it starts; the
// layout and the connections come from build().
ApplicationsImportView::ApplicationsImportView(ApplicationsProvider &applicationsProvider, AppleProvider &appleProvider,
                                               QWidget *parent)
    : ApplicationFormView(importTexts(), parent)
{
    auto *viewModel = new ApplicationsImportViewModel(applicationsProvider, appleProvider, this);
    build(viewModel,
          [viewModel](std::function<void()> onSuccess) { return viewModel->importApplication(std::move(onSuccess)); });
}

// The order must follow Texts here too. The route points back to the create form, as that form's
// route points here.
ApplicationFormView::Texts ApplicationsImportView::importTexts()
{
    const L10n &l10n = locator().get<L10n>();
    return {l10n.applicationsImportTitlePart2(),
            l10n.applicationsImportFormNameLabel(),
            l10n.applicationsImportFormNamePlaceholder(),
            l10n.applicationsImportFormBundleIdLabel(),
            l10n.applicationsImportFormBundleIdPlaceholder(),
            l10n.applicationsImportFormDeveloperAccountLabel(),
            l10n.applicationsImportFormDeveloperAccountPlaceholder(),
            l10n.applicationsImportCreateMessagePart1(),
            l10n.applicationsImportCreateMessagePart2(),
            Navigation::Route::ApplicationsCreateRoute,
            l10n.applicationsImportButton(),
            l10n.applicationsImportButtonLoading()};
}
