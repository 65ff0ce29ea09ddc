/*
 * Builds the form that starts a build and keeps it in step with BuildsViewModel, which holds the
 * values, messages and errors. Input goes from the widgets' signals to the view model's setters,
 * and render() writes the view model's state back into the widgets when it changes. The fields
 * inside the advanced and tunnel cards don't exist until their panel is built, so render() must
 * cope with null pointers and is queued again after a panel is made. The application and Flutter
 * version lists have their own signals and are filled separately.
 */
#include "builds/views/build_start_form.h"

#include "builds/label_map.h"
#include "builds/view_models/builds_view_model.h"
#include "builds/views/upload_contents_panel.h"
#include "commons/detached.h"
#include "commons/locator.h"
#include "commons/navigation.h"
#include "commons/platform/url_launcher.h"
#include "commons/widgets/buttons.h"
#include "commons/widgets/controlled_button.h"
#include "commons/widgets/expansion_tile_card.h"
#include "commons/widgets/form_column.h"
#include "commons/widgets/form_frame.h"
#include "commons/widgets/form_label.h"
#include "commons/widgets/labelled_inputs.h"
#include "commons/widgets/text_form_input.h"
#include "l10n/l10n.h"
#include "styles/icons.h"
#include "styles/colors.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

using TextField = BuildsViewModel::TextField;

// The anchor is added to the reference guide's path: "build-type" gives
// reference_guide/index.html#build-type.
QUrl anchorUrl(const char *anchor)
{
    return documentationUrl(QStringLiteral("reference_guide/index.html#") + QLatin1String(anchor));
}

void showText(TextFormInput *input, const QString &text)
{
    // A null input belongs to a panel that isn't built yet. Equal text is left alone because
    // setText() would move the cursor to the end, and render() can run while the user is typing in
    // the middle of the field.
    if (input && input->text() != text)
        input->lineEdit()->setText(text);
}

// The text of a menu that can be typed in, without reporting it back as typing.
void showEditText(DropdownMenuLabelVertical *field, const QString &text)
{
    // As in showText(), equal text is skipped so that the cursor stays where the user put it.
    if (!field || field->menu()->currentText() == text)
        return;
    // The menu's editTextChanged is connected to the view model's text setters. The blocker holds
    // it back until the function returns.
    const QSignalBlocker blocker(field->menu());
    field->menu()->setEditText(text);
}

// The entry of a fixed menu that holds `value`.
void showSelection(DropdownMenuLabelVertical *field, const QString &value)
{
    if (!field)
        return;
    const QSignalBlocker blocker(field->menu());
    // findData() gives -1 for a value that isn't among the entries, and index -1 leaves the menu
    // with nothing selected.
    field->menu()->setCurrentIndex(field->menu()->findData(value));
}

DropdownMenuLabelVertical *menuField(const QString &label, const QString &hint, const char *anchor, bool filter,
                                     const char *objectName)
{
    auto *field = new DropdownMenuLabelVertical(label, anchorUrl(anchor), hint, filter);
    field->menu()->setObjectName(objectName);
    field->menu()->setAccessibleName(label);
    return field;
}

// The value becomes the entry's data, which showSelection() searches for, and the label is what
// the user reads.
QList<DropdownMenuLabelVertical::Entry> entriesOf(const LabelMap &map)
{
    QList<DropdownMenuLabelVertical::Entry> entries;
    for (const LabelMap::Entry &entry : map.entries())
        entries.append({entry.value, entry.label});
    return entries;
}

