/*
 * Assembles the page of one team and keeps it in step with its view model. The blocks' signals and
 * the manage buttons start dialogs, which act on the same view model. Its `changed` signal redraws
 * the loading state, the info, the members and the manager's buttons, while the two notifiers each
 * redraw just their own table. Loading starts at the end of the constructor, once everything is
 * connected.
 */
#include "team/views/team_detail_view.h"

#include "commons/detached.h"
#include "commons/locator.h"
#include "commons/platform/url_launcher.h"
#include "commons/widgets/base_tab_view.h"
#include "commons/widgets/buttons.h"
#include "commons/widgets/data_table.h"
#include "commons/widgets/list_parts.h"
#include "commons/widgets/spinner.h"
#include "l10n/l10n.h"
#include "team/view_models/team_detail_view_model.h"
#include "team/views/team_detail_dialogs.h"
#include "team/views/team_detail_parts.h"

#include <QLabel>
#include <QVBoxLayout>

namespace {

// Wider windows give the members a quarter of their width.
constexpr int wideWindow = 1300;

// The button is returned without a parent; the shared list it is passed to takes it into its
// layout.
QPushButton *manageButton(const QString &text, const char *objectName)
{
    auto *button = new CustomElevatedButton(text);
    button->setObjectName(objectName);
    return button;
}

} // namespace

// The view model is a child of the page and ends with it. The providers in `holders` are only
// referenced, so they have to outlive the page.
TeamDetailView::TeamDetailView(Team team, Holders holders, QWidget *parent)
    : QWidget(parent)
    , m_holders(holders)
    , m_viewModel(new TeamDetailViewModel(std::move(team), holders.users, holders.teams, this))
    , m_body(new QWidget)
    , m_spinner(new QWidget)
{
    const L10n &l10n = locator().get<L10n>();
    m_info = new TeamDetailInfo(*m_viewModel);
    m_members = new TeamMembersList(*m_viewModel);
    m_applications = new TeamSharedList(
        l10n.teamDetailHeadingApplications(),
        manageButton(l10n.teamDetailUpdateApplicationsListButton(), "teamDetailUpdateApplicationsListButton"),
        {l10n.teamDetailDataTableKeyColumn(), l10n.teamDetailDataTableNameColumn(),
         l10n.teamDetailDataTableAppleNameColumn(), l10n.teamDetailDataTableBundleIdColumn(),
         l10n.teamDetailDataTableAccountColumn()},
        l10n.teamDetailNoApplications());
    m_applications->table()->setObjectName("teamApplicationsTable");
    m_accounts = new TeamSharedList(
        l10n.teamDetailHeadingAccounts(),
        manageButton(l10n.teamDetailUpdateAccountsListButton(), "teamDetailUpdateAccountsListButton"),
        {l10n.teamDetailDataTableKeyColumn(), l10n.teamDetailDataTableNameColumn(),
         l10n.teamDetailAccountDataTableAdminColumn()},
        l10n.teamDetailNoAccounts());
    m_accounts->table()->setObjectName("teamAccountsTable");

    auto *bodyLayout = new QVBoxLayout(m_body);
    bodyLayout->setContentsMargins(0, 0, 0, 0);
    bodyLayout->setSpacing(32);
    for (QWidget *block : QList<QWidget *>{m_info, m_members, m_applications, m_accounts})
        bodyLayout->addWidget(block);
    // The blocks hold no data yet, so the body stays hidden until render() finds the loading
    // finished.
    m_body->hide();
    auto *spinnerLayout = new QVBoxLayout(m_spinner);
    spinnerLayout->addWidget(new Spinner(100, 4), 0, Qt::AlignHCenter | Qt::AlignTop);

    // The handlers below capture this pointer by value. Each connection has the page as its
    // context, so none of them runs after the page is destroyed.
    TeamDetailViewModel *viewModel = m_viewModel;
    connect(m_info, &TeamDetailInfo::deleteRequested, this,
            [this, viewModel] { startDetached(askDeleteTeam(*viewModel), this); });
    connect(m_members, &TeamMembersList::addRequested, this,
            [this, viewModel] { startDetached(openAddMemberDialog(*viewModel), this); });
    connect(m_members, &TeamMembersList::removeRequested, this,
            [this, viewModel](const QString &username) { startDetached(askRemoveMember(*viewModel, username), this); });
    // The providers are read from `m_holders` at the click, because the constructor's parameter no
    // longer exists by then.
    connect(m_applications->manageButton(), &QPushButton::clicked, this, [this, viewModel] {
        startDetached(openManageApplicationsDialog(*viewModel, m_holders.applications, m_holders.users), this);
    });
    connect(m_accounts->manageButton(), &QPushButton::clicked, this, [this, viewModel] {
        startDetached(openManageAccountsDialog(*viewModel, m_holders.accounts, m_holders.users), this);
    });

    BaseTabView::Options options;
    options.title = l10n.teamTitle();
    options.subtitle = l10n.teamSubTitle();
    options.learnMoreUrl = documentationUrl(QStringLiteral("reference_guide/index.html#teams"));
    options.showBackButton = true;
    options.section = Navigation::Section::team;
    // Body and spinner are both handed to the tab view, one as its body and one as its footer;
    // render() shows one of them at a time.
    options.body = m_body;
    options.footer = m_spinner;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BaseTabView(options, this));

    // These connections come before init(), so that a change reported while it is still starting
    // is drawn too.
    connect(m_viewModel, &TeamDetailViewModel::changed, this, &TeamDetailView::render);
    connect(&m_viewModel->applicationsNotifier, &ValueNotifierBase::changed, this, &TeamDetailView::renderApplications);
    connect(&m_viewModel->accountsNotifier, &ValueNotifierBase::changed, this, &TeamDetailView::renderAccounts);
    startDetached(m_viewModel->init(), this);
}

