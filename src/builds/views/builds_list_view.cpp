/*
 * Shows the shared builds list as one of four page frames: loading, error, empty or list. Each
 * change of the provider runs render, which reads the state from the view model, swaps the frame
 * when the state differs from the shown one, and refills the table while the state is list.
 * m_table points into the current frame and is set only for the list state, so showFrame has to
 * run before fillTable. Clicks go back to the view model.
 */
#include "builds/views/builds_list_view.h"

#include "builds/build_provider.h"
#include "builds/views/builds_list_empty.h"
#include "commons/locator.h"
#include "commons/platform/url_launcher.h"
#include "commons/widgets/base_tab_view.h"
#include "commons/widgets/buttons.h"
#include "commons/widgets/data_table.h"
#include "commons/widgets/list_parts.h"
#include "commons/widgets/plain_label.h"
#include "commons/widgets/spinner.h"
#include "l10n/l10n.h"
#include "styles/colors.h"
#include "styles/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

using State = BuildsListViewModel::State;

// An absent value shows as a slash; a string that is present but empty stays empty.
QString orSlash(const std::optional<QString> &value)
{
    return value.value_or(QStringLiteral("/"));
}

// The status label on a rounded background of the status colour.
QWidget *statusBadge(const Build &build)
{
    if (!build.status)
        return tableText(orSlash(build.status));
    QLabel *badge = plainLabel(*build.status);
    badge->setObjectName("statusBadge");
    badge->setStyleSheet(QStringLiteral("background: %1; color: white; border-radius: 8px; padding: 4px 12px;")
                             .arg(Colors::css(Colors::primary(build.statusColor()))));
    return badge;
}

// An image over one centred line of text.
QWidget *stateView(QWidget *image, QLabel *text, const char *objectName)
{
    auto *view = new QWidget;
    view->setObjectName(objectName);
    auto *layout = new QVBoxLayout(view);
    layout->setContentsMargins(0, 40, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(image, 0, Qt::AlignHCenter);
    layout->addWidget(text, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    return view;
}

// Like errorView, this returns a widget without a parent, which showFrame hands to the new frame
// as its footer.
QWidget *loadingView()
{
    return stateView(new Spinner(60, 4), new QLabel(QObject::tr("Awaiting result...")), "buildsListLoading");
}

QWidget *errorView()
{
    auto *icon = new QLabel;
    icon->setPixmap(tintedIcon("error-outline", Colors::formError, 40).pixmap(40, 40));
    auto *text = new QLabel(QObject::tr("An error has occured during the fetch of the builds"));
    text->setStyleSheet(QStringLiteral("font-size: 16px; color: %1;").arg(Colors::css(Colors::formError)));
    return stateView(icon, text, "buildsListError");
}

} // namespace

BuildsListView::BuildsListView(BuildProvider &buildProvider, BuildsListViewModel::OpenBuild openBuild, QWidget *parent)
    : QWidget(parent)
    , m_buildProvider(buildProvider)
    , m_viewModel(new BuildsListViewModel(buildProvider, std::move(openBuild), this))
    , m_layout(new QVBoxLayout(this))
{
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&buildProvider, &BuildProvider::changed, this, &BuildsListView::render);
    // The signal reports later changes, so the first frame is drawn here.
    render();
}

void BuildsListView::render()
{
    const State state = m_viewModel->state();
    // m_shownState starts empty, and an empty optional differs from each state, so the first call
    // makes a frame. A later change within one state, such as a list going from 20 builds to 21,
    // keeps the frame and its table widget.
    if (state != m_shownState)
        showFrame(state);
    // Filled on each change, not just with a new frame, because the builds can differ while the
    // state stays list.
    if (state == State::list)
        fillTable();
}

void BuildsListView::showFrame(State state)
{
    const L10n &l10n = locator().get<L10n>();
    BaseTabView::Options options;
    options.section = Navigation::Section::builds;
    // The old table goes with the old frame, so the pointer is cleared here; only listBody sets it
    // again.
    m_table = nullptr;
    switch (state) {
    case State::loading:
        options.footer = loadingView();
        break;
    case State::error:
        options.title = l10n.buildsListTitle();
        options.subtitle = l10n.buildsListSubTitle();
        options.footer = errorView();
        break;
    case State::empty:
        options.title = QStringLiteral("Welcome to Tarnix");
        options.subtitle = QStringLiteral("Choose how you would like to start");
        options.footer = new BuildsListEmpty(*m_viewModel);
        break;
    case State::list:
        options.title = l10n.buildsListTitle();
        options.subtitle = l10n.buildsListSubTitle();
        options.learnMoreUrl = documentationUrl(QStringLiteral("tutorial/1_create_your_first_build.html"));
        // Also sets m_table, which fillTable needs straight after this.
        options.body = listBody();
        break;
    }
    // The old frame may hold the button whose click led here: it goes once that click is over.
    if (m_frame) {
        // Hidden at once, because deleteLater leaves the old frame in the layout until control is
        // back in the event loop, and both frames would show together.
        m_frame->hide();
        m_frame->deleteLater();
    }
    m_frame = new BaseTabView(options, this);
    m_layout->addWidget(m_frame);
    m_frame->show(); // now, not on the next turn of the event loop
    m_shownState = state;
}

QWidget *BuildsListView::listBody()
{
    const L10n &l10n = locator().get<L10n>();
    auto *actions = new QWidget;
    auto *row = new QHBoxLayout(actions);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(16);
    QToolButton *refresh = iconButton("refresh", Colors::white, 30, l10n.buildsListRefreshButtonTooltip(), actions);
    refresh->setObjectName("refreshButton");
    connect(refresh, &QToolButton::clicked, m_viewModel, &BuildsListViewModel::refresh);
    auto *start = new CustomElevatedButton(l10n.buildsListStartBuildButton(), "add", actions);
    start->setObjectName("buildsListStartBuildButton");
    connect(start, &QPushButton::clicked, m_viewModel, &BuildsListViewModel::openStartForm);
    row->addWidget(refresh);
    row->addWidget(start);

    // The seven titles must stay in the order of the cells that fillTable builds for a row.
    m_table = new CustomPaginatedDataTable(
        {l10n.buildsListDataTableKeyColumn(), l10n.buildsListDataTableAppColumn(), l10n.buildsListDataTableNameColumn(),
         l10n.buildsListDataTableStatusColumn(), l10n.buildsListDataTableBuildTypeColumn(),
         l10n.buildsListDataTableCreatorColumn(), l10n.buildsListDataTableFinishedTimeColumn()});
    m_table->setObjectName("buildsTable");
    return listPageBody(actions, {m_table});
}

void BuildsListView::fillTable()
{
    // builds() is dereferenced without a check, so this may be called only in the list state,
    // which render tests first.
    const QList<Build> &builds = *m_buildProvider.builds();
    // The first function makes the cells of one row, in the order of the column titles; the second
    // hands the row's build to openBuild. The optional fields go through orSlash, while buildType
    // is shown as it is.
    m_table->setItems(int(builds.size()),
                      rowsOf<Build>(
                          builds,
                          [](Updater<Build> &row) {
                              const Build &build = row.record();
                              return QList<QWidget *>{tableText(orSlash(build.key)),
                                                      tableText(orSlash(build.application)),
                                                      tableText(orSlash(build.name)),
                                                      statusBadge(build),
                                                      tableText(build.buildType),
                                                      tableText(orSlash(build.creator)),
                                                      tableText(orSlash(build.finishTimeFormatted()))};
                          },
                          [this](Updater<Build> &row) { m_viewModel->openBuild(row.record()); }));
}
