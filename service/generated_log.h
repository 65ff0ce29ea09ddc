#pragma once

#include <QByteArray>

// The log stream of a long build: `lineCount` lines of the kinds Xcode and the
// Flutter tool print (about 88 bytes each), as `log` events of several lines,
// the last line included, followed by nothing: the stream ends there.
QByteArray generatedLogStream(qint64 lineCount);
