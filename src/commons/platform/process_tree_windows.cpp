#include "commons/platform/process_tree.h"

#include "commons/dev_log.h"
#include "commons/platform/cmd_rules.h"
#include "commons/platform/process_descendants.h"

#include <QDir>
#include <QStandardPaths>

#include <windows.h>

#include <tlhelp32.h>

// The job that the program is put in before its first instruction runs: every
// program it starts then belongs to the job too, and ending the job ends them all.
// When the system refuses the job, the tree is ended by walking the processes
// the program started instead.
struct ProcessTree::Native {
    HANDLE job = nullptr;
    bool inJob = false;
    ProcessEntry root; // the program, known once it is created
    PROCESS_INFORMATION *started = nullptr; // QProcess's own, valid during start() only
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
    if (!SetInformationJobObject(job, JobObjectExtendedLimitInformation, &limits, sizeof limits)) {
        // Without that limit, closing the job would leave its programs running.
        CloseHandle(job);
        return nullptr;
    }
    return job;
}

std::uint64_t creationTime(HANDLE process)
{
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!GetProcessTimes(process, &created, &exited, &kernel, &user))
        return 0;
    return (std::uint64_t(created.dwHighDateTime) << 32) | created.dwLowDateTime;
}

// The processes running now that can be told apart by their creation time.
std::vector<ProcessEntry> runningProcesses()
{
    std::vector<ProcessEntry> running;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE)
        return running;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (bool more = Process32FirstW(snapshot, &entry); more; more = Process32NextW(snapshot, &entry)) {
        const HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.th32ProcessID);
        if (!process)
            continue; // another user's: none of ours
        const std::uint64_t created = creationTime(process);
        CloseHandle(process);
        if (created != 0)
            running.push_back({entry.th32ProcessID, entry.th32ParentProcessID, created});
    }
    CloseHandle(snapshot);
    return running;
}

// Ends `entry` unless its id now belongs to another process.
void terminate(const ProcessEntry &entry)
{
    const HANDLE process = OpenProcess(PROCESS_TERMINATE | PROCESS_QUERY_LIMITED_INFORMATION, FALSE, entry.id);
    if (!process)
        return;
    if (creationTime(process) == entry.createdAt)
        TerminateProcess(process, 1);
    CloseHandle(process);
}

// Ends `root` and what it started, looking again while a look finds more: a
// program still running can start another between a look and its end. The
// program goes first, so that it starts no more.
void endWithoutJob(const ProcessEntry &root)
{
    std::vector<ProcessEntry> tree{root};
    terminate(root);
    constexpr int looks = 4;
    for (int look = 0; look < looks; ++look) {
        const std::vector<ProcessEntry> found = descendantsOf(tree, runningProcesses());
        if (found.empty())
            return;
        for (const ProcessEntry &process : found)
            terminate(process);
        tree.insert(tree.end(), found.begin(), found.end());
    }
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
        const HANDLE started = native->started->hProcess;
        native->root = {GetProcessId(started), 0, creationTime(started)};
        native->inJob = native->job && AssignProcessToJobObject(native->job, started);
        if (!native->inJob)
            devWarning(QStringLiteral("A started program is not in a job of its own; it and the programs it "
                                      "starts are ended one by one"));
        ResumeThread(native->started->hThread);
        native->started = nullptr;
    });
}

ProcessTree::~ProcessTree()
{
    QObject::disconnect(m_native->onStarted);
    m_process.setCreateProcessArgumentsModifier({});
    // Ends whatever the program left running.
    if (!m_native->inJob && m_native->root.id != 0)
        endWithoutJob(m_native->root);
    if (m_native->job)
        CloseHandle(m_native->job);
}

void ProcessTree::end()
{
    if (m_native->inJob)
        TerminateJobObject(m_native->job, 1);
    else if (m_native->root.id != 0)
        endWithoutJob(m_native->root);
    m_process.kill();
}

namespace {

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
    if (!isBatchFile(found)) {
        process.setProgram(found);
        process.setArguments(arguments);
        return true;
    }
    const CmdCommandLine line = cmdCommandLine(QDir::toNativeSeparators(found), arguments);
    if (!line.refusal.isEmpty()) {
        devWarning(line.refusal);
        return false;
    }
    process.setProgram(commandProcessor());
    process.setNativeArguments(line.arguments);
    return true;
}

ProgramOnPath programOnPath(const QString &program)
{
    return directProgram(program, QDir::toNativeSeparators(QStandardPaths::findExecutable(program)));
}
