/*
 * Puts a tool bar, a search bar and the log view in one column and passes signals between them,
 * the line store and the search. New lines reach the screen through the view, whose refreshed
 * signal makes the console update the match count and the error button. Typing sets the search's
 * needle, and the search's change comes back as a highlight and a scroll in the view. The search
 * and the view must exist before the bars are built, because the bars read them and connect to
 * them.
 */
#include "builds/views/log_console.h"

#include "builds/log/log_line_store.h"
#include "builds/log/log_search.h"
#include "builds/views/log_view.h"
#include "commons/detached.h"
#include "commons/locator.h"
#include "commons/platform/pickers.h"
#include "commons/platform/toast_presenter.h"
#include "commons/widgets/buttons.h"
#include "commons/widgets/plain_label.h"
#include "styles/colors.h"
#include "styles/icons.h"

#include <QDir>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QShortcut>
#include <QVBoxLayout>

namespace {

constexpr int consoleHeight = 400;
constexpr int iconSize = 18;

QToolButton *textButton(const QString &text, const char *objectName, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setText(text);
    button->setAccessibleName(text);
    button->setObjectName(QLatin1String(objectName));
    button->setCursor(Qt::PointingHandCursor);
    return button;
}

// Zero and one have texts of their own; a larger count fills the placeholder, so 3 gives "3
// matching lines".
QString matchText(qsizetype count)
{
    if (count == 0) {
        return LogConsole::tr("No matching line");
    }
    return count == 1 ? LogConsole::tr("1 matching line") : LogConsole::tr("%1 matching lines").arg(count);
}

QString suggestedLogPath()
{
    return QDir::home().filePath(QStringLiteral("build.log"));
}

} // namespace

LogConsole::LogConsole(LogLineStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
    , m_search(new LogSearch(store, this))
    , m_view(new LogView(store, this))
{
    // The height is fixed, so opening the search bar takes its room from the view, which then
    // works out its scroll ranges again.
    setFixedHeight(consoleHeight);
    m_view->setObjectName(QStringLiteral("logView"));
    m_view->setAccessibleName(tr("Build log"));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    // This creates the follow button and the error button, and the next line the match label. The
    // connections and showFrame below use them, so both bars come first.
    layout->addWidget(createToolBar());
    layout->addWidget(m_searchBar = createSearchBar());
    layout->addWidget(m_view, 1);
    m_searchBar->hide();

    // The button and the view drive each other: a toggle calls setFollowing, and a change in the
    // view checks the button. It ends there because both signal only a real change.
    connect(m_view, &LogView::followingChanged, m_followButton, &QToolButton::setChecked);
    connect(m_view, &LogView::refreshed, this, &LogConsole::showFrame);
    connect(m_search, &LogSearch::changed, this, &LogConsole::showSearchState);
    auto *find = new QShortcut(QKeySequence::Find, this, this, &LogConsole::openSearch);
    // The shortcut works only while the focus is inside the console, leaving the key free
    // elsewhere in the window.
    find->setContext(Qt::WidgetWithChildrenShortcut);
    // The store may hold lines, and an error among them, before the console is made.
    showFrame();
}

QWidget *LogConsole::createToolBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);

    m_followButton = textButton(tr("Follow"), "followButton", bar);
    m_followButton->setCheckable(true);
    // Set before the toggled signal is connected, so taking over the view's state does not call
    // back into the view.
    m_followButton->setChecked(m_view->isFollowing());
    m_followButton->setToolTip(tr("Keep showing the end of the log as it grows"));
    m_followButton->setStyleSheet(
        QStringLiteral("QToolButton:checked { color: %1; }").arg(Colors::css(Colors::accent)));
    connect(m_followButton, &QToolButton::toggled, m_view, &LogView::setFollowing);

    auto *searchButton = textButton(tr("Search"), "searchButton", bar);
    searchButton->setToolTip(tr("Search the log (%1)").arg(QKeySequence(QKeySequence::Find).toString()));
    connect(searchButton, &QToolButton::clicked, this, &LogConsole::openSearch);

    m_errorButton = textButton(tr("Jump to first error"), "firstErrorButton", bar);
    m_errorButton->setIcon(tintedIcon(QStringLiteral("error"), Colors::formError, iconSize));
    m_errorButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    m_errorButton->hide();
    connect(m_errorButton, &QToolButton::clicked, this, &LogConsole::jumpToFirstError);

    auto *saveButton = textButton(tr("Save log…"), "saveLogButton", bar);
    connect(saveButton, &QToolButton::clicked, this, [this] { startDetached(saveLog(), this); });

    row->addWidget(m_followButton);
    row->addWidget(searchButton);
    row->addStretch();
    row->addWidget(m_errorButton);
    row->addWidget(saveButton);
    return bar;
}

