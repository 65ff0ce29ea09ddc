#include "app/main_window.h"

#include "app/app_router.h"
#include "commons/widgets/radial_backdrop.h"

#include <QLabel>
#include <QStackedWidget>
#include <QVBoxLayout>

namespace {

const QString applicationTitle = QStringLiteral("tarnix-desktop");

// Stands in for the first page until the splash screen exists.
QWidget *createPlaceholderPage()
{
    auto *page = new RadialBackdrop;
    auto *title = new QLabel(QStringLiteral("Tarnix"), page);
    title->setProperty("textStyle", "screenTitle");
    title->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(page);
    layout->addWidget(title);
    return page;
}

} // namespace

MainWindow::MainWindow(AppRouter &router, QWidget *parent)
    : QMainWindow(parent)
    , m_router(router)
    , m_pages(new QStackedWidget(this))
{
    setWindowTitle(applicationTitle);
    setMinimumSize(960, 640);
    resize(1280, 800);
    setCentralWidget(m_pages);
    connect(&m_router, &AppRouter::stackChanged, this, &MainWindow::showTopRoute);
    showTopRoute();
}

void MainWindow::showTopRoute()
{
    while (m_pages->count() > 0) {
        QWidget *page = m_pages->widget(0);
        m_pages->removeWidget(page);
        page->deleteLater();
    }
    switch (m_router.top()) {
    case AppRouter::Route::SplashRoute:
        m_pages->addWidget(createPlaceholderPage());
        break;
    }
}
