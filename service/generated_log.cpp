/*
 * Produces a synthetic build log as one ready-made event stream. Each line is computed from its
 * index alone, so the same line count gives the same bytes every time. The lines are then grouped
 * into events of up to eight and framed for the client by logData.
 */
#include "generated_log.h"

#include "build_runner.h"

#include <QStringList>

namespace {

constexpr int linesPerEvent = 8;

// The remainder by 6 picks the kind of line and other remainders fill in the numbers: index 7
// gives kind 1 with Pod7/Source7.m.
QString generatedLine(qint64 index)
{
    const qint64 module = index % 97;
    switch (index % 6) {
    case 0:
        return QStringLiteral("CompileSwift normal arm64 /Users/builder/app/ios/Runner/Feature%1/View%2.swift "
                              "(in target 'Runner')")
            .arg(module)
            .arg(index % 13);
    case 1:
        return QStringLiteral("    cd /Users/builder/app/ios/Pods && /usr/bin/clang -x objective-c -c Pod%1/Source%2.m")
            .arg(module)
            .arg(index % 31);
    case 2:
        return QStringLiteral("[  +%1 ms] executing: /usr/bin/xcrun xcodebuild -configuration Release -scheme Runner")
            .arg(index % 900);
    case 3:
        return QStringLiteral("note: Building targets in dependency order (in target 'Pod%1' from project 'Pods')")
            .arg(module);
    case 4:
        return QStringLiteral("/Users/builder/app/ios/Pods/Core/Core%1.m:%2:9: warning: 'keyWindow' is deprecated")
            .arg(module)
            .arg(index % 400);
    default:
        return QStringLiteral("▸ Compiling package:app/src/widgets/screen_%1.dart to kernel (%2 of 12000 files)")
            .arg(module)
            .arg(index % 12000);
    }
}

} // namespace

QByteArray generatedLogStream(qint64 lineCount)
{
    QByteArray stream;
    // The last event may be shorter: 20 lines give events starting at 0, 8 and 16 with 8, 8 and 4
    // lines. A count of 0 gives an empty stream.
    for (qint64 first = 0; first < lineCount; first += linesPerEvent) {
        QStringList lines;
        for (qint64 index = first; index < std::min(lineCount, first + linesPerEvent); ++index) {
            lines.append(generatedLine(index));
        }
        // An empty last element ends the last line too, so that events appended
        // one after the other keep their lines apart.
        lines.append(QString());
        stream += "event: log\ndata: " + logData(lines) + "\n\n";
    }
    return stream;
}
