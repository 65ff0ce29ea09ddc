// Lists projects holding a link bomb (folders that each hold two links to the next one)
// and prints, for each depth, the wall time, the entries listed, the lister's peak memory
// and the limit's message when it stopped the walk. Each listing runs in a child process
// (this program started with --list), so that its peak memory is its own.
//     bench_list_link_bomb [LEVELS...]   (default: 18 26 30)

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
    std::printf("%lld %f\n", qint64(listing->items.size()), usage.ru_maxrss / 1024.0);
    if (!listing->error.isEmpty())
        std::fprintf(stderr, "%s\n", qPrintable(listing->error));
    return 0;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication application(argc, argv);
    QStringList arguments = application.arguments().mid(1);
    if (arguments.value(0) == u"--list")
        return runLister(arguments.value(1));
    if (arguments.isEmpty())
        arguments = QStringList{"18", "26", "30"};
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
        const QByteArray message = lister.readAllStandardError().trimmed();
        std::printf("%3d levels: %8.3f s wall  %8lld entries  peak %6.1f MiB  %s\n", levels.toInt(), seconds,
                    output.value(0).toLongLong(), output.value(1).toDouble(),
                    message.isEmpty() ? "listed whole" : message.constData());
    }
    return 0;
}
