#pragma once

#include "commons/widgets/controlled_button.h"

#include <QCheckBox>
#include <QPointer>
#include <QWidget>

class BuildsViewModel;
class DropdownMenuLabelVertical;
class ExpansionTileCard;
class QAction;
class QLabel;
class QVBoxLayout;
class TextFormInput;

// The start form: the project folder, then, once a folder is chosen, the build's
// choices, the two expandable panels of settings, what will be uploaded and the
// service's messages. Drawn from the view model on every change.
class BuildStartForm : public QWidget {
    Q_OBJECT
public:
    explicit BuildStartForm(BuildsViewModel *viewModel, QWidget *parent = nullptr);

private:
    QWidget *buildChoices();
    QWidget *advancedSettings();
    QWidget *sshTunnelSettings();
    // A text input of a panel, bound to the view model's field.
    TextFormInput *panelInput(QVBoxLayout *layout, const QString &label, const QString &hint, const char *anchor,
                              const char *objectName, int field);
    void showApplications();
    void showFlutterVersions();
    void render();

    BuildsViewModel *m_viewModel;
    TextFormInput *m_folder = nullptr;
    QWidget *m_choices = nullptr;
    DropdownMenuLabelVertical *m_application = nullptr;
    QAction *m_applicationClear = nullptr;
    QWidget *m_createApplicationLine = nullptr;
    DropdownMenuLabelVertical *m_buildType = nullptr;
    DropdownMenuLabelVertical *m_flutterVersion = nullptr;
    ControlledButton<QCheckBox> *m_saveSettings = nullptr;
    ExpansionTileCard *m_advanced = nullptr;
    ExpansionTileCard *m_sshTunnel = nullptr;
    ExpansionTileCard *m_uploadContents = nullptr;
    QLabel *m_nonFieldErrors = nullptr;
    QLabel *m_detail = nullptr;
    // The fields of the panels exist only while their panel is open.
    QPointer<TextFormInput> m_minimalIosVersion;
    QPointer<TextFormInput> m_appVersion;
    QPointer<TextFormInput> m_buildNumber;
    QPointer<DropdownMenuLabelVertical> m_mode;
    QPointer<TextFormInput> m_target;
    QPointer<TextFormInput> m_flavor;
    QPointer<TextFormInput> m_tunnelPort;
    QPointer<TextFormInput> m_tunnelHost;
    QPointer<TextFormInput> m_tunnelRemotePort;
};
