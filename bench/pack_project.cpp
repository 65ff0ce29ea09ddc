// Packs a project folder with Info-ZIP's `zip -r -6` and with the client's packer, side by
// side, and compares wall time, archive size and the packer's peak memory; then checks
// the client's archive with `unzip -t` and compares its entries with zip's.
// The packer runs in a child process (this program started with --pack), so that its
// peak memory is its own.
//     bench_pack_project PROJECT_FOLDER [ROUNDS] [WALL_TIME_RATIO_TARGET]

#include "builds/archive/project_packer.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>

namespace {

// One timed run of either program. timeZip fills just the first three fields, so the peak and the
// listing time stay 0 for zip.
struct Run {
    double seconds = 0;
    double cpuSeconds = 0; // user and system time, which other work on the machine hardly changes
    qint64 bytes = 0;
    double peakMiB = 0;
    double listingSeconds = 0; // of the packer's wall time
};

// Covers the children that have ended and been waited for, added up since the program started. A
// single run's cost is therefore the difference between a reading before it and one after it.
double childrenCpuSeconds()
{
    rusage usage{};
    getrusage(RUSAGE_CHILDREN, &usage);
    return double(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec)
           + double(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

// The child's side of timePacker: it prints one line with the archive's size, the peak in MiB and
// the listing time, separated by spaces in the order timePacker reads them. On failure the size is
// -1 and the exit code 1, which makes run() end the whole benchmark.
int runPacker(const QString &folder)
{
    QElapsedTimer timer;
    timer.start();
    const std::optional<ProjectListing> listing = listProject(folder, IgnoreRules::read(folder));
    const double listingSeconds = timer.nsecsElapsed() / 1e9;
    const ArchiveResult result = packListing(folder, *listing);
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    // Linux gives ru_maxrss in KiB, so 51200 becomes 50 MiB.
    std::printf("%lld %f %f\n", result.isOk() ? result.size : -1LL, usage.ru_maxrss / 1024.0, listingSeconds);
    return result.isOk() ? 0 : 1;
}

// Waits without a time limit and returns standard output. A crash or a non-zero exit code ends the
// benchmark, so such a run never enters the medians.
QByteArray run(const QString &program, const QStringList &arguments, const QString &folder = {})
{
    QProcess process;
    process.setWorkingDirectory(folder);
    process.start(program, arguments);
    process.waitForFinished(-1);
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        std::exit(1);
    }
    return process.readAllStandardOutput();
}

Run timeZip(const QString &folder, const QString &archive)
{
    // zip updates an archive that already exists, so one left from the round before would change
    // the work being timed.
    QFile::remove(archive);
    const double cpuBefore = childrenCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    // Running inside the folder with "." makes the entry names relative to the project, as the
    // comparison with the client's entries needs. What is left out here also has to match what the
    // client leaves out.
    run(QStringLiteral("zip"), {"-r", "-6", "-q", archive, ".", "-x", "build/*", ".dart_tool/*", ".git/*", ".app.zip"},
        folder);
    // Values in braces are evaluated from left to right, so the wall time is read before the other
    // two are gathered.
    return {timer.nsecsElapsed() / 1e9, childrenCpuSeconds() - cpuBefore, QFileInfo(archive).size()};
}

Run timePacker(const QString &folder)
{
    const double cpuBefore = childrenCpuSeconds();
    QElapsedTimer timer;
    timer.start();
    const QList<QByteArray> output = run(QCoreApplication::applicationFilePath(), {"--pack", folder}).split(' ');
    const double seconds = timer.nsecsElapsed() / 1e9;
    return {seconds, childrenCpuSeconds() - cpuBefore, output.value(0).toLongLong(), output.value(1).toDouble(),
            output.value(2).trimmed().toDouble()};
}

// Picks the middle run by wall time and returns it whole, so its processor time and size belong to
// that same run. With an even number it takes the slower of the middle two: of 4 runs, the third
// fastest. The list must not be empty.
Run median(QList<Run> runs)
{
    std::sort(runs.begin(), runs.end(), [](const Run &a, const Run &b) { return a.seconds < b.seconds; });
    return runs.at(runs.size() / 2);
}

// zip gives every directory an entry; the client leaves out the top-level ones.
QStringList entries(const QString &archive, bool dropTopLevelDirectories)
{
    QStringList names =
        QString::fromUtf8(run(QStringLiteral("unzip"), {"-Z1", archive})).split(u'\n', Qt::SkipEmptyParts);
    // A name ending in its single slash is a top-level directory: "lib/" goes, while "lib/src/"
    // and "lib/main.dart" stay.
    if (dropTopLevelDirectories)
        names.removeIf([](const QString &name) { return name.endsWith(u'/') && name.count(u'/') == 1; });
    // The two archives may store their entries in different orders, and the lists are compared
    // item by item.
    names.sort();
    return names;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    const QStringList arguments = application.arguments();
    // Checked before anything else, so that the child packs and exits instead of starting a
    // benchmark of its own.
    if (arguments.value(1) == u"--pack")
        return runPacker(arguments.value(2));
    if (arguments.size() < 2) {
        std::fprintf(stderr, "usage: bench_pack_project PROJECT_FOLDER [ROUNDS] [WALL_TIME_RATIO_TARGET]\n");
        return 2;
    }
    const QString folder = QDir(arguments.at(1)).absolutePath();
    // Text that is not a number converts to 0 and is raised to 1, so the medians have at least one
    // run.
    const int rounds = std::max(1, arguments.value(2, QStringLiteral("3")).toInt());
    const double target = arguments.value(3, QStringLiteral("0.25")).toDouble();
    QTemporaryDir scratch;
    const QString zipArchive = scratch.filePath(QStringLiteral("reference.zip"));
    const QString archive = archivePath(folder);

    QList<Run> zipRuns, packerRuns;
    // The two take turns, so that a slow change in the machine's load falls on both.
    for (int round = 0; round < rounds; ++round) {
        zipRuns.append(timeZip(folder, zipArchive));
        packerRuns.append(timePacker(folder));
    }
    const Run zip = median(zipRuns);
    const Run packer = median(packerRuns);
    // The highest peak of all rounds, not that of the median run, since the memory target is a
    // ceiling.
    const double peak = std::max_element(packerRuns.begin(), packerRuns.end(), [](const Run &a, const Run &b) {
                            return a.peakMiB < b.peakMiB;
                        })->peakMiB;

    const bool tested = QProcess::execute(QStringLiteral("unzip"), {"-tqq", archive}) == 0;
    const bool sameEntries = entries(archive, false) == entries(zipArchive, true);
    std::printf("median of %d rounds\n", rounds);
    std::printf("zip -r -6       %7.3f s wall  %7.3f s cpu  %11lld bytes\n", zip.seconds, zip.cpuSeconds, zip.bytes);
    std::printf("tarnix packer   %7.3f s wall  %7.3f s cpu  %11lld bytes  peak %.1f MiB  (listing %.3f s)\n",
                packer.seconds, packer.cpuSeconds, packer.bytes, peak, packer.listingSeconds);
    // Ratios are the packer's value over zip's: 2 s against 8 s gives 0.250. The targets are only
    // printed; missing one does not change the exit code, which depends on the archive test and
    // the entries.
    std::printf("wall time ratio %.3f (target <= %.2f), cpu time ratio %.3f, size ratio %.4f (target <= 1.01), "
                "peak %.1f MiB (target <= 64)\n",
                packer.seconds / zip.seconds, target, packer.cpuSeconds / zip.cpuSeconds,
                double(packer.bytes) / double(zip.bytes), peak);
    std::printf("unzip -t: %s; entries: %s (%lld)\n", tested ? "ok" : "FAILED",
                sameEntries ? "same as zip's" : "DIFFERENT from zip's", qint64(entries(archive, false).size()));
    // Comes last because the line printed above still reads the archive to count its entries.
    QFile::remove(archive);
    return tested && sameEntries ? 0 : 1;
}