// A card's content is built when it opens, after every other control: its Tab stops
// are moved right after the card's header, where they are on screen.
void placeTabStops(ExpansionTileCard *card)
{
    // A card that hasn't built its content is skipped and gets another chance at the next
    // render().
    QWidget *content = card->content();
    if (!content || content->property("tabStopsPlaced").toBool())
        return;
    // The mark sits on the content widget, so the repeated calls from render() don't reorder the
    // same content again.
    content->setProperty("tabStopsPlaced", true);
    QWidget *previous = card->findChild<QToolButton *>("expansionHeaderButton");
    QList<QWidget *> stops;
    // The focus chain is a ring, so the walk ends when it is back at the header button. Stops are
    // collected first because setTabOrder() changes the very chain this loop follows.
    for (QWidget *widget = previous->nextInFocusChain(); widget != previous; widget = widget->nextInFocusChain()) {
        if (content->isAncestorOf(widget) && (widget->focusPolicy() & Qt::TabFocus))
            stops.append(widget);
    }
    for (QWidget *stop : stops) {
        // Each stop is hooked behind the one before it: stops A and B give header, A, B, in the
        // order they had in the chain.
        QWidget::setTabOrder(previous, stop);
        previous = stop;
    }
}

// The member pointer picks one field of the errors. The result is empty both when there are no
// errors at all and when this field has none.
std::optional<QString> errorOf(const std::optional<BuildErrors> &errors, std::optional<QString> BuildErrors::*field)
{
    return errors ? (*errors).*field : std::nullopt;
}

} // namespace

