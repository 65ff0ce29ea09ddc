/*
 * Lays out a row of three cards above one centred line of text with a link in it. The cards come
 * from a table that pairs each title and image with a view model method, and a click calls that
 * method directly. The widget keeps no state of its own: what follows a click is up to the view
 * model.
 */
#include "builds/views/builds_list_empty.h"

#include "builds/view_models/builds_list_view_model.h"
#include "builds/views/welcome_card.h"
#include "commons/locator.h"
#include "commons/widgets/buttons.h"
#include "l10n/l10n.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace {

QLabel *runningText(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setStyleSheet("font-size: 14px; font-weight: 300;");
    return label;
}

} // namespace

BuildsListEmpty::BuildsListEmpty(BuildsListViewModel &viewModel, QWidget *parent)
    : QWidget(parent)
{
    const L10n &l10n = locator().get<L10n>();
    struct Way {
        QString title;
        QString image;
        const char *objectName;
        // The method that a click on the card calls. It takes no arguments, so clicked can connect
        // to it and its checked flag is dropped.
        void (BuildsListViewModel::*open)();
    };
    const QList<Way> ways{
        {l10n.buildsListWelcomeCreateBuild(), ":/img/features/feature-xcode.svg", "createBuildCard",
         &BuildsListViewModel::openStartForm},
        {l10n.buildsListWelcomeLinkAccount(), ":/img/app-icon.svg", "linkAccountCard",
         &BuildsListViewModel::openLinkAccount},
        {l10n.buildsListWelcomeLinkApp(), ":/img/features/feature-app-store.svg", "linkAppCard",
         &BuildsListViewModel::openLinkApp},
    };
    auto *cards = new QHBoxLayout;
    cards->setSpacing(0); // the stretches space the cards
    // With the stretch after each card this makes four equal gaps: two at the edges and two
    // between the three cards.
    cards->addStretch(1);
    for (const Way &way : ways) {
        auto *card = new WelcomeCard(way.title, way.image, l10n.buildsListWelcomeStartNow(), this);
        card->setObjectName(way.objectName);
        connect(card, &QAbstractButton::clicked, &viewModel, way.open);
        cards->addWidget(card);
        cards->addStretch(1);
    }

    auto *tutorials = new LinkButton(l10n.buildsListWelcomeFeelingLostPart2(), "textMessageClickable", this);
    tutorials->setObjectName("tutorialsLink");
    connect(tutorials, &QPushButton::clicked, &viewModel, &BuildsListViewModel::openTutorials);
    auto *feelingLost = new QHBoxLayout;
    feelingLost->setSpacing(0);
    feelingLost->addStretch(1);
    // The sentence comes in three parts so that only the middle one is a link; with zero spacing
    // the layout adds no gap between them.
    feelingLost->addWidget(runningText(l10n.buildsListWelcomeFeelingLostPart1(), this));
    feelingLost->addWidget(tutorials);
    feelingLost->addWidget(runningText(l10n.buildsListWelcomeFeelingLostPart3(), this));
    feelingLost->addStretch(1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 40, 0, 0);
    layout->setSpacing(40);
    layout->addLayout(cards);
    layout->addLayout(feelingLost);
    layout->addStretch(1);
}
