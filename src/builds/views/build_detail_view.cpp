/*
 * Puts together the page of one build: a spinner while no build can be shown, then information
 * boxes, a state panel and a log console. The constructor creates the view model first, because
 * body() and the signal connections need it, and ends with one direct call of render(). From then
 * on signals drive the page: changed updates visibility and progress, informationChanged rebuilds
 * the boxes, and buildBecameFinal may raise a desktop notification. Going back asks the view model
 * first and pops the page when the answer arrives.
 */
#include "builds/views/build_detail_view.h"

#include "builds/view_models/build_detail_view_model.h"
#include "builds/view_models/build_detail_window_handler.h"
#include "builds/views/build_info_boxes.h"
#include "builds/views/build_progress_bar.h"
#include "builds/views/build_state_panel.h"
#include "builds/views/log_console.h"
#include "commons/detached.h"
#include "commons/locator.h"
#include "commons/navigation.h"
#include "commons/platform/desktop_notifier.h"
#include "commons/widgets/base_tab_view.h"
#include "commons/widgets/plain_label.h"
#include "commons/widgets/spinner.h"
#include "l10n/l10n.h"
#include "user/user_provider.h"

#include <QBoxLayout>
#include <QLabel>
#include <QResizeEvent>
#include <QStackedLayout>

namespace {

// Side by side from this width on, one under the other below it.
constexpr int wideLayoutWidth = 1000;

QWidget *centredSpinner(QWidget *parent)
{
    auto *holder = new QWidget(parent);
    auto *layout = new QVBoxLayout(holder);
    // The alignment keeps the spinner at its own size in the middle while the holder fills its
    // page of the stack.
    layout->addWidget(new Spinner(40, 3, holder), 0, Qt::AlignCenter);
    return holder;
}

QWidget *logsPanel(BuildDetailViewModel &viewModel, QWidget *parent)
{
    auto *panel = new QWidget(parent);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 16, 0, 0);
    QLabel *tab = plainLabel(QStringLiteral("Logs"), panel);
    tab->setProperty("textStyle", "displaySmall");
    layout->addWidget(tab);
    // Says when the stream is lost and when it comes back.
    QLabel *notice = plainLabel(QString(), panel);
    notice->setObjectName(QStringLiteral("streamNoticeLabel"));
    notice->hide();
    layout->addWidget(notice);
    // The label is the context object, so the connection ends with it and the lambda can't reach a
    // deleted label. An empty notice hides the label, so it takes no space above the console.
    QObject::connect(&viewModel, &BuildDetailViewModel::changed, notice, [notice, &viewModel] {
        notice->setText(viewModel.streamNotice());
        notice->setVisible(!viewModel.streamNotice().isEmpty());
    });
    auto *console = new LogConsole(viewModel.logs(), panel);
    console->setFixedHeight(400);
    layout->addWidget(console);
    return panel;
}

} // namespace

BuildDetailView::BuildDetailView(BuildProvider &buildProvider, UserProvider &users, Build buildObj,
                                 std::optional<TunnelInformation> tunnelInformation, bool previewFromList,
                                 QWidget *parent)
    : QWidget(parent)
{
    const L10n &l10n = locator().get<L10n>();
    // Has to be read before buildObj is moved into the view model just below.
    const bool ongoing = buildObj.isInProgress();
    m_viewModel = new BuildDetailViewModel(buildProvider, std::move(buildObj), std::move(tunnelInformation),
                                           previewFromList, this);
    new BuildDetailWindowHandler(*m_viewModel, this);

    BaseTabView::Options options;
    options.title = ongoing ? l10n.buildOnGoinDetailTitle() : l10n.buildDetailTitle();
    options.showBackButton = true;
    options.onBack = [this] { goBack(); };
    options.section = Navigation::Section::builds;
    options.body = body();
    // A page opened with previewFromList gets no progress bar: m_progress stays null, which is why
    // render() tests it.
    if (!previewFromList) {
        m_progress = new BuildProgressBar(this);
        options.action = m_progress;
    }
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BaseTabView(options, this));

    connect(m_viewModel, &BuildDetailViewModel::changed, this, &BuildDetailView::render);
    connect(m_viewModel, &BuildDetailViewModel::informationChanged, this, &BuildDetailView::renderInformation);
    connect(m_viewModel, &BuildDetailViewModel::buildBecameFinal, this, &BuildDetailView::notifyFinal);
    connect(&users, &UserProvider::changed, this, [this, &users] { m_viewModel->updateProviders(users); });
    // The signals only report later changes, so the first state is drawn here. body() must have
    // run by now, because render() uses m_states without a check.
    render();
}

