/*
 * Installs a static handler that appends messages of category tarnix.dev to the active capture and
 * passes nothing on to the handler before it.
 */
#include "dev_log_capture.h"

#include <QLoggingCategory>

namespace {
DevLogCapture *active = nullptr;
}

DevLogCapture::DevLogCapture()
{
    QLoggingCategory::setFilterRules(QStringLiteral("tarnix.dev.debug=true"));
    active = this;
    m_previous = qInstallMessageHandler(&DevLogCapture::handler);
}

DevLogCapture::~DevLogCapture()
{
    qInstallMessageHandler(m_previous);
    active = nullptr;
}

bool DevLogCapture::contains(const QString &text) const
{
    return joined().contains(text);
}

void DevLogCapture::handler(QtMsgType, const QMessageLogContext &context, const QString &message)
{
    // qstrcmp accepts a null category, so a message without one is just passed over.
    if (active && qstrcmp(context.category, "tarnix.dev") == 0)
        active->m_lines.append(message);
}
