/*
 * Builds the blocks of a team's page: the framed info box, the members list and a list for shared
 * records. The first two keep a reference to the view model but do not subscribe to it, so their
 * owner has to call render() after each change. What the user asks for leaves them as signals. The
 * shared list knows no view model: its owner fills the table and reports the number of records
 * through showCount().
 */
#include "team/views/team_detail_parts.h"

#include "commons/locator.h"
#include "commons/widgets/buttons.h"
#include "commons/widgets/data_table.h"
#include "commons/widgets/list_parts.h"
#include "commons/widgets/plain_label.h"
#include "l10n/l10n.h"
#include "styles/colors.h"
#include "styles/icons.h"
#include "team/view_models/team_detail_view_model.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

const QColor starColor{0xFF, 0xC1, 0x07};

QLabel *heading(const QString &text)
{
    auto *label = new QLabel(text);
    label->setProperty("textStyle", "displayMedium");
    return label;
}

// Heading and action have no parent yet; they get one when the row is added to a widget's layout.
// The stretch between them pushes the action to the far edge.
QHBoxLayout *headingRow(const QString &text, QWidget *action)
{
    auto *row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(heading(text));
    row->addStretch(1);
    row->addWidget(action);
    return row;
}

// The member's name, with a star for the manager.
QWidget *memberCell(const QString &username, bool isManager)
{
    auto *cell = new QWidget;
    auto *layout = new QHBoxLayout(cell);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(tableText(username));
    if (isManager) {
        auto *star = new QLabel;
        star->setObjectName("managerStar");
        star->setPixmap(tintedIcon("star", starColor, 18).pixmap(18, 18));
        // The star is only a picture, so screen readers need a name for it; the admin column's
        // title serves.
        star->setAccessibleName(locator().get<L10n>().teamListDataTableAdminColumn());
        layout->addWidget(star);
    }
    // The trailing stretch keeps the star right behind the name instead of spreading both over the
    // cell.
    layout->addStretch(1);
    return cell;
}

} // namespace