BuildStartForm::BuildStartForm(BuildsViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
{
    const L10n &l10n = locator().get<L10n>();
    auto *column = new FormColumn(this);
    m_folder = column->addInput(l10n.buildsStartFormFolderLabel(), l10n.buildsStartFormFolderPlaceholder(),
                                "reference_guide/index.html#select-a-folder", "folderInput");
    // The folder can't be typed: a tap opens the picker, and the chosen path comes back through
    // render().
    m_folder->setReadOnly(true);
    m_folder->showPickerButton(l10n.buildsFolderSelect());
    m_folder->pickerButton()->setObjectName("folderSelectButton");
    connect(m_folder, &TextFormInput::tapped, this, [this] { startDetached(m_viewModel->openFolder(), this); });

    m_choices = buildChoices();
    column->addWidget(m_choices);
    m_nonFieldErrors = column->addErrorLine("nonFieldErrorsLabel");
    // Has to stay the last widget assigned here. render() takes a null m_detail to mean that the
    // form is still being built, and returns.
    m_detail = column->addErrorLine("detailLabel");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(column);

    connect(m_viewModel, &BuildsViewModel::changed, this, &BuildStartForm::render);
    connect(m_viewModel, &BuildsViewModel::applicationsChanged, this, &BuildStartForm::showApplications);
    connect(m_viewModel, &BuildsViewModel::flutterVersionsChanged, this, &BuildStartForm::showFlutterVersions);
    // Lists and values the view model already holds are drawn here, since the signals only tell of
    // later changes. The menus get their entries before render() goes over their text.
    showApplications();
    showFlutterVersions();
    render();
}

QWidget *BuildStartForm::buildChoices()
{
    const L10n &l10n = locator().get<L10n>();
    auto *choices = new QWidget;
    auto *layout = new QVBoxLayout(choices);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);

    m_application = menuField(l10n.buildsStartFormApplicationLabel(), l10n.buildsStartFormApplicationPlaceholder(),
                              "application", true, "applicationMenu");
    m_applicationClear = new QAction(tintedIcon("close", Colors::icon, 20), QObject::tr("Clear"), m_application);
    m_applicationClear->setObjectName("applicationClearAction");
    // A QComboBox has a line edit only while it is editable, so the clear action depends on this
    // menu staying one that can be typed in.
    m_application->menu()->lineEdit()->addAction(m_applicationClear, QLineEdit::TrailingPosition);
    connect(m_applicationClear, &QAction::triggered, m_viewModel, &BuildsViewModel::clearApplication);
    // Typed text and a chosen entry take different ways: typing goes to setApplicationText(), a
    // choice to setSelectedApplication() below.
    connect(m_application->menu(), &QComboBox::editTextChanged, m_viewModel, &BuildsViewModel::setApplicationText);
    connect(m_application, &DropdownMenuLabelVertical::selected, this, [this](const QVariant &key) {
        // The menu reports only the key, so the application is looked up again. value_or() gives
        // the loop its own list, which stays valid even if the setter leads to the view model's
        // list being replaced. With no list or no match nothing is selected.
        for (const Application &application : m_viewModel->values().applications().value_or(QList<Application>())) {
            if (application.key == key)
                m_viewModel->setSelectedApplication(application);
        }
    });
    layout->addWidget(m_application);

    auto *createLink = new LinkButton(l10n.buildsStartFormApplicationValidatorNoAppPart2());
    createLink->setObjectName("createApplicationLink");
    connect(createLink, &QPushButton::clicked, this,
            [] { locator().get<Navigation>().navigate(Navigation::Route::ApplicationsCreateRoute); });
    m_createApplicationLine = textWithLink(l10n.buildsStartFormApplicationValidatorNoAppPart1(), createLink, choices);
    layout->addWidget(m_createApplicationLine);

    m_buildType = menuField(l10n.buildsStartFormBuildTypeLabel(), l10n.buildsStartFormBuildTypePlaceholder(),
                            "build-type", false, "buildTypeMenu");
    // These entries are fixed and set once; render() later only moves the selection.
    m_buildType->setEntries(entriesOf(buildTypeMap()), m_viewModel->values().selectedBuildType());
    connect(m_buildType, &DropdownMenuLabelVertical::selected, this,
            [this](const QVariant &value) { m_viewModel->setSelectedBuildType(value.toString()); });
    layout->addWidget(m_buildType);

    m_flutterVersion =
        menuField(l10n.buildsStartFormFlutterVersionLabel(), l10n.buildsStartFormFlutterVersionPlaceholder(), "flutter",
                  true, "flutterVersionMenu");
    // As with the application, typed text and a chosen version reach the view model through
    // separate setters.
    connect(m_flutterVersion->menu(), &QComboBox::editTextChanged, m_viewModel,
            &BuildsViewModel::setFlutterVersionText);
    connect(m_flutterVersion, &DropdownMenuLabelVertical::selected, this,
            [this](const QVariant &version) { m_viewModel->setSelectedFlutterVersion(version.toString()); });
    layout->addWidget(m_flutterVersion);

    m_saveSettings = new ControlledButton<QCheckBox>;
    m_saveSettings->setObjectName("saveSettingsCheckBox");
    m_saveSettings->setAccessibleName(l10n.buildsSaveSettingsMessage());
    // The first function supplies the state to show and the second takes the user's change.
    // render() has to call the box's own render() for a new state to appear.
    m_saveSettings->control([this] { return m_viewModel->saveSettings() ? Qt::Checked : Qt::Unchecked; },
                            [this](bool checked) { m_viewModel->setDotTarnix(checked); });
    auto *saveLabel = new FormLabel(l10n.buildsSaveSettingsMessage(), m_saveSettings);
    saveLabel->setWordWrap(true);
    // Caps the wrapped text at four lines: a line spacing of 18 allows a height of 72.
    saveLabel->setMaximumHeight(saveLabel->fontMetrics().lineSpacing() * 4);
    auto *saveLine = new QWidget;
    auto *saveLayout = new QHBoxLayout(saveLine);
    saveLayout->setContentsMargins(0, 0, 0, 0);
    // Keeps the box level with the first line when the label wraps.
    saveLayout->addWidget(m_saveSettings, 0, Qt::AlignTop);
    saveLayout->addWidget(saveLabel, 1);
    layout->addWidget(saveLine);

    // The open state of this card and the tunnel card is held by the view model, not by the form,
    // so render() can read it there.
    m_advanced = new ExpansionTileCard(
        l10n.buildsAdvancedSettings(), [this] { return advancedSettings(); }, m_viewModel->advancedSettingsExpanded());
    m_advanced->setObjectName("advancedSettingsCard");
    layout->addWidget(m_advanced);
    m_sshTunnel = new ExpansionTileCard(
        l10n.buildsStartFormSshTunnelSettings(), [this] { return sshTunnelSettings(); },
        m_viewModel->sshTunnelExpanded());
    m_sshTunnel->setObjectName("sshTunnelCard");
    layout->addWidget(m_sshTunnel);
    // This card gets a flag of its own that starts as false, so its open state isn't shared with
    // the view model.
    m_uploadContents = new ExpansionTileCard(
        l10n.buildsUploadContentsTitle(), [this] { return new UploadContentsPanel(m_viewModel); },
        std::make_shared<bool>(false));
    m_uploadContents->setObjectName("uploadContentsCard");
    layout->addWidget(m_uploadContents);
    // An opened card's fields are drawn from the view model once they exist.
    for (ExpansionTileCard *card : {m_advanced, m_sshTunnel, m_uploadContents})
        connect(card->findChild<QToolButton *>("expansionHeaderButton"), &QToolButton::clicked, this,
                &BuildStartForm::render, Qt::QueuedConnection);
    return choices;
}

