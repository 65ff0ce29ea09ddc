#pragma once

#include "app/app_router.h"
#include "commons/widgets/controlled_button.h"

#include <QFrame>
#include <QToolButton>

// The column at the left of home: one item per section, the community links
// and the logout item.
class NavigationRail : public QFrame {
    Q_OBJECT
public:
    explicit NavigationRail(QWidget *parent = nullptr);

    // Highlights the item of `section`, and only it.
    void setActiveSection(AppRouter::Section section);
    // Gives the keyboard focus to the selected item.
    void focusActiveItem();

signals:
    void sectionChosen(AppRouter::Section section);
    void logoutRequested();

private:
    void fitWidthToLabels();

    QList<ControlledButton<QToolButton> *> m_items;
    AppRouter::Section m_activeSection = AppRouter::Section::builds;
};
