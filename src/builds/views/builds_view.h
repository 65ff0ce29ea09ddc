#pragma once

#include <QWidget>

class ApplicationsProvider;
class BuildsViewModel;

// The build start page (route BuildsRoute): the start form in the section's page
// frame, the start button as its action. A project folder dropped anywhere on the
// page is taken as if picked.
class BuildsView : public QWidget {
    Q_OBJECT
public:
    explicit BuildsView(ApplicationsProvider &applications, QWidget *parent = nullptr);

    BuildsViewModel *viewModel() const { return m_viewModel; }

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dropEvent(QDropEvent *event) override;

private:
    BuildsViewModel *m_viewModel;
};
