#pragma once

#include <QFrame>

#include <functional>
#include <memory>

class QPropertyAnimation;
class QToolButton;
class QVBoxLayout;

// A card with a header that shows or hides its content with a 200 ms animation.
// The content is built when the card opens and released once it has closed;
// the open flag lives in `expanded`, which the page keeps while it is alive.
class ExpansionTileCard : public QFrame {
    Q_OBJECT
    Q_PROPERTY(int revealedHeight READ revealedHeight WRITE setRevealedHeight)
public:
    ExpansionTileCard(const QString &title, std::function<QWidget *()> content, std::shared_ptr<bool> expanded,
                      QWidget *parent = nullptr);

    bool isExpanded() const { return *m_expanded; }
    QWidget *content() const { return m_content; }
    void toggle();
    // Opens the card unless it is open already; its owner may have set the open flag
    // before the content was built.
    void expand();

private:
    int revealedHeight() const;
    void setRevealedHeight(int height);
    void buildContent();

    std::function<QWidget *()> m_contentFactory;
    std::shared_ptr<bool> m_expanded;
    QToolButton *m_header;
    QWidget *m_content = nullptr;
    QWidget *m_clip;
    QVBoxLayout *m_clipLayout;
    QPropertyAnimation *m_animation;
};

// `builder(child)` when `condition` holds, `child` otherwise.
inline QWidget *conditionalBuilder(bool condition, const std::function<QWidget *(QWidget *)> &builder, QWidget *child)
{
    return condition ? builder(child) : child;
}
