#pragma once

#include <QLabel>
#include <QStringList>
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
