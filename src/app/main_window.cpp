#include "app/main_window.h"

#include "app/app_router.h"
#include "app/pages.h"
#include "app/views/stack_outlet.h"

namespace {
const QString applicationTitle = QStringLiteral("tarnix-desktop");
}

MainWindow::MainWindow(AppRouter &router, SharedHolders &holders, QWidget *parent)
    : QMainWindow(parent)
    , m_pages(new StackOutlet([&holders](const AppRouter::Entry &entry) { return createPage(entry, holders); }, this))
{
    setWindowTitle(applicationTitle);
    setMinimumSize(960, 640);
    resize(1280, 800);
    setCentralWidget(m_pages);
    connect(&router, &AppRouter::stackChanged, this, [this, &router] { m_pages->sync(router.stack()); });
    m_pages->sync(router.stack());
}
