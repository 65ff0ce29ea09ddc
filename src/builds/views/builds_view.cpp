/*
 * Puts the start form and its start button in one page frame, both fed by the one view model
 * created here, and takes folders dropped on the page. dragEnterEvent decides whether a drag is
 * welcome; dropEvent reads the folder again and starts the view model's task with it. Both use
 * droppedFolder, so they agree on what counts as a folder.
 */
#include "builds/views/builds_view.h"

#include "builds/view_models/builds_view_model.h"
#include "builds/views/build_start_form.h"
#include "builds/views/start_action_bar.h"
#include "commons/detached.h"
#include "commons/locator.h"
#include "commons/widgets/base_tab_view.h"
#include "l10n/l10n.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileInfo>
#include <QMimeData>
#include <QVBoxLayout>

namespace {

// The one local folder a drag carries, if that is what it carries.
std::optional<QString> droppedFolder(const QMimeData *data)
{
    const QList<QUrl> urls = data->urls();
    // Two folders or a web link end here; a single local file passes and is turned away by isDir
    // below.
    if (urls.size() != 1 || !urls.first().isLocalFile())
        return std::nullopt;
    const QString path = urls.first().toLocalFile();
    return QFileInfo(path).isDir() ? std::optional(path) : std::nullopt;
}

} // namespace

BuildsView::BuildsView(ApplicationsProvider &applications, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(new BuildsViewModel(applications, this))
{
    const L10n &l10n = locator().get<L10n>();
    setAcceptDrops(true);
    BaseTabView::Options options;
    options.title = l10n.buildsTitle();
    options.subtitle = l10n.buildsSubtTitle();
    options.pinnedHeader = true;
    options.showBackButton = true;
    options.section = Navigation::Section::builds;
    options.body = new BuildStartForm(m_viewModel);
    options.bodyTopPadding = 24;
    options.action = new StartActionBar(m_viewModel);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BaseTabView(options, this));
}

void BuildsView::dragEnterEvent(QDragEnterEvent *event)
{
    // A widget that leaves this event unaccepted gets no drop, so doing nothing is the refusal.
    if (!m_viewModel->loading() && droppedFolder(event->mimeData()))
        event->acceptProposedAction();
}

void BuildsView::dropEvent(QDropEvent *event)
{
    const auto folder = droppedFolder(event->mimeData());
    if (!folder)
        return;
    event->acceptProposedAction();
    startDetached(m_viewModel->openDroppedFolder(*folder), this);
}