// While loading, only the spinner shows and the blocks are left untouched. Afterwards the info and
// members blocks redraw themselves, and the manage buttons are switched here because the shared
// lists do not know who is looking.
void TeamDetailView::render()
{
    const bool loading = m_viewModel->isLoading();
    m_spinner->setVisible(loading);
    m_body->setVisible(!loading);
    if (loading)
        return;
    const bool manager = m_viewModel->isManager();
    m_info->render();
    m_members->render();
    m_applications->manageButton()->setVisible(manager);
    m_accounts->manageButton()->setVisible(manager);
}

// Runs on the applications notifier alone, apart from render(). With no records it shows the
// sentence and returns, leaving the hidden table's rows as they were until the next list that has
// some.
void TeamDetailView::renderApplications()
{
    const QList<Application> applications = m_viewModel->applicationsNotifier.value();
    m_applications->showCount(int(applications.size()));
    if (applications.isEmpty())
        return;
    // The cells follow the five columns named in the constructor: key, name, Apple name, bundle id
    // and account. The account cell is the application's toString(), so a change there alters this
    // column.
    m_applications->table()->setItems(
        int(applications.size()), rowsOf<Application>(applications, [](Updater<Application> &row) {
            const Application &application = row.record();
            return QList<QWidget *>{tableText(application.key), tableText(application.name),
                                    tableText(application.appleName), tableText(application.bundleId),
                                    tableText(application.toString())};
        }));
}

// Works like renderApplications(), with three cells in the order of the account columns: key, name
// and manager.
void TeamDetailView::renderAccounts()
{
    const QList<DeveloperAccount> accounts = m_viewModel->accountsNotifier.value();
    m_accounts->showCount(int(accounts.size()));
    if (accounts.isEmpty())
        return;
    m_accounts->table()->setItems(
        int(accounts.size()), rowsOf<DeveloperAccount>(accounts, [](Updater<DeveloperAccount> &row) {
            const DeveloperAccount &account = row.record();
            return QList<QWidget *>{tableText(account.key), tableText(account.name), tableText(account.manager)};
        }));
}

// Limits the members block to a quarter of the window's width, not the page's, once the window is
// wider than 1300 px. A window of 1600 gives 400; at exactly 1300 or below the limit is lifted, as
// QWIDGETSIZE_MAX is Qt's value for no maximum.
void TeamDetailView::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    const int windowWidth = window()->width();
    m_members->setMaximumWidth(windowWidth > wideWindow ? windowWidth / 4 : QWIDGETSIZE_MAX);
}
