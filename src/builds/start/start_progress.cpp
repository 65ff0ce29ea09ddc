/*
 * Builds the progress line for a start from a StartProgress snapshot; it keeps no state, so the
 * same snapshot and locale give the same text.
 */
#include "builds/start/start_progress.h"

#include "commons/locator.h"
#include "l10n/l10n.h"

#include <QLocale>
#include <QTime>

namespace {

QString bytes(qint64 count)
{
    // SI units step by 1000, so 1500000 bytes read as 1.5 MB in an English locale.
    return QLocale().formattedDataSize(count, 1, QLocale::DataSizeSIFormat);
}

QString partOf(const QString &done, const QString &total)
{
    return done + QStringLiteral(" / ") + total;
}

QString duration(qint64 seconds)
{
    // QTime wraps at midnight, so a day or more is held at 86399 seconds, shown as 23:59:59.
    const QTime time = QTime(0, 0).addSecs(int(std::min<qint64>(seconds, 24 * 3600 - 1)));
    // 75 seconds read 1:15 and 3725 read 1:02:05.
    return time.toString(seconds >= 3600 ? QStringLiteral("h:mm:ss") : QStringLiteral("m:ss"));
}

} // namespace

QString startProgressText(const StartProgress &progress)
{
    const L10n &l10n = locator().get<L10n>();
    switch (progress.phase) {
    case StartProgress::Phase::idle:
        return {};
    case StartProgress::Phase::packing:
        return l10n.buildsStartProgressPacking(
            partOf(QString::number(progress.packed.filesDone), QString::number(progress.packed.filesTotal)),
            partOf(bytes(progress.packed.bytesDone), bytes(progress.packed.bytesTotal)));
    case StartProgress::Phase::uploading: {
        const QString sent = partOf(bytes(progress.bytesSent), bytes(progress.bytesTotal));
        // Speed and time left are separate optionals; the line needs both.
        if (!progress.bytesPerSecond || !progress.secondsLeft)
            return l10n.buildsStartProgressUploading(sent, l10n.buildsStartProgressMeasuring());
        return l10n.buildsStartProgressUploading(
            sent,
            l10n.buildsStartProgressRate(bytes(qint64(*progress.bytesPerSecond)), duration(*progress.secondsLeft)));
    }
    case StartProgress::Phase::cancelled:
        return l10n.buildsStartCancelled();
    }
    Q_UNREACHABLE();
}
