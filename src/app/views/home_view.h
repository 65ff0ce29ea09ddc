#pragma once

#include "app/app_router.h"

#include <QWidget>

#include <array>

class SharedHolders;
class NavigationRail;
class QStackedWidget;
class StackOutlet;

// The signed-in screen: the navigation rail, the active section (each with its
// own navigation stack, built when first shown and kept) and the bottom strip.
class HomeView : public QWidget {
    Q_OBJECT
public:
    explicit HomeView(SharedHolders &holders, QWidget *parent = nullptr);

protected:
    void showEvent(QShowEvent *event) override;

private:
    void showSection(AppRouter::Section section);
    StackOutlet *outlet(AppRouter::Section section);

    SharedHolders &m_holders;
    NavigationRail *m_rail;
    QStackedWidget *m_sections;
    std::array<StackOutlet *, AppRouter::sectionCount> m_outlets{};
};
