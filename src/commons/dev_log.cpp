/*
 * Logs development lines through a Qt category and can copy the process's Qt messages to a file
 * within a byte limit. The message handler and writeDevLogToFile() share one LogFile, guarded by
 * its mutex.
 */
#include "commons/dev_log.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>

// Quiet below warnings unless asked for with QT_LOGGING_RULES="tarnix.dev.debug=true".
Q_LOGGING_CATEGORY(tarnixDev, "tarnix.dev", QtInfoMsg)

void devLog(const QString &line)
{
    qCDebug(tarnixDev).noquote() << line;
}

bool devLogEnabled()
{
    return tarnixDev().isDebugEnabled();
}

namespace {

// Lines come from any thread, the tunnel's and the packer's included.
struct LogFile {
    QMutex mutex;
    QFile file;
    qint64 room = 0; // bytes this run may still write
    bool installed = false;
    QtMessageHandler previous = nullptr;
};

LogFile &logFile()
{
    static LogFile log;
    return log;
}

void writeToFileToo(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    LogFile &log = logFile();
    {
        const QMutexLocker lock(&log.mutex);
        const QByteArray line = qFormatLogMessage(type, context, message).toUtf8() + '\n';
        // A line that does not fit is dropped whole: with 100 bytes left, 120 are skipped but 80
        // still go in.
        if (line.size() <= log.room) {
            log.room -= log.file.write(line);
            log.file.flush();
        }
    }
    // Called after the lock is released, so a handler that logs again does not deadlock.
    if (log.previous)
        log.previous(type, context, message);
}

} // namespace

bool writeDevLogToFile(const QString &path, qint64 limit)
{
    LogFile &log = logFile();
    const QMutexLocker lock(&log.mutex);
    log.file.close();
    // Stays zero if opening fails, so the handler then writes nothing.
    log.room = 0;
    QDir().mkpath(QFileInfo(path).absolutePath());
    log.file.setFileName(path);
    // With a limit of 1000, a file of 900 bytes is kept and may reach 1900.
    const QIODevice::OpenMode mode = QFileInfo(path).size() > limit ? QIODevice::Truncate : QIODevice::Append;
    if (!log.file.open(QIODevice::WriteOnly | QIODevice::Text | mode))
        return false;
    log.room = limit;
    // Installing twice would make the handler its own predecessor and call itself without end.
    if (!log.installed) {
        log.previous = qInstallMessageHandler(writeToFileToo);
        log.installed = true;
    }
    return true;
}

void devWarning(const QString &line)
{
    qCWarning(tarnixDev).noquote() << line;
}
