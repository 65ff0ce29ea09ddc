/*
 * Builds the key block once in the constructor and afterwards redraws only the table and the state
 * line below it. Each `changed` signal of the provider runs `render()`, which reads the list
 * afresh. Clicks go the other way, to the view model, whose coroutines are started detached;
 * nothing here refreshes the table after them, as that comes through `changed`.
 */
#include "profile/views/api_keys_list.h"

#include "commons/detached.h"
#include "commons/locator.h"
#include "commons/widgets/buttons.h"
#include "commons/widgets/data_table.h"
#include "commons/widgets/form_frame.h"
#include "commons/widgets/list_parts.h"
#include "l10n/l10n.h"
#include "profile/profile_provider.h"
#include "profile/view_models/profile_detail_view_model.h"
#include "profile/views/generated_key_view.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

ApiKeysList::ApiKeysList(ProfileProvider &profileProvider, ProfileDetailViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_profileProvider(profileProvider)
    , m_viewModel(viewModel)
{
    const L10n &l10n = locator().get<L10n>();
    auto *heading = new QLabel(l10n.profileApiKeysHeading(), this);
    heading->setProperty("textStyle", "displayLarge");
    auto *generate = new CustomElevatedButton(l10n.profileGenerateApiKeyButton(), "add", this);
    generate->setObjectName("profileGenerateApiKeyButton");
    connect(generate, &QPushButton::clicked, this, [this] {
        // The lambda captures nothing, so it doesn't depend on this widget while the coroutine
        // holds it. The view it returns has no parent yet.
        startDetached(m_viewModel.generateApiKey(
                          [](GenerateApiKeyViewModel &generated) { return new GeneratedKeyView(generated); }),
                      &m_viewModel);
    });
    auto *headingRow = new QHBoxLayout;
    headingRow->addWidget(heading, 1);
    headingRow->addWidget(generate);

    auto *cicd = new LinkButton(QStringLiteral("here"), "textMessageClickable", this);
    cicd->setObjectName("cicdLink");
    connect(cicd, &QPushButton::clicked, &viewModel, &ProfileDetailViewModel::openCicdDocumentation);
    QWidget *cicdLine = textWithLink(QStringLiteral("Learn more about the CI/CD integration "), cicd, this);

    m_table = new CustomPaginatedDataTable({l10n.profileApiKeyListDataTableKeyColumn(), QString()}, this);
    m_table->setObjectName("apiKeysTable");
    auto *empty = new QLabel(l10n.profileApiKeyListEmpty());
    empty->setObjectName("apiKeysEmptyLabel");
    empty->setAlignment(Qt::AlignCenter);
    empty->setStyleSheet("font-size: 18px; font-weight: 300;");
    m_state = new ListStateFooter(QStringLiteral("An error has occured during the fetch of the API keys"), empty, this);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addLayout(headingRow);
    layout->addWidget(cicdLine, 0, Qt::AlignLeft);
    layout->addWidget(m_table);
    layout->addWidget(m_state);

    // `render()` uses `m_table` and `m_state` unchecked, so both exist before this point. The
    // direct call draws the present state, which no signal need announce again.
    connect(&profileProvider, &ProfileProvider::changed, this, &ApiKeysList::render);
    render();
}

void ApiKeysList::render()
{
    const auto &keys = m_profileProvider.apiKeys();
    const bool loading = m_profileProvider.loading();
    // The table is hidden during a load even if keys are already held. `*keys` is read only when
    // this is true, so `hasItems()` has to imply that there is a list.
    const bool showTable = !loading && m_profileProvider.hasItems();
    m_table->setVisible(showTable);
    if (showTable) {
        m_table->setItems(int(keys->size()), rowsOf<QString>(*keys, [this](Updater<QString> &row) {
                              // Copied out of the updater and captured by value, since the click
                              // comes after the row was built.
                              const QString keyText = row.record();
                              QToolButton *remove = deleteIconButton();
                              remove->setToolTip(locator().get<L10n>().profileApiKeyDelete());
                              remove->setAccessibleName(remove->toolTip());
                              connect(remove, &QToolButton::clicked, this, [this, keyText] {
                                  startDetached(m_viewModel.deleteApiKey(keyText), &m_viewModel);
                              });
                              return QList<QWidget *>{tableText(keyText), remove};
                          }));
    }
    // A missing list and an empty one are told apart: the last two arguments are (true, false)
    // without a list and (false, true) for a list of no keys.
    m_state->follow(loading, !keys, keys && keys->isEmpty());
}