QWidget *LogConsole::createSearchBar()
{
    auto *bar = new QWidget(this);
    auto *row = new QHBoxLayout(bar);
    row->setContentsMargins(0, 0, 0, 0);

    m_searchInput = new QLineEdit(bar);
    m_searchInput->setObjectName(QStringLiteral("searchInput"));
    m_searchInput->setAccessibleName(tr("Search the log"));
    m_searchInput->setPlaceholderText(tr("Search the log"));
    m_searchInput->setClearButtonEnabled(true);
    // The top line in sight goes along with the needle, so the search knows where the user is
    // reading.
    connect(m_searchInput, &QLineEdit::textChanged, this,
            [this](const QString &text) { m_search->setNeedle(text, m_view->firstVisibleLine()); });
    connect(m_searchInput, &QLineEdit::returnPressed, this, [this] {
        // returnPressed carries no key event, so Shift is read from the application's current
        // keyboard state: with it Return goes backwards, without it forwards.
        if (QGuiApplication::keyboardModifiers() & Qt::ShiftModifier) {
            m_search->previous();
        } else {
            m_search->next();
        }
    });

    m_matchLabel = plainLabel({}, bar);
    m_matchLabel->setObjectName(QStringLiteral("matchCountLabel"));

    auto *previous = iconButton(QStringLiteral("chevron-left"), Colors::icon, iconSize, tr("Previous match"), bar);
    previous->setObjectName(QStringLiteral("previousMatchButton"));
    connect(previous, &QToolButton::clicked, m_search, &LogSearch::previous);
    auto *next = iconButton(QStringLiteral("chevron-right"), Colors::icon, iconSize, tr("Next match"), bar);
    next->setObjectName(QStringLiteral("nextMatchButton"));
    connect(next, &QToolButton::clicked, m_search, &LogSearch::next);
    auto *close = iconButton(QStringLiteral("close"), Colors::icon, iconSize, tr("Close the search"), bar);
    close->setObjectName(QStringLiteral("closeSearchButton"));
    connect(close, &QToolButton::clicked, this, &LogConsole::closeSearch);

    auto *escape = new QShortcut(QKeySequence::Cancel, bar, this, &LogConsole::closeSearch);
    // Escape closes the search only while the focus is within this bar; elsewhere in the console
    // the key keeps its usual meaning.
    escape->setContext(Qt::WidgetWithChildrenShortcut);

    row->addWidget(m_searchInput, 1);
    row->addWidget(m_matchLabel);
    row->addWidget(previous);
    row->addWidget(next);
    row->addWidget(close);
    return bar;
}

void LogConsole::openSearch()
{
    m_searchBar->show();
    m_searchInput->setFocus();
    // When the bar is already open, its old needle is selected, so typing replaces it.
    m_searchInput->selectAll();
}

void LogConsole::closeSearch()
{
    m_searchBar->hide();
    // Clearing fires textChanged, which hands the search an empty needle; no separate reset is
    // needed here. The focus then goes to the view, so its keys work at once.
    m_searchInput->clear();
    m_view->setFocus();
}

void LogConsole::jumpToFirstError()
{
    if (const auto line = m_store.firstErrorLine()) {
        m_view->scrollToLine(*line);
    }
}

QCoro::Task<> LogConsole::saveLog()
{
    // The console may be destroyed while the dialog is open. The guarded pointer is tested first
    // after the wait, before any member is touched; a missing path ends the save without a toast.
    QPointer self(this);
    const QString title = tr("Save log");
    const QStringList filters{tr("Logs (*.log *.txt)")};
    const auto path = co_await locator().get<FilePicker>().pickSaveFile(title, suggestedLogPath(), filters);
    if (!self || !path) {
        co_return;
    }
    QString error;
    if (m_store.saveTo(*path, &error)) {
        showSuccessToast(tr("Log saved"));
    } else {
        showErrorToast(error);
    }
}

void LogConsole::showSearchState()
{
    // The search's current line is marked and then brought to the middle. That scroll counts as
    // the user's own, so following stops unless the view lands at the end.
    m_view->setHighlight(m_search->needle(), m_search->currentLine());
    if (const auto line = m_search->currentLine()) {
        m_view->scrollToLine(*line);
    }
    showFrame();
}

void LogConsole::showFrame()
{
    // With no needle the label stays blank instead of claiming that no line matches. The count is
    // read afresh here, since this also runs after appended lines are shown.
    m_matchLabel->setText(m_search->needle().isEmpty() ? QString() : matchText(m_search->matchCount()));
    m_errorButton->setVisible(m_store.firstErrorLine().has_value());
}
