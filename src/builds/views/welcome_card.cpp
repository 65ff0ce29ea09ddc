/*
 * Draws a clickable card by hand under a child image and two labels. Entering or leaving with the
 * mouse starts m_animation, which writes the imageHeight property; setImageHeight() stores the
 * value and repaints the ImageArea, which reads it back from the card. A resize wraps the title
 * again from the full text kept by the button.
 */
#include "builds/views/welcome_card.h"

#include "styles/colors.h"

#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QPropertyAnimation>
#include <QSvgRenderer>
#include <QTextLayout>
#include <QVBoxLayout>

namespace {

// The layout margins, the minimum width and the title's wrapping width all use this value and have
// to agree.
constexpr int cardPadding = 12;

// `text` wrapped into at most `maxLines` lines of `width`, the last one cut with an ellipsis.
QString wrappedAndElided(const QString &text, const QFont &font, int width, int maxLines)
{
    QTextLayout layout(text, font);
    QStringList lines;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(width);
        // With maxLines 2, the first line is added whole; at the second, lines.size() is 1, so
        // everything left is elided into that line and the loop ends. Passing the whole remainder
        // is what makes the ellipsis appear when more text follows.
        if (lines.size() == maxLines - 1) {
            lines.append(QFontMetrics(font).elidedText(text.mid(line.textStart()), Qt::ElideRight, width));
            break;
        }
        lines.append(text.mid(line.textStart(), line.textLength()).trimmed());
    }
    layout.endLayout();
    return lines.join(u'\n');
}

// Paints the card's image at the card's current image height, centred in room
// for the hovered height, so that growing moves nothing else.
class ImageArea : public QWidget {
public:
    ImageArea(WelcomeCard *card, QSvgRenderer *image)
        : QWidget(card)
        , m_card(card)
        , m_image(image)
    {
        setFixedHeight(WelcomeCard::hoveredImageHeight);
        // Lets the mouse through to the card, so a click on the image presses the button.
        setAttribute(Qt::WA_TransparentForMouseEvents);
    }

protected:
    void paintEvent(QPaintEvent *) override
    {
        const QSizeF natural = m_image->defaultSize();
        const double height = m_card->imageHeight();
        // Keeps the proportions: a 200 x 100 image at height 150 is 300 wide. An image with no
        // natural height is drawn square, which avoids dividing by zero.
        const double width = natural.height() > 0 ? height * natural.width() / natural.height() : height;
        QPainter painter(this);
        m_image->render(&painter, QRectF((this->width() - width) / 2, (this->height() - height) / 2, width, height));
    }

private:
    WelcomeCard *m_card;
    QSvgRenderer *m_image;
};

} // namespace

WelcomeCard::WelcomeCard(const QString &title, const QString &imagePath, const QString &startNow, QWidget *parent)
    : QAbstractButton(parent)
    , m_image(new QSvgRenderer(imagePath, this))
    , m_animation(new QPropertyAnimation(this, "imageHeight", this))
{
    // Keeps the full title; m_title only gets the wrapped and cut copy, so a wider card can show
    // more again.
    setText(title);
    setAccessibleName(title);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Narrower cards on a narrow window, so that all three stay in sight, yet
    // never narrower than the grown (square) image.
    setMinimumWidth(hoveredImageHeight + 2 * cardPadding);
    // The minimum above is 165 + 2 * 12 = 189, so the card is between 189 and 260 wide.
    setMaximumWidth(260);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
    m_animation->setDuration(100);
    m_imageArea = new ImageArea(this, m_image);

    m_title = new QLabel(this);
    m_title->setObjectName("welcomeCardTitleLabel");
    m_title->setProperty("textStyle", "displayMedium");
    m_title->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    // The label's text must not influence the card's width, since that width decides how the text
    // is wrapped.
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    auto *startLabel = new QLabel(startNow, this);
    startLabel->setProperty("textStyle", "textMessageClickable");
    startLabel->setAlignment(Qt::AlignHCenter);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(cardPadding, cardPadding, cardPadding, cardPadding);
    layout->setSpacing(12);
    layout->addWidget(m_imageArea);
    layout->addWidget(m_title);
    layout->addWidget(startLabel);
}

void WelcomeCard::resizeEvent(QResizeEvent *event)
{
    QAbstractButton::resizeEvent(event);
    m_title->ensurePolished(); // the text style sets the font the lines are measured with
    m_title->setText(wrappedAndElided(text(), m_title->font(), width() - 2 * cardPadding, 2));
}

void WelcomeCard::setImageHeight(int height)
{
    m_imageHeight = height;
    // A repaint is enough: the area's height is fixed, so the layout does not change.
    m_imageArea->update();
}

void WelcomeCard::animateImageTo(int height)
{
    m_animation->stop();
    // Starts from the present height, so leaving at 158 shrinks from 158 without a jump.
    m_animation->setStartValue(m_imageHeight);
    m_animation->setEndValue(height);
    m_animation->start();
}

void WelcomeCard::enterEvent(QEnterEvent *event)
{
    QAbstractButton::enterEvent(event);
    animateImageTo(hoveredImageHeight);
}

void WelcomeCard::leaveEvent(QEvent *event)
{
    QAbstractButton::leaveEvent(event);
    animateImageTo(restingImageHeight);
}

void WelcomeCard::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath card;
    // The inset of 1 keeps the 2 wide focus outline, centred on the path, inside the widget.
    card.addRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), 15, 15);
    painter.fillPath(card, isDown() ? QColor(255, 255, 255, 30) : QColor(255, 255, 255, 13));
    if (hasFocus()) {
        painter.setPen(QPen(Colors::accent, 2));
        painter.drawPath(card);
    }
}
