#pragma once

#include "commons/widgets/controlled_button.h"

#include <QCheckBox>
#include <QWidget>

#include <functional>
#include <optional>

class CheckBoxController;
class CheckBoxListViewController;

// A check box drawn from its controller only; a locked one refuses every change
// and shows its checked state in blue.
class CheckBox : public ControlledButton<QCheckBox> {
    Q_OBJECT
public:
    explicit CheckBox(CheckBoxController &controller, QWidget *parent = nullptr);
    const CheckBoxController &controller() const { return m_controller; }

private:
    CheckBoxController &m_controller;
};

// One row of a check-box list: the box, its label (which names and toggles it),
// the lock message in parentheses, and the item's error under it.
class CheckboxableListItem : public QWidget {
    Q_OBJECT
public:
    CheckboxableListItem(const QString &label, CheckBox *checkBox, const std::optional<QString> &errorText,
                         QWidget *parent = nullptr);
};

// A scrolling list of rows built around one check box per item; the empty view
// when there are no items.
class CheckBoxListView : public QWidget {
    Q_OBJECT
public:
    using ItemBuilder = std::function<QWidget *(qsizetype index, CheckBox *checkBox)>;

    CheckBoxListView(qsizetype itemCount, CheckBoxListViewController &controller, ItemBuilder itemBuilder,
                     std::function<QWidget *()> emptyBuilder, QWidget *parent = nullptr);

private:
    void render();

    qsizetype m_itemCount;
    CheckBoxListViewController &m_controller;
    ItemBuilder m_itemBuilder;
    std::function<QWidget *()> m_emptyBuilder;
    QWidget *m_rows;
};
