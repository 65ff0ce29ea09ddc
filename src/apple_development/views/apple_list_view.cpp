/*
 * Shows the developer accounts in a table, or a footer when there is no table to show. The
 * provider owns the data: each `changed` signal runs render(), which reads the list again and
 * rebuilds the rows. A row's delete button starts the view model's coroutine and doesn't touch the
 * table itself, so the row goes only when a later render() no longer finds the account.
 */
#include "apple_development/views/apple_list_view.h"

#include "apple_development/apple_provider.h"
#include "apple_development/view_models/apple_list_view_model.h"
#include "commons/detached.h"
#include "commons/locator.h"
#include "commons/navigation.h"
#include "commons/platform/url_launcher.h"
#include "commons/widgets/base_tab_view.h"
#include "commons/widgets/buttons.h"
#include "commons/widgets/data_table.h"
#include "commons/widgets/list_parts.h"
#include "l10n/l10n.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Shared by the button above the table and the link in the empty-list sentence, so both lead to
// the same page.
void openAddPage()
{
    locator().get<Navigation>().push(Navigation::Route::AppleAddRoute);
}

} // namespace

AppleListView::AppleListView(AppleProvider &appleProvider, QWidget *parent)
    : QWidget(parent)
    , m_appleProvider(appleProvider)
    , m_viewModel(new AppleListViewModel(appleProvider, this))
{
    const L10n &l10n = locator().get<L10n>();
    auto *add = new CustomElevatedButton(l10n.appleListAddButton(), "add");
    add->setObjectName("appleListAddButton");
    connect(add, &QPushButton::clicked, this, &openAddPage);
    m_table = new CustomPaginatedDataTable({l10n.appleListDataTableKeyColumn(), l10n.appleListDataTableNameColumn(),
                                            l10n.appleListDataTableAdminColumn(), l10n.appleListDataTableTeamIdColumn(),
                                            l10n.appleListDataTableAppleAPIKeyIdColumn(),
                                            l10n.appleListDataTableActionsColumn()});
    m_table->setObjectName("developerAccountsTable");

    auto *addLink = new LinkButton(l10n.appleNoAccountMessagePart2());
    addLink->setObjectName("appleNoAccountAddLink");
    connect(addLink, &QPushButton::clicked, this, &openAddPage);
    // The footer gets both of its texts up front; render() later tells it which state holds. The
    // link sits between the two halves of the sentence.
    m_footer = new ListStateFooter(
        QStringLiteral("An error has occured during the fetch of the developer accounts"),
        emptyListSentence({l10n.appleNoAccountMessagePart1(), addLink, l10n.appleNoAccountMessagePart3()}));

    BaseTabView::Options options;
    options.title = l10n.appleTitle();
    options.subtitle = l10n.appleSubTitle();
    options.learnMoreUrl = documentationUrl(QStringLiteral("tutorial/6_configure_app_store_connect.html"));
    options.body = listPageBody(add, {m_table});
    options.footer = m_footer;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BaseTabView(options, this));

    // Having the page as receiver ends the connection when the page is destroyed, even if the
    // provider lives on.
    connect(&appleProvider, &AppleProvider::changed, this, &AppleListView::render);
    render();
}

void AppleListView::render()
{
    const auto &accounts = m_appleProvider.developerAccounts();
    const bool loading = m_appleProvider.loading();
    // The table needs a finished load and at least one account. The dereference of `accounts`
    // below relies on hasDeveloperAccounts() being true only when the list is present.
    const bool showTable = !loading && m_appleProvider.hasDeveloperAccounts();
    m_table->setVisible(showTable);
    if (showTable) {
        m_table->setItems(
            int(accounts->size()), rowsOf<DeveloperAccount>(*accounts, [this](Updater<DeveloperAccount> &row) {
                const DeveloperAccount &account = row.record();
                QToolButton *remove = deleteIconButton();
                // The lambda keeps its own copy of the account. The click comes later, when the
                // provider may have replaced the list that `account` refers to.
                connect(remove, &QToolButton::clicked, this,
                        [this, account] { startDetached(m_viewModel->deleteDeveloperAccount(account), this); });
                return QList<QWidget *>{tableText(account.key),      tableText(account.name),
                                        tableText(account.manager),  tableText(account.appleId),
                                        tableText(account.apiKeyId), remove};
            }));
    }
    // A missing list and an empty one are told apart: no list gives (true, false) after `loading`,
    // an empty list (false, true), and two accounts (false, false). The `accounts &&` keeps a
    // missing list from being dereferenced.
    m_footer->follow(loading, !accounts, accounts && accounts->isEmpty());
}
