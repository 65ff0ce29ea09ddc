#pragma once

#include "commons/widgets/form_label.h"

#include <QAccessible>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QWidget>

#include <algorithm>

// What a widget test asks of a shown screen.

// The texts of the labels of `root` that a user would see.
inline QStringList visibleTexts(QWidget *root)
{
    QStringList texts;
    for (QLabel *label : root->findChildren<QLabel *>()) {
        if (label->isVisibleTo(root))
            texts.append(label->text());
    }
    return texts;
}

// Whether a widget named `name` is shown inside `root`.
inline bool shows(QWidget *root, const char *name)
{
    const auto widgets = root->findChildren<QWidget *>(name);
    return std::any_of(widgets.begin(), widgets.end(), [root](QWidget *widget) { return widget->isVisibleTo(root); });
}

// Checks that every drop-down under `root` (there are `count`) is named, for
// screen readers, by the label above it and gives the text it shows as its value.
inline void verifyDropDownsNamedByTheirLabels(QWidget *root, qsizetype count)
{
    const auto boxes = root->findChildren<QComboBox *>();
    QCOMPARE(boxes.size(), count);
    for (QComboBox *box : boxes) {
        const auto labels = box->parentWidget()->findChildren<FormLabel *>();
        QVERIFY2(labels.size() == 1, qPrintable(box->objectName()));
        const QString shown = box->isEditable() ? box->lineEdit()->text() : box->currentText();
        QVERIFY2(!shown.isEmpty() && shown != labels.first()->text(), qPrintable(box->objectName()));
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(box);
        QCOMPARE(accessible->role(), QAccessible::ComboBox);
        QCOMPARE(accessible->text(QAccessible::Name), labels.first()->text());
        QCOMPARE(accessible->text(QAccessible::Value), shown);
    }
}
