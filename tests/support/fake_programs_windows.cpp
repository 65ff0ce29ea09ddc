#include "fake_programs.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace FakePrograms {

namespace {

void writeBatch(const QString &path, const QByteArray &body)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        qFatal("cannot write %s", qPrintable(path));
    QByteArray text = "@echo off\n" + body + "\n";
    file.write(text.replace("\n", "\r\n"));
}

} // namespace

QByteArray pick(const QByteArray &, const QByteArray &windows)
{
    return windows;
}

void install(const QString &folder, const QString &name, const QByteArray &body)
{
    writeBatch(QDir(folder).filePath(name + QStringLiteral(".bat")), body);
}

QString systemPath()
{
    const QString root = QDir::toNativeSeparators(qEnvironmentVariable("SystemRoot", QStringLiteral("C:\\windows")));
    return root + QStringLiteral("\\system32;") + root;
}

QByteArray hangingWithChild(const QString &marker)
{
    // The child is another cmd going round a loop with its output in `marker`:
    // Windows lets nobody delete a file that a running program holds open.
    const QString spin = marker + QStringLiteral(".spin.bat");
    writeBatch(spin, ":again\ngoto again");
    return "echo Flutter 3.24.5\ncmd /d /c \"" + QDir::toNativeSeparators(spin).toUtf8() + "\" > \""
           + QDir::toNativeSeparators(marker).toUtf8() + "\"";
}

bool childRuns(const QString &marker)
{
    return QFileInfo::exists(marker) && !QFile::remove(marker);
}

} // namespace FakePrograms
