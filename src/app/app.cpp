#include "app/app.h"

#include "app/app_router.h"
#include "app/locator.h"
#include "app/main_window.h"

App::App()
    : m_router(locator().get<AppRouter>())
{
}

App::~App() = default;

void App::show()
{
    m_window = std::make_unique<MainWindow>(m_router);
    m_window->show();
}
