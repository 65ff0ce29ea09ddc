/*
 * Sets up the plain push, icon and link buttons once, at construction, and gives the loading
 * button its running state. A click on the loading button goes to press(), which turns busy on,
 * starts the stored coroutine and turns busy off when that task completes.
 */
#include "commons/widgets/buttons.h"

#include "commons/detached.h"
#include "commons/widgets/spinner.h"
#include "styles/colors.h"
#include "styles/icons.h"

#include <QHBoxLayout>
#include <QPointer>

CustomElevatedButton::CustomElevatedButton(const QString &text, const QString &iconName, QWidget *parent)
    : QPushButton(text, parent)
{
    if (!iconName.isEmpty()) {
        setIcon(tintedIcon(iconName, Colors::white, 20));
        setIconSize({20, 20});
    }
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(44);
}

QToolButton *iconButton(const QString &iconName, const QColor &color, int size, const QString &tooltip, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setIcon(tintedIcon(iconName, color, size));
    button->setIconSize({size, size});
    button->setToolTip(tooltip);
    button->setAccessibleName(tooltip);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

LinkButton::LinkButton(const QString &text, const char *textStyle, QWidget *parent)
    : QPushButton(text, parent)
{
    setFlat(true);
    setProperty("link", true);
    setProperty("textStyle", textStyle);
    setCursor(Qt::PointingHandCursor);
    setSizePolicy(QSizePolicy::Maximum, QSizePolicy::Fixed);
}

LoadingElevatedButton::LoadingElevatedButton(const QString &text, QWidget *parent)
    : QPushButton(text, parent)
    , m_text(text)
    , m_spinner(new Spinner(24, 2, this))
{
    setCursor(Qt::PointingHandCursor);
    setMinimumHeight(44);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_spinner, 0, Qt::AlignCenter);
    m_spinner->hide();
    connect(this, &QPushButton::clicked, this, &LoadingElevatedButton::press);
}

void LoadingElevatedButton::setBusy(bool busy)
{
    m_busy = busy;
    // m_text is what brings the label back, so a text set from outside lasts only until the next
    // run begins.
    setText(busy ? QString() : m_text);
    m_spinner->setVisible(busy);
}

void LoadingElevatedButton::press()
{
    // Busy is set before the action starts, so a second click during the run ends here; without an
    // action the spinner never appears.
    if (m_busy || !m_action)
        return;
    setBusy(true);
    // With this button as the context, the callback is dropped if the button is destroyed first.
    QCoro::connect(runKeepingAlive(m_action), this, [this] { setBusy(false); });
}
