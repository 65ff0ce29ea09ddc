#pragma once

#include <QWidget>

class BuildsViewModel;
class QVBoxLayout;

// The content of the "What will be uploaded" panel: the top-level entries packed
// and those left out with the rule that left each out, links that lead outside the
// project with their targets, files that look like secrets, and the total size.
// It follows the view model's listing of the folder.
class UploadContentsPanel : public QWidget {
    Q_OBJECT
public:
    explicit UploadContentsPanel(const BuildsViewModel *viewModel, QWidget *parent = nullptr);

private:
    void render();

    const BuildsViewModel *m_viewModel;
    QVBoxLayout *m_layout;
};
