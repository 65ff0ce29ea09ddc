/*
 * Picks the content that suits the current build and keeps it as the panel's single child. Each
 * change of the view model runs render, which asks statePanelKind for the kind and has contentFor
 * make a new widget only when the kind has changed. A panel that stays is left alone, so it has to
 * follow later changes by itself.
 */
#include "builds/views/build_state_panel.h"

#include "builds/view_models/build_detail_view_model.h"
#include "builds/views/code_patch_panel.h"
#include "builds/views/connection_panel.h"
#include "builds/views/ipa_panel.h"
#include "commons/widgets/spinner.h"

#include <QVBoxLayout>

BuildStatePanel::Kind statePanelKind(const BuildDetailViewModel &viewModel)
{
    using Kind = BuildStatePanel::Kind;
    const std::optional<Build> &build = viewModel.currentBuild();
    if (!build)
        return Kind::nothing;
    // Tested before the build type, so a waiting or running build of whatever type gets the
    // spinner.
    if (build->isWaitingInstance() || build->isInProgress())
        return Kind::spinner;
    const bool configuration = build->buildType == u"configuration";
    if (configuration && build->isConfig())
        return Kind::connection;
    if (configuration && build->isStopped())
        return Kind::codePatch;
    if (build->isAdHoc() && build->hasSucceeded())
        return Kind::ipa;
    return Kind::nothing;
}

BuildStatePanel::BuildStatePanel(BuildDetailViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
    , m_viewModel(viewModel)
    , m_layout(new QVBoxLayout(this))
{
    setObjectName("buildStatePanel");
    m_layout->setContentsMargins(0, 0, 0, 0);
    connect(&viewModel, &BuildDetailViewModel::changed, this, &BuildStatePanel::render);
    render();
}

void BuildStatePanel::render()
{
    const Kind kind = statePanelKind(m_viewModel);
    // m_kind starts as nothing, so without a build the kinds already match on the first call; the
    // null m_content still lets that call through.
    if (kind == m_kind && m_content)
        return;
    m_kind = kind;
    delete m_content;
    m_content = contentFor(kind);
    m_layout->addWidget(m_content);
}

QWidget *BuildStatePanel::contentFor(Kind kind)
{
    switch (kind) {
    case Kind::spinner: {
        auto *holder = new QWidget(this);
        auto *layout = new QVBoxLayout(holder);
        auto *spinner = new Spinner(100, 3, holder);
        spinner->setObjectName("buildSpinner");
        layout->addWidget(spinner, 0, Qt::AlignCenter);
        return holder;
    }
    case Kind::connection:
        return new ConnectionPanel(m_viewModel, this);
    case Kind::codePatch:
        return new CodePatchPanel(m_viewModel.results(), m_viewModel.openedBuild().key.value_or(QString()),
                                  m_viewModel.openedBuild().projectFolder, this);
    case Kind::ipa:
        return new IpaPanel(m_viewModel.results(), this);
    case Kind::nothing:
        break;
    }
    // An empty widget instead of null, so that m_content is set after each render and the next one
    // can return early.
    return new QWidget(this);
}
