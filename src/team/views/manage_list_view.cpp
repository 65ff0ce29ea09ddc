/*
 * Swaps a spinner for a check list as soon as the view model stops loading. The constructor
 * subscribes to `changed` and also tries the build at once; the build runs a single time, so later
 * notifications leave the list as it is.
 */
#include "team/views/manage_list_view.h"

#include "commons/check_box_controllers.h"
#include "commons/widgets/check_box_list_view.h"
#include "commons/widgets/plain_label.h"
#include "commons/widgets/spinner.h"
#include "team/view_models/team_manage_view_model.h"

#include <QLabel>
#include <QVBoxLayout>

ManageListView::ManageListView(TeamManageViewModelBase &viewModel, QString emptyText, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_emptyText(std::move(emptyText))
    , m_spinner(new Spinner(15, 2, this))
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_spinner, 0, Qt::AlignCenter);
    connect(&viewModel, &TeamManageViewModelBase::changed, this, &ManageListView::showListOnceBuilt);
    // The view model may be loaded already, and then no `changed` has to follow to replace the
    // spinner.
    showListOnceBuilt();
}

void ManageListView::showListOnceBuilt()
{
    if (m_built || m_viewModel.isLoading())
        return;
    m_built = true;
    m_spinner->hide();
    CheckBoxListViewController &controller = *m_viewModel.checkBoxListViewController();
    const QStringList names = m_viewModel.rowNames();
    // The row builder holds its own copy of the names but only a reference to the controller,
    // which therefore has to outlive the list.
    auto *list = new CheckBoxListView(
        controller.size(), controller,
        [names, &controller](qsizetype index, CheckBox *checkBox) -> QWidget * {
            checkBox->setObjectName("teamShareCheckBox");
            return new CheckboxableListItem(names.at(index), checkBox, controller.itemError(index));
        },
        [this] {
            QLabel *empty = plainLabel(m_emptyText);
            empty->setObjectName("noItemsLabel");
            empty->setWordWrap(true);
            return empty;
        },
        this);
    // With no rows the 200 px minimum is dropped, so the empty text takes only the height it
    // needs.
    list->setMinimumHeight(controller.size() == 0 ? 0 : 200);
    list->setStyleSheet(QStringLiteral("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }"));
    layout()->addWidget(list);
}
