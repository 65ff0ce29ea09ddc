/*
 * Lays out the signed-in screen and keeps it in step with the router, which holds the active
 * section and each section's stack. A choice in the rail goes to the router, and its signals come
 * back to switch sections or update an outlet. Outlets are built on first use, and the router's
 * current state is read directly at construction.
 */
#include "app/views/home_view.h"

#include "commons/locator.h"
#include "app/pages.h"
#include "app/shared_holders.h"
#include "app/views/navigation_rail.h"
#include "app/views/stack_outlet.h"
#include "commons/detached.h"
#include "commons/widgets/custom_bottom_app_bar.h"
#include "commons/widgets/radial_backdrop.h"
#include "user/user_provider.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>
#include <QPropertyAnimation>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {
constexpr int fadeMilliseconds = 300;
}

HomeView::HomeView(SharedHolders &holders, QWidget *parent)
    : QWidget(parent)
    , m_holders(holders)
    , m_rail(new NavigationRail(this))
    , m_sections(new QStackedWidget(this))
{
    auto *backdrop = new RadialBackdrop(this);
    auto *row = new QHBoxLayout(backdrop);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    row->addWidget(m_rail);
    row->addWidget(m_sections, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(backdrop, 1);
    layout->addWidget(new CustomBottomAppBar(this));

    AppRouter &router = locator().get<AppRouter>();
    connect(m_rail, &NavigationRail::sectionChosen, &router, &AppRouter::setActiveSection);
    connect(m_rail, &NavigationRail::logoutRequested, this,
            [this] { startDetached(m_holders.get<UserProvider>().logout(), this); });
    connect(&router, &AppRouter::activeSectionChanged, this, &HomeView::showSection);
    // A section without an outlet needs no update here, since outlet() reads the whole stack when
    // it builds one.
    connect(&router, &AppRouter::sectionStackChanged, this, [this, &router](AppRouter::Section section) {
        if (m_outlets[size_t(section)])
            m_outlets[size_t(section)]->sync(router.sectionStack(section));
    });
    showSection(router.activeSection());
}

// Moves the keyboard to the active section's item whenever the screen is shown.
void HomeView::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    m_rail->focusActiveItem();
}

StackOutlet *HomeView::outlet(AppRouter::Section section)
{
    // A reference to the array slot, so that the assignment below also stores the new outlet for
    // later calls.
    StackOutlet *&outlet = m_outlets[size_t(section)];
    if (!outlet) {
        outlet =
            new StackOutlet([this](const AppRouter::Entry &entry) { return createPage(entry, m_holders); }, m_sections);
        m_sections->addWidget(outlet);
        outlet->sync(locator().get<AppRouter>().sectionStack(section));
    }
    return outlet;
}

void HomeView::showSection(AppRouter::Section section)
{
    m_rail->setActiveSection(section);
    StackOutlet *shown = outlet(section);
    // QStackedWidget makes the first widget added to it current by itself, so the first section
    // appears without a fade. Choosing the section already on view also ends here.
    if (m_sections->currentWidget() == shown)
        return;
    m_sections->setCurrentWidget(shown);
    auto *effect = new QGraphicsOpacityEffect(shown);
    shown->setGraphicsEffect(effect);
    auto *fade = new QPropertyAnimation(effect, "opacity", shown);
    fade->setDuration(fadeMilliseconds);
    fade->setStartValue(0.0);
    fade->setEndValue(1.0);
    fade->setEasingCurve(QEasingCurve::InOutQuad);
    // Removing the effect deletes it, so the section is painted directly again once it is fully
    // opaque.
    connect(fade, &QPropertyAnimation::finished, shown, [shown] { shown->setGraphicsEffect(nullptr); });
    fade->start(QAbstractAnimation::DeleteWhenStopped);
}
