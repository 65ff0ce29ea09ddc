#pragma once

#include <QWidget>

class BuildDetailViewModel;
class QVBoxLayout;

// What the build's state offers: a spinner while it runs, the remote machine
// while it is open for configuration, or its results.
class BuildStatePanel : public QWidget {
    Q_OBJECT
public:
    enum class Kind { nothing, spinner, connection, codePatch, ipa };

    explicit BuildStatePanel(BuildDetailViewModel &viewModel, QWidget *parent = nullptr);

    Kind kind() const { return m_kind; }

private:
    void render();
    QWidget *contentFor(Kind kind);

    BuildDetailViewModel &m_viewModel;
    QVBoxLayout *m_layout;
    QWidget *m_content = nullptr;
    Kind m_kind = Kind::nothing;
};

// The panel the current build calls for.
BuildStatePanel::Kind statePanelKind(const BuildDetailViewModel &viewModel);
