/*
 * Completes each operation at once without any request or file access: the four others yield
 * nothing, while destinationFolder hands back the folder it was given, absent included.
 */
#include "builds/build_results.h"

BuildResults::BuildResults(QObject *parent)
    : QObject(parent)
{
}

BuildResults::~BuildResults() = default;

QCoro::Task<> BuildResults::fetchIPA(QString)
{
    co_return;
}

QCoro::Task<std::optional<QString>> BuildResults::destinationFolder(std::optional<QString> projectFolder)
{
    co_return projectFolder;
}

QCoro::Task<> BuildResults::downloadCode(QString, QString)
{
    co_return;
}

QCoro::Task<> BuildResults::downloadPatch(QString, QString)
{
    co_return;
}

QCoro::Task<> BuildResults::applyPatch()
{
    co_return;
}
