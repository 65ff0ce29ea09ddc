/*
 * Lays out two localized labels in a strip of fixed height.
 */
#include "commons/widgets/custom_bottom_app_bar.h"

#include "commons/locator.h"
#include "l10n/l10n.h"
#include "styles/colors.h"

#include <QHBoxLayout>
#include <QLabel>

CustomBottomAppBar::CustomBottomAppBar(QWidget *parent)
    : QFrame(parent)
{
    setObjectName("bottomAppBar");
    setFixedHeight(28);
    // The object name in the selector keeps this background off the labels inside.
    setStyleSheet(QStringLiteral("#bottomAppBar { background: %1; }").arg(Colors::css(Colors::bottomStrip)));
    const L10n &l10n = locator().get<L10n>();
    auto *notice = new QLabel(l10n.bottomLegalNotice(), this);
    auto *version = new QLabel(l10n.bottomVersion(), this);
    for (QLabel *label : {notice, version})
        label->setProperty("textStyle", "bottomStrip");

    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(16, 0, 16, 0);
    // Equal stretches on both sides centre the notice in the space left of the version, not across
    // the whole strip.
    layout->addStretch(1);
    layout->addWidget(notice);
    layout->addStretch(1);
    layout->addWidget(version);
}
