/*
 * Shows a header over a clipping widget and opens or closes the card by animating that widget's
 * maximum height. toggle() flips the shared open flag, builds the content if there is none and
 * starts the animation through the revealedHeight property. When the animation ends, its handler
 * reads the flag to decide whether to delete the content or to lift the height limit.
 */
#include "commons/widgets/expansion_tile_card.h"

#include "styles/colors.h"
#include "styles/icons.h"

#include <QPropertyAnimation>
#include <QToolButton>
#include <QTransform>
#include <QVBoxLayout>

namespace {
constexpr int animationMilliseconds = 200;

QIcon chevron(bool expanded)
{
    // A quarter turn clockwise when open.
    const QIcon icon = tintedIcon("chevron-right", Colors::white, 24);
    QTransform turn;
    turn.rotate(expanded ? 90 : 0);
    return QIcon(icon.pixmap(24).transformed(turn, Qt::SmoothTransformation));
}
} // namespace

// `expanded` must not be null, as it is dereferenced here. If it is already true, the content is
// built at once and shown without an animation.
ExpansionTileCard::ExpansionTileCard(const QString &title, std::function<QWidget *()> content,
                                     std::shared_ptr<bool> expanded, QWidget *parent)
    : QFrame(parent)
    , m_contentFactory(std::move(content))
    , m_expanded(std::move(expanded))
    , m_header(new QToolButton(this))
    , m_clip(new QWidget(this))
    , m_clipLayout(new QVBoxLayout(m_clip))
    , m_animation(new QPropertyAnimation(this, "revealedHeight", this))
{
    setObjectName("expansionTileCard");
    setStyleSheet(
        QStringLiteral("#expansionTileCard { background: %1; border-radius: 10px; }").arg(Colors::css(Colors::panel)));
    m_header->setObjectName("expansionHeaderButton");
    m_header->setText(title);
    m_header->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // Right-to-left layout puts the chevron to the right of the title.
    m_header->setLayoutDirection(Qt::RightToLeft);
    m_header->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_header->setCursor(Qt::PointingHandCursor);
    m_header->setStyleSheet("QToolButton { font-size: 16px; font-weight: 600; padding: 12px; text-align: left; }");
    m_clipLayout->setContentsMargins(12, 0, 12, 12);
    m_animation->setDuration(animationMilliseconds);
    m_animation->setEasingCurve(QEasingCurve::InCubic);
    // stop() in mid-run does not emit finished, so a card reopened while closing keeps its
    // content.
    connect(m_animation, &QPropertyAnimation::finished, this, [this] {
        if (!*m_expanded) {
            delete m_content; // absent while collapsed
            m_content = nullptr;
        } else {
            // Without a limit the content may grow later beyond the height measured by toggle().
            m_clip->setMaximumHeight(QWIDGETSIZE_MAX);
        }
    });
    connect(m_header, &QToolButton::clicked, this, &ExpansionTileCard::toggle);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_header);
    layout->addWidget(m_clip);
    m_header->setIcon(chevron(*m_expanded));
    if (*m_expanded)
        buildContent();
    else
        m_clip->setMaximumHeight(0);
}

// Called while m_content is null; the layout makes the new widget a child of m_clip.
void ExpansionTileCard::buildContent()
{
    m_content = m_contentFactory();
    m_clipLayout->addWidget(m_content);
}

int ExpansionTileCard::revealedHeight() const
{
    return m_clip->maximumHeight();
}

void ExpansionTileCard::setRevealedHeight(int height)
{
    m_clip->setMaximumHeight(height);
}

void ExpansionTileCard::toggle()
{
    *m_expanded = !*m_expanded;
    m_header->setIcon(chevron(*m_expanded));
    if (*m_expanded && !m_content)
        buildContent();
    const int full = m_clip->sizeHint().height();
    m_animation->stop();
    // Closing starts from the height on screen, since the maximum may be QWIDGETSIZE_MAX: with a
    // full height of 180 and 60 showing, it runs from 60 to 0. Opening starts from 0.
    m_animation->setStartValue(*m_expanded ? 0 : std::min(full, m_clip->height()));
    m_animation->setEndValue(*m_expanded ? full : 0);
    m_animation->start();
}

void ExpansionTileCard::expand()
{
    // Both tests are needed: a closing card still has content with the flag off, and a flag set
    // from outside has no content yet. Either way the flag is made false so that toggle() turns it
    // on.
    if (*m_expanded && m_content)
        return;
    *m_expanded = false;
    toggle();
}
