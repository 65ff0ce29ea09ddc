#pragma once

#include <QMainWindow>

class AppRouter;
class SharedHolders;
class StackOutlet;

// The application window: shows the page of the router's top route.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(AppRouter &router, SharedHolders &holders, QWidget *parent = nullptr);

private:
    StackOutlet *m_pages;
};
