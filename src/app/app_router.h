#pragma once

#include <QList>
#include <QObject>
#include <QString>

// The root navigation stack of the window, by route name. The window draws the
// top route; screens move through it with the operations below.
class AppRouter : public QObject {
    Q_OBJECT
public:
    enum class Route { SplashRoute };
    Q_ENUM(Route)

    explicit AppRouter(QObject *parent = nullptr);

    const QList<Route> &stack() const { return m_stack; }
    Route top() const { return m_stack.last(); }

    void push(Route route);
    void replace(Route route);
    void replaceAll(const QList<Route> &routes);
    bool canPop() const { return m_stack.size() > 1; }
    void pop();

signals:
    void stackChanged();

private:
    QList<Route> m_stack{Route::SplashRoute};
};
