/*
 * Lays out the frame for form screens and supplies the small parts that go into it. The
 * constructor stacks a backdrop over a bottom bar and puts a scroll area with a width-limited
 * column on the backdrop; addHeader() and the callers append to that column. The free functions
 * build labels, buttons and error lines without a parent, so the layout they are added to takes
 * ownership.
 */
#include "commons/widgets/form_frame.h"

#include "commons/settings.h"
#include "commons/platform/url_launcher.h"
#include "commons/widgets/buttons.h"
#include "commons/widgets/custom_bottom_app_bar.h"
#include "commons/widgets/form_label.h"
#include "commons/widgets/plain_label.h"
#include "commons/widgets/radial_backdrop.h"
#include "styles/colors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int columnWidth = 500;

// A mark set off by a space ("better !") stays on its word's line when the text wraps.
QString keptWithItsWord(QString text)
{
    // The bound leaves room for the next character, so an empty text or a trailing space is passed
    // over. In "better !" the space at index 6 precedes the mark at 7 and becomes a no-break
    // space.
    for (qsizetype at = 0; at + 1 < text.size(); ++at) {
        if (text.at(at) == u' ' && QStringView(u"!?:;").contains(text.at(at + 1)))
            text[at] = QChar(0x00a0);
    }
    return text;
}

} // namespace

FormFrame::FormFrame(bool withHelpButton, QWidget *parent)
    : QWidget(parent)
{
    auto *backdrop = new RadialBackdrop(this);
    auto *outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    // The backdrop takes all spare height; the bottom bar has no stretch.
    outer->addWidget(backdrop, 1);
    outer->addWidget(new CustomBottomAppBar(this));

    auto *topBar = new QHBoxLayout;
    topBar->setContentsMargins(16, 12, 16, 0);
    topBar->addStretch(1);
    if (withHelpButton) {
        QToolButton *help = iconButton("help", Colors::icon, 30, tr("What is Tarnix?"), backdrop);
        help->setObjectName("whatIsTarnixButton");
        // The address is read from the settings at the click, not when the frame is built.
        connect(help, &QToolButton::clicked, this, [] { launchUrl(QUrl(settings().websiteUrl)); });
        topBar->addWidget(help);
    }

    // Created without a parent because setWidget() below takes ownership.
    auto *content = new QWidget;
    content->setAttribute(Qt::WA_TranslucentBackground);
    auto *contentLayout = new QHBoxLayout(content);
    auto *columnWidget = new QWidget(content);
    columnWidget->setMaximumWidth(columnWidth);
    columnWidget->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    m_column = new QVBoxLayout(columnWidget);
    m_column->setContentsMargins(0, 24, 0, 24);
    m_column->setSpacing(8);
    contentLayout->addStretch(1);
    // The column gets nearly all the width until it reaches its maximum, then the sides share the
    // rest. Margins and spacing aside, 408 pixels split into 4, 400 and 4, while 1020 give 260,
    // 500 and 260.
    contentLayout->addWidget(columnWidget, 100);
    contentLayout->addStretch(1);

    auto *scroll = new QScrollArea(backdrop);
    scroll->setWidget(content);
    // The content follows the viewport's width, which lets the column narrow and stay centred.
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setFocusPolicy(Qt::NoFocus); // no Tab stop of its own; it follows the focused control
    // The viewport and the content would otherwise cover the backdrop with their own background.
    scroll->setStyleSheet("QScrollArea, QScrollArea > QWidget > QWidget { background: transparent; }");

    auto *inner = new QVBoxLayout(backdrop);
    inner->setContentsMargins(0, 0, 0, 0);
    inner->addLayout(topBar);
    inner->addWidget(scroll, 1);
}

// `screen` must not have a layout yet, since a widget accepts just one.
FormFrame *FormFrame::fill(QWidget *screen, bool withHelpButton)
{
    auto *frame = new FormFrame(withHelpButton, screen);
    auto *layout = new QVBoxLayout(screen);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(frame);
    return frame;
}

// Everything is appended, so call this before adding other items to the column. The stretch above
// the title moves the header down when there is height to spare.
void FormFrame::addHeader(const QString &title, const QString &subtitle)
{
    auto *titleLabel = new QLabel(title);
    titleLabel->setProperty("textStyle", "screenTitle");
    titleLabel->setAccessibleName(title);
    auto *subtitleLabel = new QLabel(keptWithItsWord(subtitle));
    // Screen readers get the subtitle as written, without the no-break spaces.
    subtitleLabel->setAccessibleName(subtitle);
    subtitleLabel->setProperty("textStyle", "textLoginSubTitle");
    subtitleLabel->setWordWrap(true);
    m_column->addStretch(1);
    m_column->addWidget(titleLabel);
    m_column->addWidget(subtitleLabel);
    m_column->addSpacing(24);
}

// The row has no spacing, so `text` must bring its own space before the link. The stretches at
// both ends centre the pair, and the row takes ownership of `link`.
QWidget *textWithLink(const QString &text, QWidget *link, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto *label = new QLabel(text, row);
    label->setStyleSheet("font-size: 14px; font-weight: 300;");
    layout->addStretch(1);
    layout->addWidget(label);
    layout->addWidget(link);
    layout->addStretch(1);
    return row;
}

void setTabOrderChain(const QList<QWidget *> &widgets)
{
    // Links neighbours from front to back: A, B, C gives A to B, then B to C. An empty list or a
    // single widget changes nothing.
    for (qsizetype index = 1; index < widgets.size(); ++index)
        QWidget::setTabOrder(widgets.at(index - 1), widgets.at(index));
}

// `input` must not be null, because FormLabel sets its accessible name at once.
QLabel *formLabel(const QString &text, QWidget *input)
{
    auto *label = new FormLabel(text, input);
    label->setProperty("textStyle", "formLabel");
    return label;
}

QLabel *formErrorLine()
{
    QLabel *line = plainLabel();
    line->setObjectName("nonFieldErrorsLabel");
    line->setProperty("textStyle", "inputError");
    line->setWordWrap(true);
    // Takes no room until showFormError() is given a text.
    line->hide();
    return line;
}

// Presence decides, not length: none clears and hides the line, while an empty string leaves an
// empty line visible.
void showFormError(QLabel *line, const std::optional<QString> &text)
{
    line->setText(text.value_or(QString()));
    line->setVisible(text.has_value());
}

QPushButton *submitButton(const QString &text, const char *objectName)
{
    auto *button = new QPushButton(text);
    button->setObjectName(objectName);
    button->setMinimumHeight(44);
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
