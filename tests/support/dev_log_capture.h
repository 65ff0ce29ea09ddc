/*
 * Lines gather in arrival order through a message handler that serves the whole process, so a
 * capture is meant to exist alone and cannot be copied.
 */
#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects every message of the developer log while it exists.
class DevLogCapture {
public:
    DevLogCapture();
    ~DevLogCapture();
    DevLogCapture(const DevLogCapture &) = delete;
    DevLogCapture &operator=(const DevLogCapture &) = delete;

    const QStringList &lines() const { return m_lines; }
    bool contains(const QString &text) const;
    QString joined() const { return m_lines.join(u'\n'); }

private:
    static void handler(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QStringList m_lines;
    // Put back by the destructor.
    QtMessageHandler m_previous;
};
