#pragma once

#include <QUrl>
#include <QWidget>

#include <functional>

// The page frame of every home section: a header (optional back arrow, title,
// subtitle with an optional "Learn more" link, an action at the right), the
// body, and an optional footer filling the remaining height.
class BaseTabView : public QWidget {
    Q_OBJECT
public:
    struct Options {
        QString title;
        QString subtitle;
        QUrl learnMoreUrl;
        QWidget *body = nullptr;
        QWidget *action = nullptr;
        int bodyTopPadding = 0;
        bool pinnedHeader = false;
        QWidget *footer = nullptr;
        std::function<void()> onBack;
        bool showBackButton = false;
    };

    explicit BaseTabView(Options options, QWidget *parent = nullptr);
};