// Lays out the box without any team data; the texts and the visibility of the delete icon come
// with the first render().
TeamDetailInfo::TeamDetailInfo(TeamDetailViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_name(plainLabel())
    , m_manager(plainLabel())
    , m_delete(iconButton("delete-forever", Colors::formError, 30, locator().get<L10n>().teamDetailDeleteModalTitle(),
                          nullptr))
{
    auto *frame = new QFrame(this);
    frame->setObjectName("teamInfoFrame");
    // The rule is tied to the object name because QLabel derives from QFrame: a plain QFrame
    // selector would draw the border around the labels inside as well.
    frame->setStyleSheet(QStringLiteral("QFrame#teamInfoFrame { border: 1px solid %1; border-radius: 10px; }")
                             .arg(Colors::css(Colors::inputBorder)));
    m_name->setObjectName("teamNameLabel");
    m_name->setProperty("textStyle", "displaySmall");
    m_name->setWordWrap(true);
    // Leaves room for two lines and 4 px to spare: a line spacing of 20 gives 44 px. A longer name
    // still wraps, but what lies below the limit is cut off.
    m_name->setMaximumHeight(m_name->fontMetrics().lineSpacing() * 2 + 4);
    m_manager->setObjectName("teamManagerLabel");
    for (QLabel *label : {m_name, m_manager})
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_delete->setObjectName("teamDeleteButton");
    connect(m_delete, &QToolButton::clicked, this, &TeamDetailInfo::deleteRequested);

    auto *top = new QHBoxLayout;
    // The stretch gives the name all spare width, and the top alignment keeps the icon beside the
    // first line when the name wraps.
    top->addWidget(m_name, 1);
    top->addWidget(m_delete, 0, Qt::AlignTop);
    auto *frameLayout = new QVBoxLayout(frame);
    frameLayout->setContentsMargins(20, 16, 20, 16);
    frameLayout->addLayout(top);
    frameLayout->addWidget(m_manager);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
}

// Copies the view model's current state into the widgets. Only the manager sees the delete icon,
// and the manager line is hidden when the team has none.
void TeamDetailInfo::render()
{
    const L10n &l10n = locator().get<L10n>();
    const Team &team = m_viewModel.team();
    m_name->setText(l10n.teamDetailNameTitle() + u' ' + team.name);
    m_delete->setVisible(m_viewModel.isManager());
    m_manager->setVisible(team.manager.has_value());
    if (team.manager)
        m_manager->setText(l10n.teamDetailAdminTitle(team.manager->username, team.manager->email));
}

TeamMembersList::TeamMembersList(TeamDetailViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_add(new CustomElevatedButton(locator().get<L10n>().teamDetailAddMemberButton(), "add"))
    , m_tableHost(new QWidget)
{
    m_add->setObjectName("teamDetailAddMemberButton");
    connect(m_add, &QPushButton::clicked, this, &TeamMembersList::addRequested);
    // The host keeps the table's place below the heading, so render() can replace the table
    // without touching the outer layout.
    auto *hostLayout = new QVBoxLayout(m_tableHost);
    hostLayout->setContentsMargins(0, 0, 0, 0);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addLayout(headingRow(locator().get<L10n>().teamDetailHeadingMembers(), m_add));
    layout->addWidget(m_tableHost);
}

// Rebuilds the table on each call. `m_table` is null the first time, which delete accepts; later
// the deletion also takes the old table out of the host's layout. A team without members gets a
// hidden table with no rows, so `m_table` is set after each call.
void TeamMembersList::render()
{
    const L10n &l10n = locator().get<L10n>();
    const bool manager = m_viewModel.isManager();
    m_add->setVisible(manager);
    // The columns depend on who looks, so the table is made anew.
    delete m_table;
    QStringList columns{l10n.teamListDataTableNameColumn()};
    if (manager)
        columns.append(l10n.teamListDataTableActionsColumn());
    m_table = new CustomDataTable(columns);
    m_table->setObjectName("membersTable");
    m_tableHost->layout()->addWidget(m_table);
    const Team &team = m_viewModel.team();
    const QString managerName = team.manager ? team.manager->username : QString();
    // The row builder captures copies of the list and the manager's name, so it does not lean on
    // the view model's team staying as it is.
    const QStringList members = team.members;
    m_table->setVisible(!members.isEmpty());
    if (members.isEmpty())
        return;
    m_table->setItems(int(members.size()), [this, members, managerName, manager](int index) {
        const QString &username = members.at(index);
        // Without a manager no row may match, hence the first test.
        const bool isManagerRow = !managerName.isEmpty() && username == managerName;
        TableRow row{{memberCell(username, isManagerRow)}, {}, {}};
        // This cell goes with the actions column added above under the same condition: two cells
        // for the manager, one for others. The manager's own row keeps the cell but gets no remove
        // button.
        if (manager) {
            auto *actions = new QWidget;
            auto *actionsLayout = new QHBoxLayout(actions);
            actionsLayout->setContentsMargins(0, 0, 0, 0);
            if (!isManagerRow) {
                QToolButton *remove =
                    iconButton("delete", Colors::icon, 24, QStringLiteral("Remove ") + username, actions);
                remove->setObjectName("removeMemberButton");
                // The username is captured by value, since the click comes long after the
                // reference into `members` has ended.
                connect(remove, &QToolButton::clicked, this, [this, username] { emit removeRequested(username); });
                actionsLayout->addWidget(remove);
            }
            actionsLayout->addStretch(1);
            row.cells.append(actions);
        }
        return row;
    });
}

// Takes the caller's button into the heading row and keeps a pointer to it for manageButton(). The
// empty sentence and the table both stay in the layout, and showCount() picks the one to show.
TeamSharedList::TeamSharedList(const QString &headingText, QPushButton *manage, const QStringList &columns,
                               const QString &emptyText, QWidget *parent)
    : QWidget(parent)
    , m_manage(manage)
    , m_table(new CustomPaginatedDataTable(columns))
    , m_empty(new QLabel(emptyText))
{
    m_empty->setObjectName("noSharedItemsLabel");
    m_empty->setProperty("textStyle", "titleMedium");
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    layout->addLayout(headingRow(headingText, manage));
    layout->addWidget(m_empty);
    layout->addWidget(m_table);
}

void TeamSharedList::showCount(int count)
{
    m_empty->setVisible(count == 0);
    m_table->setVisible(count > 0);
}
