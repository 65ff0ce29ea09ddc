#pragma once

#include <QCoroTask>
#include <QWidget>

class LogLineStore;
class LogSearch;
class LogView;
class QLabel;
class QLineEdit;
class QToolButton;

// The build log: a monospaced, selectable view of a LogLineStore that follows
// the end while the user is there, with search (Ctrl+F), saving to a file and a
// jump to the first line that reads like an error.
class LogConsole : public QWidget {
    Q_OBJECT
public:
    explicit LogConsole(LogLineStore &store, QWidget *parent = nullptr);

    LogView *view() const { return m_view; }

    void openSearch();
    void closeSearch();
    void jumpToFirstError();
    // Asks where to save the log and writes it there.
    QCoro::Task<> saveLog();

private:
    QWidget *createToolBar();
    QWidget *createSearchBar();
    void showSearchState();
    void showFrame();

    LogLineStore &m_store;
    LogSearch *m_search;
    LogView *m_view;
    QToolButton *m_followButton;
    QToolButton *m_errorButton;
    QWidget *m_searchBar;
    QLineEdit *m_searchInput;
    QLabel *m_matchLabel;
};
