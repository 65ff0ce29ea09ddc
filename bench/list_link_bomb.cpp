// Lists projects holding a link bomb (folders that each hold two links to the next one)
// and prints, for each depth, the wall time, the entries listed, the links skipped and
// the lister's peak memory. Each listing runs in a child process (this program started
// with --list), so that its peak memory is its own.
//     bench_list_link_bomb [LEVELS...]   (default: 18 30)

#include "builds/archive/project_listing.h"
#include "project_fixture.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include <sys/resource.h>

#include <cstdio>

namespace {

int runLister(const QString &folder)
{
    const std::optional<ProjectListing> listing = listProject(folder, {});
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    std::printf("%lld %lld %f\n", qint64(listing->items.size()), qint64(listing->skippedRepeats.size()),
                usage.ru_maxrss / 1024.0);
    return listing->error.isEmpty() ? 0 : 1;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    if (arguments.value(0) == u"--list")
        return runLister(arguments.value(1));
    if (arguments.isEmpty())
        arguments = QStringList{"18", "30"};
    for (const QString &levels : arguments) {
        // Outside the project, reached through a link: nothing of it is listed under its own path.
        ProjectFixture project;
        ProjectFixture::makeLinkBomb(project.outside(QStringLiteral("bomb")), levels.toInt());
        ProjectFixture::makeLink(project.inProject(QStringLiteral("lib/deep")),
                                 project.outside(QStringLiteral("bomb/0")));
        QProcess lister;
        QElapsedTimer timer;
        timer.start();
        lister.start(QCoreApplication::applicationFilePath(), {"--list", project.folder()});
        lister.waitForFinished(-1);
        const double seconds = timer.nsecsElapsed() / 1e9;
        const QList<QByteArray> output = lister.readAllStandardOutput().trimmed().split(' ');
        std::printf("%3d levels: %8.3f s wall  %6lld entries  %4lld links skipped  peak %.1f MiB\n", levels.toInt(),
                    seconds, output.value(0).toLongLong(), output.value(1).toLongLong(), output.value(2).toDouble());
    }
    return 0;
}
