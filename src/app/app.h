#pragma once

#include "app/shared_holders.h"

#include <memory>

class AppRouter;
class MainWindow;
class QWidget;

// The application root: the shared state holders and the router-driven window.
class App {
public:
    App();
    ~App();

    SharedHolders &holders() { return m_holders; }
    // Toasts, dialogs and pickers appear over this window.
    QWidget *window() const;
    void show();

private:
    AppRouter &m_router;
    SharedHolders m_holders;
    std::unique_ptr<MainWindow> m_window;
};
