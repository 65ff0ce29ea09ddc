#pragma once

#include <QWidget>

class BuildsViewModel;
class QLabel;
class QPushButton;

// The start page's action: where the build machine's connections will be forwarded,
// the "Start build" button once a folder is chosen, and under it the progress of a
// running start with its Cancel.
class StartActionBar : public QWidget {
    Q_OBJECT
public:
    explicit StartActionBar(BuildsViewModel *viewModel, QWidget *parent = nullptr);

private:
    void startBuild();
    void render();

    BuildsViewModel *m_viewModel;
    QLabel *m_tunnelLine;
    QPushButton *m_startButton;
    QWidget *m_progressLine;
    QLabel *m_progressText;
    QPushButton *m_cancelButton;
};
