#pragma once

#include <QMainWindow>

class AppRouter;
class SharedHolders;
class StackOutlet;

// The application window: shows the page of the router's top route, and opens
// where and as large as it was left.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    MainWindow(AppRouter &router, SharedHolders &holders, QWidget *parent = nullptr);
    ~MainWindow() override;

private:
    StackOutlet *m_pages;
};
