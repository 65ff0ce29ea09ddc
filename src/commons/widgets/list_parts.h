#pragma once

#include <QString>
#include <QWidget>

#include <variant>

class LinkButton;
class QLabel;
class QToolButton;

// The footer of a list page, following the list's holder: a spinner with
// "Awaiting result..." while loading, a red error line when the list could not
// be fetched, the page's own view when the list is empty, nothing otherwise.
class ListStateFooter : public QWidget {
    Q_OBJECT
public:
    ListStateFooter(const QString &errorText, QWidget *emptyView, QWidget *parent = nullptr);

    // Loading wins; then an absent list (not fetched) shows the error line and an
    // empty one the empty view.
    void follow(bool loading, bool listAbsent, bool listEmpty);

private:
    QWidget *m_loading;
    QWidget *m_error;
    QWidget *m_empty;
};

// The sentence of an empty list in one centred line: texts, and links in the
// empty-list link style.
using SentencePart = std::variant<QString, LinkButton *>;
QWidget *emptyListSentence(const QList<SentencePart> &parts, QWidget *parent = nullptr);

// The body of a list page: a right-aligned action button over the table (and
// what follows it).
QWidget *listPageBody(QWidget *action, const QList<QWidget *> &content);

// A table cell showing a record's text as plain text.
QLabel *tableText(const QString &text);
// The grey bin button of a row's actions.
QToolButton *deleteIconButton();
