/*
 * Declares the page widget of one build, which draws its parts from a view model it creates
 * itself.
 */
#pragma once

#include "builds/build.h"
#include "builds/tunnel_information.h"

#include <QWidget>

#include <optional>

class BuildDetailViewModel;
class BuildProgressBar;
class BuildProvider;
class QBoxLayout;
class QStackedLayout;
class UserProvider;

// The page of one build: its information, its progress, what its state offers
// and its live log.
class BuildDetailView : public QWidget {
    Q_OBJECT
public:
    BuildDetailView(BuildProvider &buildProvider, UserProvider &users, Build buildObj,
                    std::optional<TunnelInformation> tunnelInformation, bool previewFromList,
                    QWidget *parent = nullptr);

    // The reference is valid as long as the page is.
    BuildDetailViewModel &viewModel() { return *m_viewModel; }

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    QWidget *body();
    void render();
    void renderInformation();
    void goBack();
    void notifyFinal(const Build &build);

    BuildDetailViewModel *m_viewModel;
    // Null on a page opened with previewFromList, so test it before use.
    BuildProgressBar *m_progress = nullptr;
    QStackedLayout *m_states = nullptr;
    QBoxLayout *m_groups = nullptr;
    QWidget *m_information = nullptr;
    // The host key the information boxes were last built with; render() rebuilds them when the
    // tunnel's key differs.
    QString m_shownHostKey;
    // True from a press of the back arrow until the view model has answered.
    bool m_leaving = false;
};
