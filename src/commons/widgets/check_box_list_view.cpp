/*
 * Turns the values of check box controllers into a scrolling list of rows. The list asks its
 * controller for one item controller per index, wraps each in a CheckBox and hands it to the item
 * builder, which returns the row widget. A click travels the other way: the box sends a request to
 * its controller, and the controller's change signal redraws the box. A change signal from the
 * list controller rebuilds every row. Controllers are held by reference, so they have to outlive
 * these widgets.
 */
#include "commons/widgets/check_box_list_view.h"

#include "commons/check_box_controllers.h"
#include "commons/widgets/form_label.h"
#include "commons/widgets/plain_label.h"
#include "styles/colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

CheckBox::CheckBox(CheckBoxController &controller, QWidget *parent)
    : ControlledButton<QCheckBox>(parent)
    , m_controller(controller)
{
    setCursor(controller.isLocked() ? Qt::ForbiddenCursor : Qt::PointingHandCursor);
    if (controller.isLocked())
        setStyleSheet(QStringLiteral("QCheckBox::indicator:checked { background: %1; border-radius: 3px; }")
                          .arg(Colors::css(Colors::accent)));
    // control() draws at once, so the box shows the controller's value, partly checked when there
    // is none, before any signal arrives.
    control(
        [&controller] {
            const std::optional<bool> value = controller.value();
            return !value ? Qt::PartiallyChecked : *value ? Qt::Checked : Qt::Unchecked;
        },
        [&controller](bool checked) {
            // A refused request needs no undoing here: ControlledButton draws the controller's
            // state again after each request, which puts the old mark back.
            if (!controller.isLocked())
                controller.setValue(checked);
        });
    connect(&controller, &CheckBoxController::changed, this, &CheckBox::render);
}

CheckboxableListItem::CheckboxableListItem(const QString &label, CheckBox *checkBox,
                                           const std::optional<QString> &errorText, QWidget *parent)
    : QWidget(parent)
{
    auto *row = new QHBoxLayout;
    row->addWidget(checkBox);
    row->addWidget(new FormLabel(label, checkBox, this));
    const CheckBoxController &controller = checkBox->controller();
    // Both conditions are needed: a locked item without a message gets the plain stretch, which
    // keeps the box and label at the left.
    if (controller.isLocked() && controller.isLockedMessage()) {
        QLabel *lock = plainLabel(QStringLiteral("(%1)").arg(*controller.isLockedMessage()), this);
        lock->setObjectName("lockMessageLabel");
        lock->setStyleSheet(QStringLiteral("color: %1;").arg(Colors::css(Colors::accent)));
        lock->setWordWrap(true);
        // Room for two lines of text; a longer message is cut off there.
        lock->setMaximumHeight(lock->fontMetrics().lineSpacing() * 2);
        row->addWidget(lock, 1);
    } else {
        row->addStretch(1);
    }

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->addLayout(row);
    if (errorText) {
        QLabel *error = plainLabel(*errorText, this);
        error->setObjectName("itemErrorLabel");
        error->setProperty("textStyle", "inputError");
        error->setWordWrap(true);
        layout->addWidget(error);
    }
}

CheckBoxListView::CheckBoxListView(qsizetype itemCount, CheckBoxListViewController &controller, ItemBuilder itemBuilder,
                                   std::function<QWidget *()> emptyBuilder, QWidget *parent)
    : QWidget(parent)
    , m_itemCount(itemCount)
    , m_controller(controller)
    , m_itemBuilder(std::move(itemBuilder))
    , m_emptyBuilder(std::move(emptyBuilder))
    , m_rows(new QWidget)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The item count is fixed for the life of the view, so an empty list has nothing to redraw and
    // is not connected to the controller.
    if (m_itemCount == 0) {
        layout->addWidget(m_emptyBuilder());
        return;
    }
    auto *scroll = new QScrollArea(this);
    scroll->setWidget(m_rows);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    layout->addWidget(scroll);
    new QVBoxLayout(m_rows);
    connect(&m_controller, &CheckBoxListViewController::changed, this, &CheckBoxListView::render);
    render();
}

void CheckBoxListView::render()
{
    QLayout *rows = m_rows->layout();
    // The stretch at the end is taken out too; its widget() is null, and deleting null does
    // nothing.
    while (QLayoutItem *item = rows->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    // The new check box has no parent yet: the builder has to place it inside the row it returns,
    // so that it is deleted with that row.
    for (qsizetype index = 0; index < m_itemCount; ++index)
        rows->addWidget(m_itemBuilder(index, new CheckBox(m_controller.at(index))));
    static_cast<QVBoxLayout *>(rows)->addStretch(1);
}
