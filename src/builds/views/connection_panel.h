#pragma once

#include <QWidget>

class BuildDetailViewModel;
class QLabel;
class QPushButton;

// The remote machine of a configuration build: connect with RustDesk, stop the
// build, and how the SSH tunnel fares.
class ConnectionPanel : public QWidget {
    Q_OBJECT
public:
    explicit ConnectionPanel(BuildDetailViewModel &viewModel, QWidget *parent = nullptr);

private:
    void render();

    BuildDetailViewModel &m_viewModel;
    QPushButton *m_connect;
    QPushButton *m_stop;
    QLabel *m_tunnel;
};

// The SSH tunnel's state in one line, or empty when the page has no tunnel.
QString tunnelStatusText(const BuildDetailViewModel &viewModel);