// Makes one labelled text field whose typing goes to setText(). The field number is a TextField
// passed as int and cast back in the handler, so callers must pass a value of that enum.
TextFormInput *BuildStartForm::panelInput(QVBoxLayout *layout, const QString &label, const QString &hint,
                                          const char *anchor, const char *objectName, int field)
{
    auto *labelled = new FormInputLabelInfoVertical(label, anchorUrl(anchor), hint);
    TextFormInput *input = labelled->input();
    input->setObjectName(objectName);
    input->lineEdit()->setAccessibleName(label);
    connect(input, &TextFormInput::textChanged, m_viewModel,
            [this, field](const QString &text) { m_viewModel->setText(TextField(field), text); });
    layout->addWidget(labelled);
    return input;
}

// Called by the card when it needs its content. render() tests m_minimalIosVersion on behalf of
// all the fields here, so they must be assigned together in this one call.
QWidget *BuildStartForm::advancedSettings()
{
    const L10n &l10n = locator().get<L10n>();
    auto *panel = new QWidget;
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    m_minimalIosVersion = panelInput(layout, l10n.buildsStartFormMinimalIOSVersionLabel(),
                                     l10n.buildsStartFormMinimalIOSVersionPlaceholder(), "minimal-ios-version",
                                     "minimalIosVersionInput", int(TextField::minimalIosVersion));
    m_appVersion =
        panelInput(layout, l10n.buildsStartFormAppVersionLabel(), l10n.buildsStartFormAppVersionPlaceholder(),
                   "app-version", "appVersionInput", int(TextField::appVersion));
    m_buildNumber =
        panelInput(layout, l10n.buildsStartFormBuildNumberLabel(), l10n.buildsStartFormBuildNumberPlaceholder(),
                   "build-number", "buildNumberInput", int(TextField::buildNumber));
    m_mode =
        menuField(l10n.buildsStartFormModeLabel(), l10n.buildsStartFormModePlaceholder(), "mode", false, "modeMenu");
    m_mode->setEntries(entriesOf(modeMap()), m_viewModel->values().selectedMode());
    connect(m_mode, &DropdownMenuLabelVertical::selected, this,
            [this](const QVariant &value) { m_viewModel->setSelectedMode(value.toString()); });
    layout->addWidget(m_mode);

    auto *target = new FormInputLabelInfoVertical(l10n.buildsStartFormTargetLabel(), anchorUrl("target"),
                                                  l10n.buildsStartFormTargetPlaceholder());
    m_target = target->input();
    m_target->setObjectName("targetInput");
    m_target->lineEdit()->setAccessibleName(l10n.buildsStartFormTargetLabel());
    // The target is picked, not typed, so no textChanged is connected; the picked file shows up
    // through render().
    m_target->setReadOnly(true);
    m_target->showPickerButton();
    m_target->pickerButton()->setObjectName("targetSelectButton");
    connect(m_target, &TextFormInput::tapped, this, [this] { startDetached(m_viewModel->pickTargetFile(), this); });
    layout->addWidget(target);
    m_flavor = panelInput(layout, l10n.buildsStartFormFlavorLabel(), l10n.buildsStartFormFlavorPlaceholder(), "flavor",
                          "flavorInput", int(TextField::flavor));
    // Drawn once the card holds the panel.
    QMetaObject::invokeMethod(this, &BuildStartForm::render, Qt::QueuedConnection);
    return panel;
}

