/*
 * Unescapes the event's text without its outer characters; data under two bytes once trimmed adds
 * nothing.
 */
#include "builds/log/log_event.h"

#include "commons/utils/unescape.h"

void appendLogEventLines(QByteArrayView data, QByteArray &lines)
{
    const QByteArrayView literal = data.trimmed();
    if (literal.size() < 2)
        return;
    appendUnescaped(literal.sliced(1, literal.size() - 2), lines);
    if (!lines.endsWith('\n'))
        lines.append('\n');
}
