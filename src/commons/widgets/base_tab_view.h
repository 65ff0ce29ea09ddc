#pragma once

#include "commons/navigation.h"

#include <QUrl>
#include <QWidget>

#include <functional>
#include <optional>

class QToolButton;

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
        // The home section the page belongs to: the back arrow follows its stack.
        std::optional<Navigation::Section> section;
    };

    explicit BaseTabView(Options options, QWidget *parent = nullptr);

protected:
    // The page may have been built while another section was active, or its
    // stack may have changed since, so the back arrow is decided on each showing.
    void showEvent(QShowEvent *event) override;

private:
    QToolButton *m_back = nullptr;
    std::optional<Navigation::Section> m_section;
};
