/*
 * Shows the applications in a table with a contact line below it, or a footer when there is no
 * table to show. The provider holds the list and its loading state, and each `changed` signal
 * makes render() read both again. Buttons and links either open another page through Navigation or
 * call the view model, and none of them changes the table directly. A deleted row therefore goes
 * once the provider's list no longer has it and render() runs.
 */
#include "apple_development/views/applications_list_view.h"

#include "apple_development/applications_provider.h"
#include "apple_development/view_models/applications_list_view_model.h"
#include "commons/detached.h"
#include "commons/locator.h"
#include "commons/navigation.h"
#include "commons/platform/url_launcher.h"
#include "commons/widgets/base_tab_view.h"
#include "commons/widgets/buttons.h"
#include "commons/widgets/data_table.h"
#include "commons/widgets/form_frame.h"
#include "commons/widgets/list_parts.h"
#include "l10n/l10n.h"

#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Creates a link that opens `route` on click. The link gets no parent here, so the caller has to
// place it in a widget that takes it over. `context` bounds the connection: once it is destroyed,
// a click does nothing.
LinkButton *pageLink(const QString &text, const char *objectName, Navigation::Route route, QWidget *context)
{
    auto *link = new LinkButton(text);
    link->setObjectName(objectName);
    QObject::connect(link, &QPushButton::clicked, context, [route] { locator().get<Navigation>().push(route); });
    return link;
}

} // namespace

ApplicationsListView::ApplicationsListView(ApplicationsProvider &applicationsProvider, QWidget *parent)
    : QWidget(parent)
    , m_applicationsProvider(applicationsProvider)
    , m_viewModel(new ApplicationsListViewModel(applicationsProvider, this))
{
    using Route = Navigation::Route;
    const L10n &l10n = locator().get<L10n>();
    auto *newApplication = new CustomElevatedButton(l10n.applicationsListNewApplicationButton(), "add");
    newApplication->setObjectName("applicationsListNewApplicationButton");
    connect(newApplication, &QPushButton::clicked, this,
            [] { locator().get<Navigation>().push(Route::ApplicationsCreateRoute); });
    m_table = new CustomPaginatedDataTable(
        {l10n.applicationsListDataTableKeyColumn(), l10n.applicationsListDataTableNameColumn(),
         l10n.applicationsListDataTableAppleNameColumn(), l10n.applicationsListDataTableBundleIdColumn(),
         l10n.applicationsListDataTableAccountColumn(), l10n.applicationsListDataTableActionsColumn()});
    m_table->setObjectName("applicationsTable");
    auto *contactUs = new LinkButton(l10n.applicationsListLastMessagePart2());
    contactUs->setObjectName("contactUsLink");
    // Connected directly to the view model, without startDetached(), because contactUs() returns
    // void and isn't a coroutine.
    connect(contactUs, &QPushButton::clicked, m_viewModel, &ApplicationsListViewModel::contactUs);
    // Kept as a member because render() shows and hides the line together with the table.
    m_contactLine = textWithLink(l10n.applicationsListLastMessagePart1(), contactUs, this);

    // The empty-list sentence has five parts, with a link in second and fourth place: one to
    // create an application, one to import it. The order of the list is the order of reading.
    m_footer =
        new ListStateFooter(QStringLiteral("An error has occured during the fetch of the applications"),
                            emptyListSentence({l10n.applicationsListNoAppMessagePart1(),
                                               pageLink(l10n.applicationsListNoAppMessagePart2(),
                                                        "createApplicationLink", Route::ApplicationsCreateRoute, this),
                                               l10n.applicationsListNoAppMessagePart3(),
                                               pageLink(l10n.applicationsListNoAppMessagePart4(),
                                                        "importApplicationLink", Route::ApplicationsImportRoute, this),
                                               l10n.applicationsListNoAppMessagePart5()}));

    BaseTabView::Options options;
    options.title = l10n.applicationsTitle();
    options.subtitle = l10n.applicationsSubTitle();
    options.learnMoreUrl = documentationUrl(QStringLiteral("tutorial/7_how_to_make_an_app_id_using_tarnix.html"));
    options.body = listPageBody(newApplication, {m_table, m_contactLine});
    options.footer = m_footer;
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(new BaseTabView(options, this));

    connect(&applicationsProvider, &ApplicationsProvider::changed, this, &ApplicationsListView::render);
    // The provider may already hold its list, in which case no `changed` signal would come to draw
    // it.
    render();
}

void ApplicationsListView::render()
{
    const auto &applications = m_applicationsProvider.applications();
    const bool loading = m_applicationsProvider.loading();
    // While loading, the table is hidden even if an older list is still there. The dereference of
    // `applications` below relies on hasApplications() being true only when the list is present.
    const bool showTable = !loading && m_applicationsProvider.hasApplications();
    m_table->setVisible(showTable);
    m_contactLine->setVisible(showTable);
    if (showTable) {
        // The rows are set only when the table is shown; a hidden table keeps its old rows until
        // the next render() that shows it.
        m_table->setItems(
            int(applications->size()), rowsOf<Application>(*applications, [this](Updater<Application> &row) {
                const Application &application = row.record();
                QToolButton *remove = deleteIconButton();
                // `application` is a reference into the row's record, but the lambda captures a
                // copy, so a later click still has the right one after the list has changed.
                connect(remove, &QToolButton::clicked, this,
                        [this, application] { startDetached(m_viewModel->deleteApplication(application), this); });
                // The cells must follow the order of the column titles given in the constructor.
                // The account column is filled from the application's toString().
                return QList<QWidget *>{tableText(application.key),        tableText(application.name),
                                        tableText(application.appleName),  tableText(application.bundleId),
                                        tableText(application.toString()), remove};
            }));
    }
    // Passes loading, missing and empty as separate flags. With no list the last one is false,
    // since `applications &&` stops before isEmpty() is called.
    m_footer->follow(loading, !applications, applications && applications->isEmpty());
}
