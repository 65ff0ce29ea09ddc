#include "app/main_window.h"

#include "app/app_router.h"
#include "app/pages.h"
#include "app/views/stack_outlet.h"
#include "app/window_geometry.h"

namespace {
const QString applicationTitle = QStringLiteral("tarnix-desktop");
}

MainWindow::MainWindow(AppRouter &router, SharedHolders &holders, QWidget *parent)
    : QMainWindow(parent)
    , m_pages(new StackOutlet([&holders](const AppRouter::Entry &entry) { return createPage(entry, holders); }, this))
{
    setWindowTitle(applicationTitle);
    WindowGeometry::restore(*this);
    setCentralWidget(m_pages);
    connect(&router, &AppRouter::stackChanged, this, [this, &router] { m_pages->sync(router.stack()); });
    m_pages->sync(router.stack());
}

// Saved when the window is destroyed rather than on a close event, which a page may
// refuse; the program ends by destroying the window whichever way it is left.
MainWindow::~MainWindow()
{
    WindowGeometry::save(*this);
}
