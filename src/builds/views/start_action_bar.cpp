/*
 * Shows where tunnel connections go, the start button and the progress of a running start, without
 * keeping any of that state itself. The constructor connects the view model's changed signal to
 * render(), which reads everything afresh and shows, hides or fills the widgets. A click on the
 * start button goes through startBuild() to the view model, while Cancel is connected to the view
 * model directly.
 */
#include "builds/views/start_action_bar.h"

#include "builds/view_models/builds_view_model.h"
#include "commons/detached.h"
#include "commons/locator.h"
#include "commons/platform/dialog_presenter.h"
#include "commons/widgets/buttons.h"
#include "commons/widgets/plain_label.h"
#include "l10n/l10n.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

constexpr int barWidth = 360;

// The start's failures that belong to no field: a plain alert, "Error" and "OK".
void showStartError(const QString &message)
{
    // The context handed over is the application object, so the alert is not tied to a particular
    // bar; startBuild() below passes the bar itself.
    startDetached(
        defaultModalFunction({}, QStringLiteral("OK"), message, QStringLiteral("Error"), {.noSelection = true}),
        QCoreApplication::instance());
}

} // namespace

StartActionBar::StartActionBar(BuildsViewModel *viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_tunnelLine(plainLabel({}, this))
    , m_startButton(new CustomElevatedButton(locator().get<L10n>().buildsStartFormButton(), {}, this))
    , m_progressLine(new QWidget(this))
    , m_progressText(plainLabel({}, m_progressLine))
    , m_cancelButton(
          new LinkButton(locator().get<L10n>().buildsStartCancelButton(), "textMessageClickable", m_progressLine))
{
    setMaximumWidth(barWidth);
    m_tunnelLine->setObjectName("tunnelForwardingLabel");
    m_tunnelLine->setWordWrap(true);
    m_startButton->setObjectName("startBuildButton");
    m_progressText->setObjectName("startProgressLabel");
    m_progressText->setWordWrap(true);
    m_cancelButton->setObjectName("cancelStartButton");

    auto *progressLayout = new QHBoxLayout(m_progressLine);
    progressLayout->setContentsMargins(0, 0, 0, 0);
    // The text and Cancel are both children of m_progressLine, so hiding that one widget hides
    // them together. Stretch 1 gives the text the spare width and keeps Cancel at the right edge.
    progressLayout->addWidget(m_progressText, 1);
    progressLayout->addWidget(m_cancelButton);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(m_tunnelLine);
    layout->addWidget(m_startButton, 0, Qt::AlignRight);
    layout->addWidget(m_progressLine);

    connect(m_startButton, &QPushButton::clicked, this, &StartActionBar::startBuild);
    connect(m_cancelButton, &QPushButton::clicked, m_viewModel, &BuildsViewModel::cancelStart);
    connect(m_viewModel, &BuildsViewModel::changed, this, &StartActionBar::render);
    // Draws the first state; otherwise the widgets would stay visible and empty until the first
    // changed signal.
    render();
}

void StartActionBar::startBuild()
{
    startDetached(m_viewModel->startBuild(showStartError), this);
}

void StartActionBar::render()
{
    const L10n &l10n = locator().get<L10n>();
    const auto tunnel = m_viewModel->tunnelPreview();
    // Without a tunnel the label keeps its old text, which does no harm while it is hidden.
    m_tunnelLine->setVisible(tunnel.has_value());
    if (tunnel)
        m_tunnelLine->setText(l10n.buildsStartTunnelForwarding(QString::number(tunnel->listeningPort()),
                                                               tunnel->host + u':' + QString::number(tunnel->port)));
    // Two separate conditions: no folder hides the button, while loading only disables it.
    m_startButton->setVisible(m_viewModel->values().folder.has_value());
    m_startButton->setEnabled(!m_viewModel->loading());
    const StartProgress &progress = m_viewModel->progress();
    m_progressLine->setVisible(progress.phase != StartProgress::Phase::idle);
    m_progressText->setText(startProgressText(progress));
    m_cancelButton->setVisible(progress.isCancellable());
}
