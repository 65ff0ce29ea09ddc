#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>

#include <optional>

// A build log held as lines, compactly: the UTF-8 text in one buffer and where
// each line starts, so that a log of a million lines costs about its own size.
// Text arrives in pieces; a piece that does not end with a line break leaves the
// last line open, and the next piece continues it.
class LogLineStore : public QObject {
    Q_OBJECT
public:
    explicit LogLineStore(QObject *parent = nullptr);

    // Replaces the whole log with `text`.
    void reset(QStringView text);
    // Appends `text` (which may hold several lines) at the end of the log.
    void append(QStringView text);

    // An empty log has one empty line, as an empty text editor has.
    qsizetype lineCount() const;
    QString line(qsizetype index) const;
    // Bytes of UTF-8 text held.
    qsizetype textSize() const;
    QString text() const;

    // The next line at or after `from` (or at or before it when `backwards`)
    // that contains `needle`, ignoring case; none when no line does.
    std::optional<qsizetype> find(const QString &needle, qsizetype from, bool backwards = false) const;
    qsizetype countMatchingLines(const QString &needle) const;
    // The first line that reads like a compiler or Xcode error.
    std::optional<qsizetype> firstErrorLine() const;

    // Writes the log as UTF-8 text; false with `error` set when it cannot.
    bool saveTo(const QString &path, QString *error) const;

signals:
    // Lines were added or the open last line grew; `firstChanged` is the first
    // line whose text changed.
    void linesAppended(qsizetype firstChanged);
    void wasReset();

private:
    void appendUtf8(const QByteArray &utf8);
    // The line's bytes without its line break (nor a carriage return before it).
    QByteArrayView lineBytes(qsizetype index) const;
    // The line holding byte `offset` of the text.
    qsizetype lineAt(qsizetype offset) const;

    QByteArray m_text;
    QList<qsizetype> m_lineStarts;
    // Complete lines already looked at for an error, and the first one found.
    qsizetype m_checkedLines = 0;
    std::optional<qsizetype> m_firstErrorLine;
};
