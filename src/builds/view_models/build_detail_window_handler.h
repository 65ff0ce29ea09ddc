#pragma once

#include <QObject>
#include <QPointer>

#include <QCoroTask>

class BuildDetailViewModel;

// While a build page is shown, the window's close button first leaves the page
// (stopping a build just started), then closes the window for good. Further
// close requests are ignored while that runs; after a time limit the window
// closes anyway.
class BuildDetailWindowHandler : public QObject {
    Q_OBJECT
public:
    explicit BuildDetailWindowHandler(BuildDetailViewModel &viewModel, QObject *parent = nullptr);
    ~BuildDetailWindowHandler() override;

private:
    QCoro::Task<> closeRequested();

    QPointer<BuildDetailViewModel> m_viewModel;
    bool m_closing = false;
};
