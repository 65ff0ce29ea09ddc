/*
 * Builds toast cards and keeps those on screen in a stack owned by the window. Each toast becomes
 * a styled card inside a transparent wrapper, which is placed, faded in, and faded out when its
 * time is over. Once it is gone the remaining ones are laid out again. The wrapper's margins are
 * wider than the visible card, so the placing arithmetic has to take them off.
 */
#include "commons/platform/qt_toast_presenter.h"

#include "commons/locator.h"
#include "commons/widgets/plain_label.h"
#include "l10n/l10n.h"
#include "styles/colors.h"

#include <QGraphicsDropShadowEffect>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPropertyAnimation>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int fadeMilliseconds = 250;
constexpr int topMargin = 35;
constexpr int sideMargin = 20;
constexpr int gap = 10;

QWidget *createCard(const Toast &toast, QWidget *window)
{
    auto *card = new QFrame(window);
    card->setAttribute(Qt::WA_TransparentForMouseEvents);
    card->setAttribute(Qt::WA_DeleteOnClose);
    // A window 400 wide allows 360; one 220 wide still allows 200.
    card->setMaximumWidth(std::max(200, window->width() - 2 * sideMargin));
    auto *layout = new QVBoxLayout(card);
    layout->setContentsMargins(15, 15, 15, 15);
    layout->setSpacing(4);

    const bool plain = toast.kind == Toast::Kind::plain;
    // An error card shows the generic title whatever title the toast carries.
    const QString title = toast.kind == Toast::Kind::error ? locator().get<L10n>().genericErrorTitle() : toast.title;
    const QColor background = toast.kind == Toast::Kind::error ? Colors::schemeError
                              : plain                          ? QColor(0, 0, 0, 222)
                                                               : Colors::white;
    const QString textColor = plain ? QStringLiteral("white") : QStringLiteral("#141414");
    card->setStyleSheet(
        QStringLiteral("QFrame { background: %1; border-radius: 10px; } QLabel { color: %2; background: transparent; }")
            .arg(Colors::css(background), textColor));
    // A plain toast gives one label with its message at size 14. The others give a title at 16 and
    // a message at 13, and an empty text gets no label.
    for (const auto &[text, size] : {std::pair{plain ? toast.message : title, plain ? 14 : 16},
                                     std::pair{plain ? QString() : toast.message, 13}}) {
        if (text.isEmpty())
            continue;
        QLabel *label = plainLabel(text, card);
        label->setWordWrap(true);
        label->setAlignment(Qt::AlignCenter);
        label->setStyleSheet(QStringLiteral("font-size: %1px; font-weight: %2;").arg(size).arg(plain ? 400 : 700));
        layout->addWidget(label);
    }
    auto *shadow = new QGraphicsDropShadowEffect(card);
    shadow->setBlurRadius(24);
    shadow->setOffset(0, 4);
    shadow->setColor(QColor(0, 0, 0, 120));
    card->setGraphicsEffect(shadow);
    card->adjustSize();
    return card;
}

// Fades the card's contents; a drop shadow and an opacity effect cannot share
// one widget, so the fade runs on a wrapper.
QWidget *fadingWrapper(QWidget *card, QWidget *window)
{
    auto *wrapper = new QWidget(window);
    wrapper->setAttribute(Qt::WA_TransparentForMouseEvents);
    auto *layout = new QVBoxLayout(wrapper);
    // Leaves room for the shadow around the card. layOut() relies on this 12, so both must change
    // together.
    layout->setContentsMargins(12, 12, 12, 12);
    // Moves the card out of the window and into the wrapper, which then owns it.
    card->setParent(wrapper);
    layout->addWidget(card);
    wrapper->adjustSize();
    auto *opacity = new QGraphicsOpacityEffect(wrapper);
    wrapper->setGraphicsEffect(opacity);
    return wrapper;
}

void fade(QWidget *wrapper, qreal from, qreal to, std::function<void()> done = {})
{
    auto *animation = new QPropertyAnimation(wrapper->graphicsEffect(), "opacity", wrapper);
    animation->setDuration(fadeMilliseconds);
    animation->setStartValue(from);
    animation->setEndValue(to);
    // With the wrapper as context, the callback is dropped if the wrapper is destroyed before the
    // fade ends.
    if (done)
        QObject::connect(animation, &QPropertyAnimation::finished, wrapper, done);
    animation->start(QAbstractAnimation::DeleteWhenStopped);
}

} // namespace

// The toasts on one window, top to bottom.
class ToastStack : public QObject {
public:
    explicit ToastStack(QWidget *window)
        : QObject(window)
        , m_window(window)
    {
    }

    void show(const Toast &toast)
    {
        QWidget *wrapper = fadingWrapper(createCard(toast, m_window), m_window);
        // Read back by layOut(), which keeps only the wrappers and not the toasts.
        wrapper->setProperty("plain", toast.kind == Toast::Kind::plain);
        wrapper->setAccessibleName(toast.title + u' ' + toast.message);
        m_shown.append(wrapper);
        // Placed before it is shown, so that it does not appear first in the window's corner.
        layOut();
        wrapper->show();
        wrapper->raise();
        fade(wrapper, 0, 1);
        // The duration includes the fade in; the fade out follows it, so a toast of 3000 ms is
        // removed after about 3250. The wrapper as context cancels the timer if it is destroyed
        // earlier.
        QTimer::singleShot(toast.duration, wrapper, [this, wrapper] {
            fade(wrapper, 1, 0, [this, wrapper] {
                // Taken off the list before the new layout, since deleteLater() leaves the wrapper
                // alive for now and it would still hold its place.
                m_shown.removeAll(wrapper);
                wrapper->deleteLater();
                layOut();
            });
        });
    }

private:
    void layOut()
    {
        // Drops wrappers destroyed by other means, which the loop below would otherwise
        // dereference.
        m_shown.removeAll(nullptr);
        // The wrapper starts at 23 so that the card inside it starts at 35.
        int top = topMargin - 12;
        for (const QPointer<QWidget> &toast : std::as_const(m_shown)) {
            const int x = (m_window->width() - toast->width()) / 2;
            // Centred in the window and skipped by the running top, so it takes no room in the
            // stack.
            if (toast->property("plain").toBool()) {
                toast->move(x, (m_window->height() - toast->height()) / 2);
                continue;
            }
            toast->move(x, top);
            // The 24 is the wrapper's top and bottom margins. A card 60 high has a wrapper of 84,
            // so the next wrapper goes to 23 + 84 - 24 + 10 = 93 and its card to 105, which is 10
            // below the first card's end at 95.
            top += toast->height() - 24 + gap;
        }
    }

    QWidget *m_window;
    QList<QPointer<QWidget>> m_shown;
};

QtToastPresenter::QtToastPresenter(QWidget *window)
    : m_stack(new ToastStack(window))
{
}

QtToastPresenter::~QtToastPresenter() = default;

void QtToastPresenter::show(const Toast &toast)
{
    if (m_stack)
        m_stack->show(toast);
}
