/*
 * Supplies the pieces of list pages: a footer that switches between three views, a sentence with
 * links, the page body and small table widgets. The footer builds its views once and follow()
 * changes just their visibility, so a page calls it again whenever the state of its list changes.
 * Widgets handed to these parts are placed in their layouts and thereby become their children.
 */
#include "commons/widgets/list_parts.h"

#include "commons/widgets/buttons.h"
#include "commons/widgets/spinner.h"
#include "styles/colors.h"
#include "styles/icons.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// An icon before a line of text, centred.
QWidget *iconLine(QWidget *icon, const QString &text, const QColor &color, QWidget *parent)
{
    // The icon may come without a parent; adding it to the layout makes it a child of the line.
    auto *line = new QWidget(parent);
    auto *layout = new QHBoxLayout(line);
    layout->setContentsMargins(0, 20, 0, 20);
    layout->setSpacing(12);
    auto *label = new QLabel(text, line);
    label->setStyleSheet(QStringLiteral("font-size: 16px; color: %1;").arg(Colors::css(color)));
    layout->addStretch(1);
    layout->addWidget(icon);
    layout->addWidget(label);
    layout->addStretch(1);
    return line;
}

} // namespace

// `emptyView` must not be null, as follow() uses it at once. The footer takes it over through the
// layout.
ListStateFooter::ListStateFooter(const QString &errorText, QWidget *emptyView, QWidget *parent)
    : QWidget(parent)
    , m_empty(emptyView)
{
    m_loading = iconLine(new Spinner(24, 2), tr("Awaiting result..."), Colors::text, this);
    m_loading->setObjectName("listLoading");
    auto *errorIcon = new QLabel;
    errorIcon->setPixmap(tintedIcon("error", Colors::formError, 24).pixmap(24, 24));
    m_error = iconLine(errorIcon, errorText, Colors::formError, this);
    m_error->setObjectName("listError");

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 16, 0, 0);
    layout->addWidget(m_loading);
    layout->addWidget(m_error);
    layout->addWidget(m_empty);
    // Keeps the visible view at the top when the footer is given more height than it needs.
    layout->addStretch(1);
    // Hides all three views until the page reports a state.
    follow(false, false, false);
}

void ListStateFooter::follow(bool loading, bool listAbsent, bool listEmpty)
{
    // The conditions exclude each other, so at most one view shows. Loading with an absent list
    // gives the spinner alone; absent and empty together, once loading is over, give the error
    // line; with all three false the footer shows none of them.
    m_loading->setVisible(loading);
    m_error->setVisible(!loading && listAbsent);
    m_empty->setVisible(!loading && !listAbsent && listEmpty);
}

QWidget *emptyListSentence(const QList<SentencePart> &parts, QWidget *parent)
{
    auto *sentence = new QWidget(parent);
    auto *layout = new QHBoxLayout(sentence);
    layout->setContentsMargins(0, 24, 0, 24);
    // Parts stand directly next to each other, so the texts must carry the spaces around a link,
    // as in "Add " before it.
    layout->setSpacing(0);
    layout->addStretch(1);
    for (const SentencePart &part : parts) {
        if (const auto *text = std::get_if<QString>(&part)) {
            auto *label = new QLabel(*text, sentence);
            label->setStyleSheet("font-size: 30px; font-weight: 300;");
            layout->addWidget(label);
        } else {
            // The variant has two alternatives, so a part that is not a string holds a link. The
            // pointer must not be null.
            LinkButton *link = std::get<LinkButton *>(part);
            link->setProperty("textStyle", "textEmptyListMessageClickable");
            layout->addWidget(link);
        }
    }
    layout->addStretch(1);
    return sentence;
}

// The body has no parent, so the caller must place it in a layout or own it. The alignment keeps
// the action at its own width instead of stretching it; an empty `content` leaves the action
// alone.
QWidget *listPageBody(QWidget *action, const QList<QWidget *> &content)
{
    auto *body = new QWidget;
    auto *layout = new QVBoxLayout(body);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    layout->addWidget(action, 0, Qt::AlignRight);
    for (QWidget *widget : content)
        layout->addWidget(widget);
    return body;
}

QLabel *tableText(const QString &text)
{
    auto *label = new QLabel(text);
    // By default a label guesses the format, and a record named "<b>x</b>" would show as a bold x
    // instead of as written.
    label->setTextFormat(Qt::PlainText);
    return label;
}

QToolButton *deleteIconButton()
{
    auto *button = new QToolButton;
    button->setObjectName("deleteButton");
    button->setIcon(tintedIcon("delete", Colors::icon, 24));
    button->setIconSize({24, 24});
    button->setToolTip(QObject::tr("Delete"));
    // The button has no text, so the tooltip also serves as its name for screen readers.
    button->setAccessibleName(button->toolTip());
    button->setCursor(Qt::PointingHandCursor);
    return button;
}
