#pragma once

#include "app/app_router.h"

#include <QHash>
#include <QStackedWidget>

#include <functional>

// Shows the top page of one navigation stack. Pages stay alive while covered,
// except those the route table discards once covered.
class StackOutlet : public QStackedWidget {
    Q_OBJECT
public:
    using PageFactory = std::function<QWidget *(const AppRouter::Entry &)>;

    explicit StackOutlet(PageFactory factory, QWidget *parent = nullptr);

    void sync(const QList<AppRouter::Entry> &stack);

private:
    PageFactory m_factory;
    QHash<quint64, QWidget *> m_pages;
};
