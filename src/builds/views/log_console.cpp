#include "builds/views/log_console.h"

#include "builds/log_line_store.h"

LogConsole::LogConsole(LogLineStore &store, QWidget *parent)
    : QWidget(parent)
    , m_store(store)
{
}