// Works like advancedSettings(), with m_tunnelPort as the field that render() tests for the whole
// panel.
QWidget *BuildStartForm::sshTunnelSettings()
{
    const L10n &l10n = locator().get<L10n>();
    auto *panel = new QWidget;
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    m_tunnelPort =
        panelInput(layout, l10n.buildsStartFormTunnelPortLabel(), l10n.buildsStartFormTunnelPortPlaceholder(),
                   "tunnel-port", "tunnelPortInput", int(TextField::tunnelPort));
    m_tunnelHost =
        panelInput(layout, l10n.buildsStartFormTunnelHostLabel(), l10n.buildsStartFormTunnelHostPlaceholder(),
                   "tunnel-host", "tunnelHostInput", int(TextField::tunnelHost));
    m_tunnelRemotePort = panelInput(layout, l10n.buildsStartFormTunnelRemotePortLabel(),
                                    l10n.buildsStartFormTunnelRemotePortPlaceholder(), "tunnel-remote-port",
                                    "tunnelRemotePortInput", int(TextField::tunnelRemotePort));
    // Drawn once the card holds the panel.
    QMetaObject::invokeMethod(this, &BuildStartForm::render, Qt::QueuedConnection);
    return panel;
}

void BuildStartForm::showApplications()
{
    const auto &applications = m_viewModel->values().applications();
    // Stays empty while the view model has no list, which the menu can tell apart from a list
    // without entries.
    std::optional<QList<DropdownMenuLabelVertical::Entry>> entries;
    if (applications) {
        entries.emplace();
        for (const Application &application : *applications)
            entries->append({application.key, applicationDisplayText(application)});
    }
    {
        // New entries can change the text of an editable combo box, and that would reach
        // setApplicationText() as if typed. The block ends with the braces; the view model's own
        // text is then put back.
        const QSignalBlocker blocker(m_application->menu());
        m_application->setEntries(entries);
    }
    showEditText(m_application, m_viewModel->values().applicationText());
}

// Follows the same steps as showApplications(), with the version serving as both value and label.
void BuildStartForm::showFlutterVersions()
{
    const auto &versions = m_viewModel->values().flutterVersions();
    std::optional<QList<DropdownMenuLabelVertical::Entry>> entries;
    if (versions) {
        entries.emplace();
        for (const QString &version : *versions)
            entries->append({version, version});
    }
    {
        // Keeps a text change caused by the new entries from reaching setFlutterVersionText().
        const QSignalBlocker blocker(m_flutterVersion->menu());
        m_flutterVersion->setEntries(entries);
    }
    showEditText(m_flutterVersion, m_viewModel->values().flutterVersionText());
}

