/*
 * Shows the teams in a table and lets the user refresh them, create one or open one. The provider
 * holds the data, and its `changed` signal drives render(), which shows the table or hides it and
 * tells the footer the state. A refresh goes through the page's view model, while creation opens a
 * dialog that is given the provider. Clicks therefore change nothing on the page directly; it
 * follows the provider.
 */
#include "team/views/team_list_view.h"

#include "commons/detached.h"
#include "commons/locator.h"
#include "commons/navigation.h"
#include "commons/platform/url_launcher.h"
#include "commons/widgets/base_tab_view.h"
#include "commons/widgets/buttons.h"
#include "commons/widgets/data_table.h"
#include "commons/widgets/list_parts.h"
#include "l10n/l10n.h"
#include "styles/colors.h"
#include "team/team_detail_route_args.h"
#include "team/team_provider.h"
#include "team/view_models/team_list_view_model.h"
#include "team/views/create_team_dialog.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

// A copy of the team travels to the route inside a QVariant, so TeamDetailRouteArgs has to remain
// a type that Qt's meta-type system can hold.
void openDetail(const Team &team)
{
    locator().get<Navigation>().push(Navigation::Route::TeamDetailRoute,
                                     QVariant::fromValue(TeamDetailRouteArgs{team}));
}

} // namespace

TeamListView::TeamListView(TeamProvider &teamProvider, QWidget *parent)
    : QWidget(parent)
    , m_teamProvider(teamProvider)
    , m_viewModel(new TeamListViewModel(teamProvider, this))
{
    const L10n &l10n = locator().get<L10n>();
    QToolButton *refresh = iconButton("refresh", Colors::icon, 24, l10n.buildsListRefreshButtonTooltip(), nullptr);
    refresh->setObjectName("teamListRefreshButton");
    connect(refresh, &QToolButton::clicked, m_viewModel, &TeamListViewModel::refresh);
    auto *add = new CustomElevatedButton(l10n.teamAddButton(), "add");
    add->setObjectName("teamAddButton");
    connect(add, &QPushButton::clicked, this, &TeamListView::openCreateDialog);
    auto *actions = new QWidget;
    auto *actionsLayout = new QHBoxLayout(actions);
    actionsLayout->setContentsMargins(0, 0, 0, 0);
    actionsLayout->addWidget(refresh);
    // The stretch keeps the refresh icon at the start of the row and the add button at its end.
    actionsLayout->addStretch(1);
    actionsLayout->addWidget(add);

    m_table = new CustomDataTable(
        {l10n.teamListDataTableKeyColumn(), l10n.teamListDataTableNameColumn(), l10n.teamListDataTableAdminColumn()});
    m_table->setObjectName("teamsTable");
    auto *body = new QWidget;
    auto *bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(16);
    bodyLayout->addWidget(actions);
    bodyLayout->addWidget(m_table);

    // A second way into the create dialog: the link stands between the two parts of the sentence
    // for a user without teams.
    auto *createLink = new LinkButton(l10n.teamListNoTeamMessagePart2());
    createLink->setObjectName("teamListCreateLink");
    connect(createLink, &QPushButton::clicked, this, &TeamListView::openCreateDialog);
    // Both the error text and the empty sentence are handed over now; render() later passes only
    // the state.
    m_footer = new ListStateFooter(
        QStringLiteral("An error has occured during the fetch of the teams"),
        emptyListSentence({l10n.teamListNoTeamMessagePart1(), createLink, l10n.teamListNoTeamMessagePart3()}));

    BaseTabView::Options options;
    options.title = l10n.teamTitle();
    options.subtitle = l10n.teamSubTitle();
    options.learnMoreUrl = documentationUrl(QStringLiteral("reference_guide/index.html#teams"));
    options.body = body;
    options.footer = m_footer;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BaseTabView(options, this));

    // The first render is called by hand, because the provider may hold its teams already and
    // would then send no signal. The connection ends with the page, even if the provider lives on.
    connect(&teamProvider, &TeamProvider::changed, this, &TeamListView::render);
    render();
}

void TeamListView::openCreateDialog()
{
    startDetached(openCreateTeamDialog(m_teamProvider), this);
}

// Draws the provider's state. The table shows only when loading is over and there are teams, so a
// reload hides it even if earlier teams are still held. `teams` is dereferenced on the strength of
// hasTeams(), which must not be true while the list is unset.
void TeamListView::render()
{
    const auto &teams = m_teamProvider.teams();
    const bool loading = m_teamProvider.loading();
    const bool showTable = !loading && m_teamProvider.hasTeams();
    m_table->setVisible(showTable);
    if (showTable) {
        m_table->setItems(int(teams->size()),
                          rowsOf<Team>(
                              *teams,
                              [](Updater<Team> &row) {
                                  const Team &team = row.record();
                                  // The cells follow the order of the columns: key, name, admin. A
                                  // team without a manager shows a slash.
                                  return QList<QWidget *>{
                                      tableText(team.key), tableText(team.name),
                                      tableText(team.manager ? team.manager->username : QStringLiteral("/"))};
                              },
                              [](Updater<Team> &row) { openDetail(row.record()); }));
    }
    // Passes on three states: loading, no list at all, and an empty list. The last two exclude
    // each other, and with two teams loaded all three are false. An unset list counts as the
    // failed fetch, an empty one as a user without teams.
    m_footer->follow(loading, !teams, teams && teams->isEmpty());
}