QWidget *BuildDetailView::body()
{
    auto *body = new QWidget(this);
    m_states = new QStackedLayout(body);
    // The order of the pages matters: render() picks the spinner as index 0 and the content as
    // index 1.
    m_states->addWidget(centredSpinner(body));

    auto *content = new QWidget(body);
    auto *column = new QVBoxLayout(content);
    column->setContentsMargins(0, 0, 0, 0);
    // Starts as a column; resizeEvent() turns it into a row once the page is wide enough.
    m_groups = new QBoxLayout(QBoxLayout::TopToBottom);
    m_groups->setSpacing(24);
    // This container stays for the life of the page while renderInformation() replaces the boxes
    // inside it.
    m_information = new QWidget(content);
    new QVBoxLayout(m_information);
    m_information->layout()->setContentsMargins(0, 0, 0, 0);
    m_groups->addWidget(m_information, 1);
    m_groups->addWidget(new BuildStatePanel(*m_viewModel, content), 1);
    column->addLayout(m_groups);
    column->addWidget(logsPanel(*m_viewModel, content));
    m_states->addWidget(content);
    return body;
}

void BuildDetailView::render()
{
    // Loading wins over a build that is already there: the spinner shows until both conditions
    // hold.
    const bool shown = !m_viewModel->loading() && m_viewModel->currentBuild();
    m_states->setCurrentIndex(shown ? 1 : 0);
    if (m_progress) {
        m_progress->setVisible(shown);
        if (shown)
            m_progress->follow(*m_viewModel->currentBuild());
    }
    // The host key may also change with a plain changed signal. Comparing it with the key last
    // drawn avoids deleting and recreating the boxes on each signal.
    if (shown && m_viewModel->tunnel().hostKey() != m_shownHostKey)
        renderInformation();
}

void BuildDetailView::renderInformation()
{
    // The box builders dereference the current build without a check, so this test has to come
    // first.
    if (!m_viewModel->currentBuild())
        return;
    m_shownHostKey = m_viewModel->tunnel().hostKey();
    QLayout *boxes = m_information->layout();
    // takeAt() hands over the layout item but leaves the widget alive, so both are deleted. The
    // stretch added by the previous run has no widget, and deleting null does nothing.
    while (QLayoutItem *item = boxes->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    boxes->addWidget(generalInfoBox(*m_viewModel));
    boxes->addWidget(configurationBox(*m_viewModel));
    // Spare height goes to the stretch, which keeps the boxes at the top. The cast holds because
    // body() gives m_information a QVBoxLayout.
    static_cast<QVBoxLayout *>(boxes)->addStretch(1);
}

void BuildDetailView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    // The limit itself counts as wide: 1000 gives a row, 999 a column.
    m_groups->setDirection(event->size().width() >= wideLayoutWidth ? QBoxLayout::LeftToRight
                                                                    : QBoxLayout::TopToBottom);
}

void BuildDetailView::goBack()
{
    // The answer comes later, so a second press in the meantime must not ask again and pop twice.
    if (m_leaving)
        return;
    m_leaving = true;
    QCoro::connect(m_viewModel->leaveByBackArrow(), this, [this](bool leave) {
        // Reset whatever the answer is, so that after a refusal the next press asks again.
        m_leaving = false;
        if (leave)
            locator().get<Navigation>().pop();
    });
}

// Only when the user looks elsewhere: the page itself shows the news otherwise.
void BuildDetailView::notifyFinal(const Build &build)
{
    if (window()->isActiveWindow())
        return;
    // The text falls back from the status to the status code: without a status, the code "failed"
    // is what the user reads.
    locator().get<DesktopNotifier>().notify(build.name.value_or(QStringLiteral("Build")),
                                            build.status.value_or(build.statusCode.value_or(QString())));
}
