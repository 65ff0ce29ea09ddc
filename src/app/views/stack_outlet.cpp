/*
 * Matches the page widgets to a navigation stack, using entry ids to recognise pages that already
 * exist. Only the top entry gets a new page; a covered entry without one waits until it comes to
 * the top.
 */
#include "app/views/stack_outlet.h"

namespace {

bool discardedWhenCovered(AppRouter::Route route)
{
    using Route = AppRouter::Route;
    return route == Route::LoginRoute || route == Route::RegisterRoute || route == Route::OnboardingFormRoute;
}

} // namespace

StackOutlet::StackOutlet(PageFactory factory, QWidget *parent)
    : QStackedWidget(parent)
    , m_factory(std::move(factory))
{
}

// Moves the surviving pages from m_pages to kept, so whatever remains in m_pages is released. A
// covered login page is skipped and thus released; going back to it builds a new one. The stack
// must have at least one entry, because its last one is shown.
void StackOutlet::sync(const QList<AppRouter::Entry> &stack)
{
    QHash<quint64, QWidget *> kept;
    for (qsizetype index = 0; index < stack.size(); ++index) {
        const AppRouter::Entry &entry = stack.at(index);
        const bool top = index == stack.size() - 1;
        if (!top && discardedWhenCovered(entry.route))
            continue;
        QWidget *page = m_pages.take(entry.id);
        if (!page && top) {
            page = m_factory(entry);
            addWidget(page);
        }
        if (page)
            kept.insert(entry.id, page);
    }
    // Pages are released later, so that a screen can finish the handler that left it.
    for (QWidget *gone : std::as_const(m_pages)) {
        removeWidget(gone);
        gone->deleteLater();
    }
    m_pages = kept;
    if (QWidget *top = m_pages.value(stack.last().id))
        setCurrentWidget(top);
}
