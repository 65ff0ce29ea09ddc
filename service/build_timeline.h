#pragma once

#include <QString>
#include <QStringList>

// The scripted course of a simulated build: what happens at each step and how
// long after the previous step, in seconds before the speed factor.
struct TimelineStep {
    double delay;
    QString statusCode; // empty: unchanged
    QString substatusCode; // empty: unchanged
    QStringList logLines; // sent as one log event
};

// The steps every build goes through until it runs on its machine.
const QList<TimelineStep> &commonTimeline();
// What a configuration build does on its machine before it waits there.
const QList<TimelineStep> &configurationTimeline();
// What any other build does on its machine before it finishes.
const QList<TimelineStep> &compileTimeline();

QString statusLabel(const QString &statusCode);
QString substatusLabel(const QString &substatusCode);
