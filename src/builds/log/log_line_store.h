#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringView>

#include <optional>

// A build log held as lines, compactly: the UTF-8 text in blocks of whole lines
// and where each line starts, so that a log of a million lines costs about its
// own size and growing it never copies what it already holds.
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
    void appendUtf8(QByteArrayView utf8);
    // Replaces the whole log with the one `other` holds, without copying it;
    // `other` is left empty.
    void takeFrom(LogLineStore &other);
    // Ends the open last line with a line break, when it holds text.
    void endLine();

    // An empty log has one empty line, as an empty text editor has.
    qsizetype lineCount() const;
    QString line(qsizetype index) const;
    // Bytes of UTF-8 text held.
    qsizetype textSize() const;
    QString text() const;
    // Bytes of the longest line, so that a view can size its width without
    // reading every line.
    qsizetype longestLineSize() const { return m_longestLineSize; }

    // The next line at or after `from` (or at or before it when `backwards`)
    // that contains `needle`, ignoring case; none when no line does.
    std::optional<qsizetype> find(const QString &needle, qsizetype from, bool backwards = false) const;
    qsizetype countMatchingLines(const QString &needle) const;
    // The same over the lines from `from` up to (not including) `to`.
    qsizetype countMatchingLines(const QString &needle, qsizetype from, qsizetype to) const;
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
    void store(QByteArrayView utf8);
    // The block holding byte `offset` of the text.
    qsizetype blockAt(qsizetype offset) const;
    // Whether the text from byte `from` to `to` may hold a line that reads like an error.
    bool regionMayHoldError(qsizetype from, qsizetype to) const;
    std::optional<qsizetype> findAscii(const QString &needle, qsizetype from, bool backwards) const;
    // The line's bytes without its line break (nor a carriage return before it).
    QByteArrayView lineBytes(qsizetype index) const;
    // The line holding byte `offset` of the text.
    qsizetype lineAt(qsizetype offset) const;

    // Never empty; a line never spans two blocks, the last holds the open line.
    QList<QByteArray> m_blocks;
    QList<qsizetype> m_blockStarts;
    qsizetype m_textSize = 0;
    QList<qsizetype> m_lineStarts;
    // Complete lines already looked at for an error, and the first one found.
    qsizetype m_checkedLines = 0;
    std::optional<qsizetype> m_firstErrorLine;
    qsizetype m_longestLineSize = 0;
};
