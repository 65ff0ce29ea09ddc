/*
 * Builds the form page for a developer account and keeps it in step with its view model. Text
 * typed into four inputs is copied at once into the view model's fields, while the key path is
 * only picked and comes back from the view model. Submitting starts the view model's coroutine and
 * passes it no field values, because it already has them. Its `changed` signal then leads to
 * render(), which rewrites messages, path and button from the view model's state.
 */
#include "apple_development/views/apple_add_view.h"

#include "apple_development/view_models/apple_add_view_model.h"
#include "commons/widgets/form_column.h"
#include "commons/detached.h"
#include "commons/locator.h"
#include "commons/navigation.h"
#include "commons/platform/url_launcher.h"
#include "commons/widgets/base_tab_view.h"
#include "commons/widgets/form_frame.h"
#include "commons/widgets/text_form_input.h"
#include "l10n/l10n.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

// The view model is a child of the page and so lives as long as it does. All inputs must exist
// before the connections and the closing render(), which dereference them.
AppleAddView::AppleAddView(AppleProvider &appleProvider, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new AppleAddViewModel(appleProvider, this))
{
    const L10n &l10n = locator().get<L10n>();
    auto *form = new FormColumn;
    m_teamId = form->addInput(l10n.appleAddFormTeamIdLabel(), l10n.appleAddFormTeamIdPlaceholder(),
                              "reference_guide/index.html#team-id", "teamIdInput");
    m_name = form->addInput(l10n.appleAddFormNameLabel(), l10n.appleAddFormNamePlaceholder(),
                            "reference_guide/index.html#id2", "nameInput");
    m_keyId = form->addInput(l10n.appleAddFormKeyIdLabel(), l10n.appleAddFormKeyIdPlaceholder(),
                             "reference_guide/index.html#key-id", "keyIdInput");
    m_issuerId = form->addInput(l10n.appleAddFormIssuerIdLabel(), l10n.appleAddFormIssuerIdPlaceholder(),
                                "reference_guide/index.html#issuer-id", "issuerIdInput");
    m_privateKey = form->addInput(l10n.appleAddFormPrivateKeyPathLabel(), l10n.appleAddFormPrivateKeyPathPlaceholder(),
                                  "reference_guide/index.html#private-key-path", "privateKeyPathInput");
    // Read-only, so the path can't be typed; render() fills it in from the file the view model
    // holds.
    m_privateKey->setReadOnly(true);
    m_privateKey->showPickerButton();
    m_nonFieldErrors = form->addErrorLine("nonFieldErrorsLabel");
    m_detail = form->addErrorLine("detailLabel");
    m_addButton = submitButton(l10n.appleAddButton(), "appleAddButton");
    form->addWidget(m_addButton);

    BaseTabView::Options options;
    options.title = l10n.appleTitle() + QStringLiteral(" - ") + l10n.appleAddTitlePart2();
    options.subtitle = l10n.appleSubTitle();
    options.learnMoreUrl = documentationUrl(QStringLiteral("tutorial/6_configure_app_store_connect.html"));
    options.body = form;
    options.bodyTopPadding = 24;
    options.showBackButton = true;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BaseTabView(options, this));

    // The private key path is left out on purpose: it is set by the view model, not written back
    // to it from the input.
    const QList<std::pair<TextFormInput *, QString *>> texts{{m_teamId, &m_viewModel->teamId},
                                                             {m_name, &m_viewModel->name},
                                                             {m_keyId, &m_viewModel->keyId},
                                                             {m_issuerId, &m_viewModel->issuerId}};
    for (const auto &text : texts) {
        // The pointer is copied into the lambda because `text` ends with the loop. It points at a
        // field of the view model, which the page owns.
        QString *target = text.second;
        connect(text.first, &TextFormInput::textChanged, this, [target](const QString &typed) { *target = typed; });
        connect(text.first, &TextFormInput::submitted, this, &AppleAddView::submitForm);
    }
    // A tap while picking() is true does nothing, so a second pick can't start on top of the
    // first.
    connect(m_privateKey, &TextFormInput::tapped, this, [this] {
        if (!m_viewModel->picking())
            startDetached(m_viewModel->pickPrivateKeyPathFile(), this);
    });
    connect(m_addButton, &QPushButton::clicked, this, &AppleAddView::submitForm);
    connect(m_viewModel, &AppleAddViewModel::changed, this, &AppleAddView::render);

    // The keyboard goes through the typed inputs; the path is only picked.
    m_privateKey->lineEdit()->setFocusPolicy(Qt::ClickFocus);
    // ClickFocus takes a widget out of the Tab order but still lets the mouse focus it. The search
    // goes by object name through the whole form, so the inputs must be added before it runs.
    for (QToolButton *info : form->findChildren<QToolButton *>("infoButton"))
        info->setFocusPolicy(Qt::ClickFocus);
    // The picker button takes the place of the path's line edit, so the path can still be reached
    // from the keyboard.
    setTabOrderChain({m_teamId->lineEdit(), m_name->lineEdit(), m_keyId->lineEdit(), m_issuerId->lineEdit(),
                      m_privateKey->pickerButton(), m_addButton});
    // No `changed` signal has arrived yet, so the first state is drawn by hand.
    render();
}

void AppleAddView::submitForm()
{
    // The move to the list is handed over as a callback for the coroutine to call. There is no
    // loading check here: render() turns off the button and the inputs' submit while loading.
    startDetached(m_viewModel->addAppleDevAccount(
                      [] { locator().get<Navigation>().navigate(Navigation::Route::AppleListRoute); }),
                  this);
}

void AppleAddView::render()
{
    const L10n &l10n = locator().get<L10n>();
    const bool loading = m_viewModel->loading();
    const auto &errors = m_viewModel->errors();
    // Picks one field of the service's answer by member pointer: `&AppleAddErrors::name` gives
    // `errors->name`. Without errors each field gives nullopt, which is passed on in place of the
    // earlier message.
    const auto serviceText = [&errors](std::optional<QString> AppleAddErrors::*field) {
        return errors ? (*errors).*field : std::nullopt;
    };
    m_teamId->setMessages(m_viewModel->teamIdValidation(), serviceText(&AppleAddErrors::apple_id));
    // The name has no check of its own in the view model, so only the service's text can appear.
    m_name->setMessages(std::nullopt, serviceText(&AppleAddErrors::name));
    m_keyId->setMessages(m_viewModel->keyIdValidation(), serviceText(&AppleAddErrors::api_key_id));
    m_issuerId->setMessages(m_viewModel->issuerIdValidation(), serviceText(&AppleAddErrors::api_issuer_id));
    m_privateKey->setMessages(m_viewModel->privateKeyPathValidation(), serviceText(&AppleAddErrors::api_private_key));
    const QString path = m_viewModel->privateKeyFile().value_or(QString());
    // setText() moves the cursor and drops the selection and undo history, so it runs only when
    // the path differs. With no file picked, the path is an empty string.
    if (m_privateKey->text() != path)
        m_privateKey->lineEdit()->setText(path);
    // The path input is missing here because its `submitted` signal isn't connected to
    // submitForm().
    for (TextFormInput *input : {m_teamId, m_name, m_keyId, m_issuerId})
        input->setSubmitEnabled(!loading);
    showFormError(m_nonFieldErrors, serviceText(&AppleAddErrors::non_field_errors));
    showFormError(m_detail, serviceText(&AppleAddErrors::detail));
    m_addButton->setText(loading ? l10n.appleAddButtonLoading() : l10n.appleAddButton());
    m_addButton->setEnabled(!loading);
}
