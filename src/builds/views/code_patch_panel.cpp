#include "builds/views/code_patch_panel.h"

#include "builds/build_results.h"

CodePatchPanel::CodePatchPanel(BuildResults &results, QString buildKey, std::optional<QString> projectFolder,
                               QWidget *parent)
    : QWidget(parent)
    , m_results(results)
    , m_buildKey(std::move(buildKey))
    , m_projectFolder(std::move(projectFolder))
{
}

void CodePatchPanel::render() { }
