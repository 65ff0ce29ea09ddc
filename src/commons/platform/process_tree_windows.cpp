#include "commons/platform/process_tree.h"

#include <QDir>
#include <QFileInfo>
#include <QRegularExpression>
#include <QStandardPaths>

#include <windows.h>

// The job that the program is put in before its first instruction runs: every
// program it starts then belongs to the job too, and ending the job ends them all.
struct ProcessTree::Native {
    HANDLE job = nullptr;
    PROCESS_INFORMATION *started = nullptr; // QProcess's own, filled in once it is created
    QMetaObject::Connection onStarted;
};

namespace {

HANDLE newJob()
{
    HANDLE job = CreateJobObjectW(nullptr, nullptr);
    if (!job)
        return nullptr;
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits);
    return job;
}

} // namespace

ProcessTree::ProcessTree(QProcess &process)
    : m_process(process)
    , m_native(std::make_unique<Native>())
{
    m_native->job = newJob();
    Native *native = m_native.get();
    // Created suspended, so that it starts nothing before it is in the job.
    m_process.setCreateProcessArgumentsModifier([native](QProcess::CreateProcessArguments *arguments) {
        arguments->flags |= CREATE_SUSPENDED;
        native->started = arguments->processInformation;
    });
    // QProcess emits this from start(), right after the program was created.
    m_native->onStarted = QObject::connect(&m_process, &QProcess::started, &m_process, [native] {
        if (!native->started)
            return;
        if (native->job)
            AssignProcessToJobObject(native->job, native->started->hProcess);
        ResumeThread(native->started->hThread);
    });
}

ProcessTree::~ProcessTree()
{
    QObject::disconnect(m_native->onStarted);
    m_process.setCreateProcessArgumentsModifier({});
    // Ends whatever the program left running.
    if (m_native->job)
        CloseHandle(m_native->job);
}

void ProcessTree::end()
{
    if (m_native->job)
        TerminateJobObject(m_native->job, 1);
    m_process.kill();
}

namespace {

// One word for cmd: plain words as they are, others in quotes, which keep
// spaces and & | < > ^ from cmd. Windows allows no quote in a file name.
QString quotedForCmd(const QString &word)
{
    static const QRegularExpression plain(QStringLiteral(R"(^[A-Za-z0-9_.:\\/=+-]+$)"));
    if (plain.match(word).hasMatch())
        return word;
    QString quoted = word;
    return u'"' + quoted.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString commandProcessor()
{
    const QString configured = qEnvironmentVariable("ComSpec");
    return configured.isEmpty() ? QStringLiteral("cmd.exe") : configured;
}

} // namespace

bool setShellCommand(QProcess &process, const QString &program, const QStringList &arguments)
{
    const QString found = QStandardPaths::findExecutable(program);
    if (found.isEmpty())
        return false;
    const QString suffix = QFileInfo(found).suffix().toLower();
    if (suffix != u"bat" && suffix != u"cmd") {
        process.setProgram(found);
        process.setArguments(arguments);
        return true;
    }
    QStringList words{u'"' + QDir::toNativeSeparators(found) + u'"'};
    for (const QString &argument : arguments)
        words.append(quotedForCmd(argument));
    // /s: cmd drops the outer quotes and runs the rest as written; /d: no AutoRun commands.
    process.setProgram(commandProcessor());
    process.setNativeArguments(QStringLiteral("/d /s /c \"%1\"").arg(words.join(u' ')));
    return true;
}

QString programOnPath(const QString &program)
{
    const QString found = QStandardPaths::findExecutable(program);
    return found.isEmpty() ? program : found;
}
