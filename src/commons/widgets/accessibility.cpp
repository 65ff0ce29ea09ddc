/*
 * Supplies Qt with accessibility interfaces chosen by class name. Registration fills one shared
 * table and installs a single factory, which Qt calls when it needs an interface for an object.
 * The factory looks the class up and calls the registered maker. A drop-down gets its own
 * interface class here, while a QR code view needs only Qt's widget interface with another role.
 */
#include "commons/widgets/accessibility.h"

#include "commons/widgets/qr_code_view.h"

#include <QAbstractItemView>
#include <QAccessibleWidget>
#include <QComboBox>
#include <QHash>
#include <QLineEdit>

namespace {

// A static inside the function exists from its first use, so registration does not depend on the
// order in which globals are set up.
QHash<QString, AccessibleInterfaceMaker> &makers()
{
    static QHash<QString, AccessibleInterfaceMaker> registered;
    return registered;
}

// Qt asks with the object's own class name first and then with those of its base classes, which is
// how derived classes are covered. Null leaves the object to Qt's other factories. The widget test
// lets makers cast to QWidget without checking.
QAccessibleInterface *clientInterface(const QString &className, QObject *object)
{
    const AccessibleInterfaceMaker make = makers().value(className);
    return make && object && object->isWidgetType() ? make(object) : nullptr;
}

// A drop-down as Qt presents it (its list and, when it can be typed in, its
// field as children; an action that opens the list), but named by its label.
class ComboBoxAccessible : public QAccessibleWidget {
public:
    explicit ComboBoxAccessible(QWidget *widget)
        : QAccessibleWidget(widget, QAccessible::ComboBox)
    {
    }

    QComboBox *comboBox() const { return static_cast<QComboBox *>(widget()); }

    QString text(QAccessible::Text kind) const override
    {
        if (kind == QAccessible::Value)
            return currentText();
        QString text = QAccessibleWidget::text(kind);
        // A box nobody named still says something.
        if (kind == QAccessible::Name && text.isEmpty())
            text = currentText();
        return text;
    }

    // Expanded and collapsed are kept opposite, following whether the list is visible right now.
    QAccessible::State state() const override
    {
        QAccessible::State state = QAccessibleWidget::state();
        state.expandable = true;
        state.expanded = comboBox()->view()->isVisible();
        state.collapsed = !state.expanded;
        state.editable = comboBox()->isEditable();
        return state;
    }

    int childCount() const override { return comboBox()->isEditable() ? 2 : 1; }

    // Index 0 is the list and index 1 the field, which exists only in an editable box.
    // childCount() and indexOfChild() must keep the same numbering.
    QAccessibleInterface *child(int index) const override
    {
        if (index == 0)
            return QAccessible::queryAccessibleInterface(comboBox()->view());
        if (index == 1 && comboBox()->isEditable())
            return QAccessible::queryAccessibleInterface(comboBox()->lineEdit());
        return nullptr;
    }

    int indexOfChild(const QAccessibleInterface *child) const override
    {
        if (child->object() == comboBox()->view())
            return 0;
        if (comboBox()->isEditable() && child->object() == comboBox()->lineEdit())
            return 1;
        return -1;
    }

    // Only the field can be hit inside the box, as the list opens in a popup of its own. The
    // screen point is mapped to the box and then to the field before the test. Null means that the
    // point belongs to no child.
    QAccessibleInterface *childAt(int x, int y) const override
    {
        QLineEdit *field = comboBox()->lineEdit();
        if (field && field->rect().contains(field->mapFrom(comboBox(), comboBox()->mapFromGlobal(QPoint(x, y)))))
            return child(1);
        return nullptr;
    }

    // The box passes the keyboard focus on to its field, which readers then follow.
    QAccessibleInterface *focusChild() const override { return comboBox()->isEditable() ? child(1) : nullptr; }

    QStringList actionNames() const override { return {showMenuAction(), pressAction()}; }

    // Both actions toggle the list, so pressing an open box closes it.
    void doAction(const QString &action) override
    {
        if (action != showMenuAction() && action != pressAction())
            return;
        if (comboBox()->view()->isVisible())
            comboBox()->hidePopup();
        else
            comboBox()->showPopup();
    }

    QStringList keyBindingsForAction(const QString &) const override { return {}; }

private:
    // In an editable box the text being typed counts, even when it matches no item.
    QString currentText() const
    {
        return comboBox()->isEditable() ? comboBox()->lineEdit()->text() : comboBox()->currentText();
    }
};

} // namespace

void addAccessibleInterface(const char *className, AccessibleInterfaceMaker make)
{
    // The static's initializer runs once, so later registrations add to the table without
    // installing the factory again.
    static const bool installed = [] {
        QAccessible::installFactory(&clientInterface);
        return true;
    }();
    Q_UNUSED(installed)
    makers().insert(QString::fromLatin1(className), make);
}

void installAccessibility()
{
    // The lambdas capture nothing, which lets them convert to the plain function pointer the table
    // stores. Qt keeps and later deletes the interfaces they create.
    addAccessibleInterface("QComboBox", [](QObject *object) -> QAccessibleInterface * {
        return new ComboBoxAccessible(static_cast<QWidget *>(object));
    });
    addAccessibleInterface(QrCodeView::staticMetaObject.className(), [](QObject *object) -> QAccessibleInterface * {
        // The role is all that changes; name and description still come from the widget's own
        // accessible properties.
        return new QAccessibleWidget(static_cast<QWidget *>(object), QAccessible::Graphic);
    });
}
