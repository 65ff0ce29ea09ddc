#include "builds/views/ipa_panel.h"

#include "builds/build_results.h"

IpaPanel::IpaPanel(BuildResults &results, QWidget *parent)
    : QWidget(parent)
    , m_results(results)
{
}

void IpaPanel::render() { }

void IpaPanel::openLink() { }

void IpaPanel::copyLink() { }
