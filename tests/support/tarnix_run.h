#pragma once

#include "interruptions.h"

#include <QByteArray>
#include <QProcess>
#include <QString>
#include <QStringList>

// One run of the tarnix executable against `service` with `token`, as a CI job runs
// it: no terminal, standard input closed, no keyring. Its output is read on the
// test's event loop, so that peers living there (a proxy) keep working meanwhile.
// Killed if it still runs when this object goes.
class TarnixRun {
public:
    TarnixRun(const QStringList &arguments, const QString &service, const QString &token);
    ~TarnixRun();

    bool finishes(int timeoutMs);
    bool running() const { return m_process.state() == QProcess::Running; }
    void interrupt(const Interruptions::Kind &kind) { Interruptions::send(m_process, kind); }
    // -1 when it did not end by itself.
    int exitCode() const;
    // The key of the build it said it started.
    QString key() const;

    QByteArray out;
    QByteArray err;

private:
    QProcess m_process;
};
