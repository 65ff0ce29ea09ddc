#pragma once

#include <QMainWindow>

class AppRouter;
class QStackedWidget;

// The application window: shows the page of the router's top route.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    explicit MainWindow(AppRouter &router, QWidget *parent = nullptr);

private:
    void showTopRoute();

    AppRouter &m_router;
    QStackedWidget *m_pages;
};