// Draws the whole form from the view model. It can run several times for one change, through the
// signal and the queued calls, so each step must give the same result when repeated.
void BuildStartForm::render()
{
    if (!m_detail)
        return; // still being built
    const StartFormValues &values = m_viewModel->values();
    const auto &errors = m_viewModel->errors();
    const StartFieldMessages &messages = m_viewModel->fieldMessages();
    const bool idle = !m_viewModel->loading();
    const bool configuration = values.selectedBuildType() == u"configuration";

    showText(m_folder, values.folder.value_or(QString()));
    m_folder->setMessages(std::nullopt, errorOf(errors, &BuildErrors::folder));
    // Disabled while a picker is open as well as during loading, so that a second picker can't be
    // started from here.
    m_folder->pickerButton()->setEnabled(idle && !m_viewModel->picking());
    // The rest of the form appears once there is a folder value.
    m_choices->setVisible(values.folder.has_value());
    m_choices->setEnabled(idle);

    showEditText(m_application, values.applicationText());
    m_applicationClear->setVisible(m_viewModel->showsApplicationClear());
    const auto applicationError = errorOf(errors, &BuildErrors::application);
    // Two errors share this menu. The application's own error wins, and one about the provisioning
    // profile shows only when there is none.
    m_application->setErrorText(applicationError ? applicationError
                                                 : errorOf(errors, &BuildErrors::provisioningProfile));
    m_createApplicationLine->setVisible(m_viewModel->offersApplicationCreation());
    showSelection(m_buildType, values.selectedBuildType());
    m_buildType->setErrorText(errorOf(errors, &BuildErrors::buildType));
    showEditText(m_flutterVersion, values.flutterVersionText());
    // Without a known source, an empty note replaces the one from an earlier version.
    m_flutterVersion->setNote(values.flutterVersionSource
                                  ? std::optional(flutterVersionSourceLabel(*values.flutterVersionSource))
                                  : std::nullopt);
    m_flutterVersion->setErrorText(errorOf(errors, &BuildErrors::flutterVersion));
    m_saveSettings->render();

    showText(m_minimalIosVersion, values.minimalIosVersion);
    showText(m_appVersion, values.appVersion);
    showText(m_buildNumber, values.buildNumber);
    showText(m_target, values.target);
    showText(m_flavor, values.flavor);
    showSelection(m_mode, values.selectedMode());
    // One pointer stands for the whole advanced panel. showText() and showSelection() above accept
    // null, but the calls in this block don't.
    if (m_minimalIosVersion) {
        // The error for this field is found under minSdk in BuildErrors, not under the name of the
        // form value.
        m_minimalIosVersion->setMessages(messages.minimalIosVersion, errorOf(errors, &BuildErrors::minSdk));
        m_appVersion->setMessages(messages.appVersion, errorOf(errors, &BuildErrors::appVersion));
        m_buildNumber->setMessages(messages.buildNumber, errorOf(errors, &BuildErrors::buildNumber));
        m_mode->setErrorText(errorOf(errors, &BuildErrors::mode));
        m_target->setMessages(messages.target, errorOf(errors, &BuildErrors::target));
        m_target->pickerButton()->setEnabled(idle && !m_viewModel->picking());
        m_flavor->setMessages(std::nullopt, errorOf(errors, &BuildErrors::flavor));
    }

    // The tunnel settings are offered for configuration builds only; with another type the card is
    // hidden, but its fields and values stay.
    m_sshTunnel->setVisible(configuration);
    // The flag can become true after the card was made, so it is checked on each run. This only
    // ever opens the card, and the pointer must not be null because it is dereferenced directly.
    if (configuration && *m_viewModel->sshTunnelExpanded())
        m_sshTunnel->expand();
    showText(m_tunnelPort, values.tunnelPort);
    showText(m_tunnelHost, values.tunnelHost);
    showText(m_tunnelRemotePort, values.tunnelRemotePort);
    // As above, the port field stands for the three tunnel fields. Only the host takes an error
    // from BuildErrors; both ports show the view model's field messages.
    if (m_tunnelPort) {
        m_tunnelPort->setMessages(messages.tunnelPort, std::nullopt);
        m_tunnelHost->setMessages(std::nullopt, errorOf(errors, &BuildErrors::tunnelHost));
        m_tunnelRemotePort->setMessages(messages.tunnelRemotePort, std::nullopt);
    }

    // Comes after expand(), so that a card opened during this call can have its Tab stops placed
    // too.
    for (ExpansionTileCard *card : {m_advanced, m_sshTunnel, m_uploadContents})
        placeTabStops(card);
    // Errors that belong to no single field go to the two lines at the bottom of the form.
    showFormError(m_nonFieldErrors, errorOf(errors, &BuildErrors::nonFieldErrors));
    showFormError(m_detail, errorOf(errors, &BuildErrors::detail));
}
